#include "ui/settings/TransitionCard.h"

#include "controls/ChoiceBar.h"
#include "controls/InkText.h"
#include "controls/LabeledSlider.h"
#include "controls/Percent.h"
#include "controls/SwitchRow.h"
#include "controls/TransitionPicker.h"
#include "ui/settings/CardColumn.h"
#include "ui/settings/PositionPicker.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vx {

namespace {

using Transition = StageSettings::Transition;

// A small caption-font paragraph in the secondary ink that wraps and is never cut.
InkText* captionText(const QString& text, QWidget* parent = nullptr) {
    auto* t = new InkText(text, 10, QFont::Normal, 0.55, parent);
    t->setWrap(InkText::Wrap::wrap);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    t->setSizePolicy(policy);
    return t;
}

QWidget* nameTagRow(StageSettings& s, QWidget* spotPicker) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(spotPicker, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(makeChoiceBar(VX_BIND(s, nameTagSize, NameTagSize),
                                    caseOptions<StageSettings::NameTagSize>(),
                                    QStringLiteral("Name tag size"), row));
    auto* place = captionText(QString(), row);
    follow(place, settingsWatch(&s, StageSettings::Setting::nameTagSpot),
           [place, &s] { place->setText(nameTagPlaceLine(s.nameTagSpot())); });
    column->addWidget(place);
    line->addLayout(column, 1);
    return row;
}

} // namespace

QString nameTagPlaceLine(StageSettingsTypes::NameTagSpot spot) {
    using Spot = StageSettingsTypes::NameTagSpot;
    return QStringLiteral("Shown ") +
           (spot == Spot::centre ? QStringLiteral("in the") : QStringLiteral("at the")) + QLatin1Char(' ') +
           nameTagSpotWords(spot) + QLatin1Char('.');
}

QWidget* transitionCard(StageSettings& s, QWidget* spotPicker) {
    CardColumn card(s);
    card.add(new TransitionPicker(VX_BIND(s, transition, Transition)));
    const Watch transitionWatch = card.watch(StageSettings::Setting::transition);

    auto* timing = new QWidget;
    auto* timingColumn = new QVBoxLayout(timing);
    timingColumn->setContentsMargins(0, 0, 0, 0);
    timingColumn->setSpacing(9);
    timingColumn->addWidget(new ValueSlider(
        QStringLiteral("Length"), VX_BIND(s, transitionTime, TransitionTime), 0.2, 1.5,
        [](double v) { return QString::asprintf("%.1f s", v); }, timing));
    timingColumn->addWidget(makeChoiceBar(VX_BIND(s, transitionMotion, TransitionMotion),
                                          caseOptions<StageSettings::Motion>(),
                                          QStringLiteral("How the transition moves"), timing));
    card.showWhile(card.add(timing), transitionWatch, [&s] { return s.transition() != Transition::cut; });
    card.showWhile(
        card.add(makeChoiceBar(VX_BIND(s, transitionDirection, TransitionDirection),
                               caseOptions<StageSettings::Direction>(), QStringLiteral("Direction"))),
        transitionWatch, [&s] { return usesDirection(s.transition()); });
    card.showWhile(
        card.add(new ValueSlider(QStringLiteral("Blur"), VX_BIND(s, transitionBlur, TransitionBlur), 0.1, 1.0,
                                 percentText)),
        transitionWatch, [&s] { return s.transition() == Transition::blur; });

    card.addSwitch(QStringLiteral("Show the audience the app's name on a new window"),
                   VX_BIND(s, nameTagOn, NameTagOn));
    card.add(
        captionText(QStringLiteral("The name tag is part of the stage, so everyone in the meeting sees it. "
                                   "You always see what's on stage at the top of the panel's preview.")));
    card.showWhile(card.add(nameTagRow(s, spotPicker)), card.watch(StageSettings::Setting::nameTagOn),
                   [&s] { return s.nameTagOn(); });
    card.addNote(
        QStringLiteral("Follow focus uses this transition too, and scenes can each bring their own. The "
                       "name tag shows the app's icon and name, never the window title. Anything on "
                       "your privacy list is still taken off at once."));
    return card.widget();
}

} // namespace vx

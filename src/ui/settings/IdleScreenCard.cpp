#include "ui/settings/IdleScreenCard.h"

#include "base/Async.h"
#include "controls/BrandField.h"
#include "controls/ChoiceBar.h"
#include "controls/Footnote.h"
#include "controls/PillButton.h"
#include "core/AppModel.h"
#include "idle/IdleMedia.h"
#include "ui/settings/BackgroundGallery.h"
#include "ui/settings/CardParts.h"

#include <QVBoxLayout>

namespace vx {

namespace {
const QString kFootnote = QStringLiteral(
    "Shown when you take everything off stage, during a countdown, or when the window you were sharing "
    "closes. A background fills the whole stage behind the picture and words, slightly darkened so they stay "
    "readable. Pick one of the animated ones, or use your own picture, or an MP4 or MOV video that plays "
    "silently on a loop.");
} // namespace

IdleScreenCard::IdleScreenCard(AppModel& model, QWidget* parent)
    : OptionCard(QStringLiteral("Idle screen"), new QWidget, parent), model_(model) {
    using S = StageSettings::Setting;
    using Logo = StageSettings::IdleLogo;
    StageSettings& settings = model_.settings();
    auto* column = cardparts::column(content());
    column->addWidget(new BrandField(
        QStringLiteral("Heading"),
        cardparts::text(settings, S::idleTitle, &StageSettings::idleTitle, &StageSettings::setIdleTitle)));
    column->addWidget(new BrandField(QStringLiteral("Smaller line underneath (optional)"),
                                     cardparts::text(settings, S::idleSubtitle, &StageSettings::idleSubtitle,
                                                     &StageSettings::setIdleSubtitle)));

    // The model decides: "My picture" without a picture opens the chooser and changes nothing yet.
    Binding<Logo> logo{[&settings] { return settings.idleLogo(); },
                       [this](const Logo& l) { spawn(model_.idleMedia().setIdleLogo(l), "idle logo"); },
                       settingsWatch(&settings, S::idleLogo)};
    logo_ = makeChoiceBar<Logo>(logo,
                                {{Logo::app, QStringLiteral("Velantrix logo")},
                                 {Logo::own, QStringLiteral("My picture")},
                                 {Logo::none, QStringLiteral("No logo")}},
                                QStringLiteral("Above the words"));
    column->addWidget(logo_);
    changePicture_ = new PillButton(QStringLiteral("Change picture"), QStringLiteral("photo"), QString(),
                                    [this] { spawn(model_.idleMedia().chooseIdleImage(), "idle picture"); });
    column->addWidget(cardparts::pillRow({changePicture_}));

    column->addSpacing(4);
    column->addWidget(new InkText(QStringLiteral("Background"), 12, QFont::DemiBold, 0.7));
    gallery_ = new BackgroundGallery(model_);
    column->addWidget(gallery_);
    ownBackground_ = new PillButton(
        QStringLiteral("Use your own"), QStringLiteral("photo.fill.on.rectangle.fill"), QString(),
        [this] { spawn(model_.idleMedia().chooseIdleBackground(), "idle background"); });
    noBackground_ = new PillButton(QStringLiteral("No background"), QStringLiteral("xmark"), QString(),
                                   [this] { model_.idleMedia().clearIdleBackground(); });
    column->addWidget(cardparts::pillRow({ownBackground_, noBackground_}));
    column->addWidget(new Footnote(kFootnote));

    connect(&settings, &StageSettings::changed, this, [this](S s) {
        if (s == S::idleLogo || s == S::idleBackgroundName) refresh();
    });
    refresh();
}

void IdleScreenCard::refresh() {
    const StageSettings& settings = model_.settings();
    changePicture_->parentWidget()->setVisible(settings.idleLogo() == StageSettings::IdleLogo::own);
    const QString background = settings.idleBackgroundName();
    const bool own = !background.isEmpty() && !settings.builtinBackgroundID();
    ownBackground_->setTitle(own ? QStringLiteral("Change your own") : QStringLiteral("Use your own"));
    noBackground_->setVisible(!background.isEmpty());
}

} // namespace vx

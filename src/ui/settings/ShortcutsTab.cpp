#include "ui/settings/ShortcutsTab.h"

#include "controls/InkText.h"
#include "controls/Palette.h"
#include "controls/PillButton.h"
#include "controls/SectionTitle.h"
#include "core/AppModel.h"
#include "model/ShortcutStore.h"
#include "scenes/ProfileStore.h"
#include "scenes/SceneStore.h"
#include "ui/settings/ShortcutRow.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vx {

namespace {

// One group's rows on a rounded card, a hairline between rows.
class GroupList : public QWidget {
public:
    explicit GroupList(QWidget* parent) : QWidget(parent) {
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
    }
    void add(QWidget* row) {
        if (column_->count() > 0) {
            auto* line = new QWidget(this);
            line->setFixedHeight(1);
            line->setObjectName(QStringLiteral("separator"));
            column_->addWidget(line);
        }
        column_->addWidget(row);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(card, Palette::cardFill().in(this));
        for (const QWidget* line :
             findChildren<QWidget*>(QStringLiteral("separator"), Qt::FindDirectChildrenOnly))
            p.fillRect(line->geometry(), Palette::hairline().in(this));
        p.setPen(QPen(Palette::hairline().in(this), 1));
        p.drawPath(card);
    }

private:
    QVBoxLayout* column_;
};

InkText* note(const QString& text, QWidget* parent) {
    auto* t = new InkText(text, 11, QFont::Normal, 0.6, parent);
    t->setWrap(InkText::Wrap::wrap);
    return t;
}

} // namespace

ShortcutsTab::ShortcutsTab(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    build();
    connect(&model_, &AppModel::changed, this, [this](AppModel::Property p) {
        if (p == AppModel::Property::pins) refreshDetails();
    });
    connect(&model_.scenes(), &SceneStore::changed, this, &ShortcutsTab::refreshDetails);
    connect(&model_.profiles(), &ProfileStore::changed, this, &ShortcutsTab::refreshDetails);
}

void ShortcutsTab::refreshDetails() {
    for (ShortcutRow* row : rows())
        row->setDetail(detailFor(row->action()));
}

std::optional<QString> ShortcutsTab::detailFor(StageAction action) const {
    // The action's place in its numbered group picks the pin, scene or profile it stands for.
    const auto place = [action](std::span<const StageAction> group) -> std::optional<qsizetype> {
        const auto at = std::find(group.begin(), group.end(), action);
        if (at == group.end()) return std::nullopt;
        return qsizetype(at - group.begin());
    };
    if (const auto slot = place(StageActions::slotActions())) {
        const auto& pin = model_.pins()[std::size_t(*slot)];
        return pin ? std::optional<QString>(pin->title) : std::nullopt;
    }
    if (const auto n = place(StageActions::sceneActions())) {
        const auto scene = model_.scenes().numbered(int(*n) + 1);
        return scene ? std::optional<QString>(scene->name) : std::nullopt;
    }
    if (const auto n = place(StageActions::profileActions())) {
        const DemoProfile* profile = model_.profiles().numbered(int(*n) + 1);
        return profile ? std::optional<QString>(profile->name) : std::nullopt;
    }
    return std::nullopt;
}

void ShortcutsTab::build() {
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const KeyNames* names = model_.keyNames();
    auto group = [&](const QString& heading, const QString& text, std::span<const StageAction> actions,
                     bool first) {
        if (!first) column->addSpacing(8);
        column->addWidget(new SectionTitle(heading, body_));
        if (!text.isEmpty()) column->addWidget(note(text, body_));
        if (first)
            // The short key names are read out in full.
            column->itemAt(column->count() - 1)
                ->widget()
                ->setAccessibleName(
                    QStringLiteral("Click a shortcut, then press the keys you want. Include Control, "
                                   "Alt or Super. Escape cancels, Backspace removes it."));
        auto* list = new GroupList(body_);
        for (StageAction a : actions)
            list->add(new ShortcutRow(a, model_.shortcuts(), names, detailFor(a), list));
        column->addWidget(list);
    };
    group(
        QStringLiteral("Shortcuts"),
        QStringLiteral(
            "Click a shortcut, then press the keys you want. Include Ctrl, Alt or Super. Esc cancels, Backspace "
            "removes it."),
        StageActions::generalActions(), true);
    group(QStringLiteral("Pinned sources"),
          QStringLiteral("Pin a screen or window in the main window to give it a number."),
          StageActions::slotActions(), false);
    group(QStringLiteral("Scenes"),
          QStringLiteral("Save a scene in the main window to switch to it with these."),
          StageActions::sceneActions(), false);
    group(QStringLiteral("Profiles"),
          QStringLiteral("Switch between your demo profiles, in the order they're listed in Settings."),
          StageActions::profileActions(), false);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(new PillButton(
        QStringLiteral("Back to the standard shortcuts"), QStringLiteral("arrow.counterclockwise"), QString(),
        [this] {
            model_.shortcuts().setBindings(ShortcutStore::defaultBindings());
            model_.shortcuts().save();
        },
        body_));
    buttons->addWidget(new PillButton(
        QStringLiteral("Unpin everything"), QStringLiteral("pin.slash"), QString(),
        [this] {
            model_.setPins({});
            model_.savePins();
        },
        body_));
    buttons->addStretch(1);
    column->addSpacing(4);
    column->addLayout(buttons);
}

QList<ShortcutRow*> ShortcutsTab::rows() const {
    return body_->findChildren<ShortcutRow*>();
}

} // namespace vx

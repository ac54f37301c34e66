#include "ui/panel/ScenesSection.h"

#include "controls/CollapsibleSection.h"
#include "controls/Keycap.h"
#include "controls/MenuText.h"
#include "controls/Painting.h"
#include "controls/PanelLook.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/TransitionPicker.h"
#include "controls/Typography.h"
#include "core/AppModel.h"
#include "model/KeyCombo.h"
#include "model/ShortcutStore.h"
#include "scenes/SceneStore.h"
#include "ui/panel/PanelHeader.h"
#include "ui/panel/KeyedRows.h"
#include "controls/MenuPlacement.h"
#include "ui/panel/PanelHooks.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

namespace vx {

namespace {
using PanelLook::paintLine;

constexpr double kBadgeSide = 22, kBadgeRadius = 6, kGap = 10, kMinSpace = 4;
constexpr double kNamePoints = 12.5, kSummaryPoints = 11, kNotesPoints = 11;
constexpr double kMenuPadX = 7, kMenuPadY = 4, kMenuGap = 3, kMenuSymbolPoints = 10, kMenuTitlePoints = 10.5;

QFont nameFont() {
    return uiFont(kNamePoints, QFont::DemiBold);
}
QFont summaryFont() {
    return uiFont(kSummaryPoints);
}
QFont menuTitleFont() {
    return uiFont(kMenuTitlePoints, QFont::DemiBold);
}

// Tool tips take text that looks like markup as markup; a scene's name shows as typed.
QString plainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? QStringLiteral("<qt>") + text.toHtmlEscaped() : text;
}

StageAction sceneAction(int number) {
    return StageAction(int(StageAction::scene1) + number - 1);
}
} // namespace

// --- the switch button --------------------------------------------------------------------------

SceneSwitchButton::SceneSwitchButton(SceneRow* row) : PlainButton(row), row_(row) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    keycap_ = new Keycap(QString(), this);
    // The row takes the clicks, also on its key cap.
    keycap_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(keycap_, 0, Qt::AlignVCenter);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: applying may change the scene list, and with it this row.
        const StageScene scene = row_->scene();
        row_->context().model.applyScene(scene);
    });
}

QSize SceneSwitchButton::sizeHint() const {
    const double text = QFontMetricsF(nameFont()).height() + 1 + QFontMetricsF(summaryFont()).height();
    return {200, int(std::ceil(std::max({kBadgeSide, text, double(keycap_->sizeHint().height())})))};
}

QRectF SceneSwitchButton::notesRect() const {
    if (!row_->hasNotes()) return {};
    const double side = SymbolIcon::side(kNotesPoints);
    // isHidden, not isVisible: a panel drawn off screen is never shown, yet its key caps are there.
    const double right = !keycap_->isHidden() ? keycap_->geometry().left() - kGap : width();
    return {right - side, height() / 2.0 - side / 2, side, side};
}

bool SceneSwitchButton::event(QEvent* e) {
    // The notes mark has help of its own.
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        if (notesRect().contains(help->pos())) {
            QToolTip::showText(help->globalPos(), QStringLiteral("Has presenter notes"), this,
                               notesRect().toAlignedRect());
            return true;
        }
    }
    return PlainButton::event(e);
}

void SceneSwitchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QRectF badge(0, r.center().y() - kBadgeSide / 2, kBadgeSide, kBadgeSide);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::brandGradient(badge, layoutDirection()));
    p.drawPath(roundedRect(badge, kBadgeRadius));
    paintLine(p, badge, QString::number(row_->number()), uiFont(12, kHeavyWeight), Palette::onBrand(),
              Qt::AlignCenter);

    // Whatever stands at the trailing end keeps the text away by the flexible space and a gap.
    double trailing = r.right() + 1;
    bool after = false;
    if (const QRectF notes = notesRect(); !notes.isEmpty()) {
        SymbolIcon::paint(p, notes, QStringLiteral("note.text"), Palette::primaryInk().in(this, 0.5));
        trailing = notes.left();
        after = true;
    } else if (!keycap_->isHidden()) {
        trailing = keycap_->geometry().left();
        after = true;
    }
    const double left = badge.right() + kGap;
    const double right = trailing - kMinSpace - (after ? 2 * kGap : kGap);
    const double nameHeight = QFontMetricsF(nameFont()).height();
    const double summaryHeight = QFontMetricsF(summaryFont()).height();
    const double top = r.center().y() - (nameHeight + 1 + summaryHeight) / 2;
    const double width = std::max(0.0, right - left);
    paintLine(p, QRectF(left, top, width, nameHeight), row_->scene().name, nameFont(),
              Palette::primaryInk().in(this));
    paintLine(p, QRectF(left, top + nameHeight + 1, width, summaryHeight), row_->scene().summary(),
              summaryFont(), Palette::primaryInk().in(this, 0.55));
    paintFocusRing(p, roundedRect(r.adjusted(1, 1, -1, -1), 6));
}

// --- the menu button ----------------------------------------------------------------------------

SceneMenuButton::SceneMenuButton(SceneRow* row) : PlainButton(row), row_(row) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = row_->buildMenu(this);
        popUpUnder(menu, this, MenuEdge::trailing);
    });
}

QSize SceneMenuButton::sizeHint() const {
    const QFontMetricsF fm(menuTitleFont());
    const double side = SymbolIcon::side(kMenuSymbolPoints);
    const double w =
        2 * kMenuPadX + side + kMenuGap + fm.horizontalAdvance(transitionTitle(row_->transition()));
    return {int(std::ceil(w)), int(std::ceil(2 * kMenuPadY + std::max(side, fm.height())))};
}

void SceneMenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    paintCard(p, r, r.height() / 2, Palette::wellFill().in(this), Palette::hairline().in(this));
    const QColor ink = Palette::primaryInk().in(this, 0.75);
    const double side = SymbolIcon::side(kMenuSymbolPoints);
    const StageSettings::Transition t = row_->transition();
    SymbolIcon::paint(p, QRectF(kMenuPadX, r.center().y() - side / 2, side, side),
                      TransitionPicker::symbol(t), ink);
    const double x = kMenuPadX + side + kMenuGap;
    paintLine(p, QRectF(x, 0, r.width() - x - kMenuPadX + 1, r.height()), transitionTitle(t), menuTitleFont(),
              ink);
    paintFocusRing(p, capsule(r.adjusted(1, 1, -1, -1)));
}

// --- the row ------------------------------------------------------------------------------------

SceneRow::SceneRow(PanelContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(int(kGap));
    switch_ = new SceneSwitchButton(this);
    menu_ = new SceneMenuButton(this);
    row->addWidget(switch_, 1);
    row->addWidget(menu_, 0, Qt::AlignVCenter);
}

void SceneRow::setScene(const StageScene& scene, int index, int number, int count, const QString& keys) {
    scene_ = scene;
    index_ = index;
    number_ = number;
    count_ = count;
    keys_ = keys;
    switch_->setToolTip(plainToolTip(QStringLiteral("Switch to ") + scene.name));
    switch_->setAccessibleName(QStringLiteral("Switch to scene ") + QString::number(number) +
                               QStringLiteral(", ") + scene.name);
    switch_->setAccessibleDescription(scene.summary());
    Keycap* cap = switch_->keycap();
    cap->setText(keys);
    cap->setVisible(!keys.isEmpty());
    menu_->setAccessibleName(scene.name + QStringLiteral(" options, transition ") +
                             transitionTitle(transition()));
    menu_->updateGeometry();
    switch_->updateGeometry();
    menu_->update();
    switch_->update();
    update();
}

QMenu* SceneRow::buildMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setAccessibleName(menu_->accessibleName());
    AppModel& model = context_.model;
    const StageScene scene = scene_;

    QMenu* transitions = menu->addMenu(QStringLiteral("Transition"));
    auto* group = new QActionGroup(transitions);
    for (const StageSettings::Transition t : allCases<StageSettings::Transition>()) {
        QAction* item = transitions->addAction(transitionTitle(t));
        item->setCheckable(true);
        item->setChecked(t == transition());
        group->addAction(item);
        connect(item, &QAction::triggered, menu, [&model, scene, t] { model.setSceneTransition(t, scene); });
    }
    menu->addSeparator();
    menu->addAction(hasNotes() ? QStringLiteral("Presenter Notes…") : QStringLiteral("Add Presenter Notes…"),
                    menu, [&model, scene] {
                        model.meetingControl().notes().show(NotesScene{scene.id, scene.name, scene.notes});
                    });
    menu->addAction(QStringLiteral("Update to the Stage as It Is Now"), menu,
                    [&model, scene] { model.updateScene(scene); });
    if (index_ >= 1)
        menu->addAction(QStringLiteral("Move Up"), menu, [&model, scene] { model.scenes().move(scene, -1); });
    if (index_ < count_ - 1)
        menu->addAction(QStringLiteral("Move Down"), menu,
                        [&model, scene] { model.scenes().move(scene, +1); });
    menu->addSeparator();
    // At once and without asking: the scene can be saved again from the stage.
    menu->addAction(menuText(cutMenuTitle(QStringLiteral("Delete “") + scene.name + QStringLiteral("”"))),
                    menu, [&model, id = scene.id] { model.scenes().remove(id); });
    return menu;
}

void SceneRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCard(p, QRectF(rect()), 11, (hovering_ ? Palette::hoverFill() : Palette::cardFill()).in(this),
              Palette::hairline().in(this));
}

void SceneRow::enterEvent(QEnterEvent* e) {
    hovering_ = true;
    update();
    QWidget::enterEvent(e);
}

void SceneRow::leaveEvent(QEvent* e) {
    hovering_ = false;
    update();
    QWidget::leaveEvent(e);
}

// --- the section --------------------------------------------------------------------------------

ScenesSection::ScenesSection(PanelContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    list_ = new QWidget;
    auto* rows = new QVBoxLayout(list_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    section_ = new CollapsibleSection(QStringLiteral("Scenes"), QString(), context_.defaults,
                                      QStringLiteral("sectionClosed.scenes"), nullptr, list_, this);
    outer->addWidget(section_);

    AppModel& model = context_.model;
    connect(&model.scenes(), &SceneStore::changed, this, &ScenesSection::refresh);
    connect(&model.shortcuts(), &ShortcutStore::bindingsChanged, this, &ScenesSection::refresh);
    refresh();
}

void ScenesSection::refresh() {
    const AppModel& model = context_.model;
    // Rows beyond the four shortcuts are not shown; the store keeps no more than four anyway.
    const QList<StageScene> scenes = model.scenes().scenes().mid(0, SceneStore::kMaxScenes);
    const auto show = [&](SceneRow& row, const StageScene& scene, int i) {
        // A scene that could not be loaded leaves its number free: the rows after it keep theirs.
        const int number = model.scenes().number(i);
        const std::optional<KeyCombo> combo = model.shortcuts().combo(sceneAction(number));
        row.setScene(scene, i, number, int(scenes.size()),
                     combo ? combo->displayText(model.keyNames()) : QString());
    };
    // Rows follow their scene, so a moved row keeps its hover and focus.
    rows_ = keepRows(
        rows_, scenes, *list_, [](const SceneRow& r, const StageScene& s) { return r.scene().id == s.id; },
        [&](const StageScene& s, int i) {
            auto* row = new SceneRow(context_, list_);
            show(*row, s, i);
            return row;
        },
        show);
    section_->setSummary(QString::number(scenes.size()));
    setVisible(!scenes.isEmpty());
}

} // namespace vx

#include "ui/panel/ProfileBar.h"

#include "controls/InkText.h"
#include "controls/Painting.h"
#include "controls/PanelLook.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"
#include "core/AppModel.h"
#include "scenes/ProfileStore.h"
#include "controls/MenuPlacement.h"
#include "ui/panel/ProfileMenu.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace vx {

namespace {
constexpr double kPoints = 11.5, kChevronPoints = 9, kPadX = 9, kPadY = 4, kGap = 4;
constexpr double kBarPadX = 12, kBarPadY = 7, kBarGap = 8, kBarRadius = 10;

QFont nameFont() {
    return uiFont(kPoints, QFont::DemiBold);
}
double labelHeight() {
    return std::max(QFontMetricsF(nameFont()).height(), SymbolIcon::side(kChevronPoints)) + 2 * kPadY;
}
} // namespace

// --- the menu button ------------------------------------------------------------------------

ProfileMenuButton::ProfileMenuButton(AppModel& model, std::function<void()> manage, QWidget* parent)
    : PlainButton(parent), model_(model), manage_(std::move(manage)) {
    // Shrinks with a long name, which then ends in an ellipsis on its one line.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = buildMenu(this);
        popUpUnder(menu, this, MenuEdge::trailing);
    });
    refresh();
}

void ProfileMenuButton::refresh() {
    name_ = model_.profiles().active().name;
    setAccessibleName(QStringLiteral("Demo profile: ") + name_);
    updateGeometry();
    update();
}

QMenu* ProfileMenuButton::buildMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setAccessibleName(accessibleName());
    fillProfileMenu(*menu, model_, manage_);
    return menu;
}

QSize ProfileMenuButton::sizeHint() const {
    const double w = 2 * kPadX + QFontMetricsF(nameFont()).horizontalAdvance(name_) + kGap +
                     SymbolIcon::side(kChevronPoints);
    return {int(std::ceil(w)), int(std::ceil(labelHeight()))};
}

QSize ProfileMenuButton::minimumSizeHint() const {
    // Room for a few letters and the ellipsis.
    const double w = 2 * kPadX + QFontMetricsF(nameFont()).horizontalAdvance(QStringLiteral("Mmm…")) + kGap +
                     SymbolIcon::side(kChevronPoints);
    return {std::min(int(std::ceil(w)), sizeHint().width()), int(std::ceil(labelHeight()))};
}

void ProfileMenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    paintCard(p, r, r.height() / 2, Palette::wellFill().in(this), Palette::hairline().in(this));
    const double side = SymbolIcon::side(kChevronPoints);
    const QRectF chevron(r.right() + 1 - kPadX - side, r.center().y() - side / 2, side, side);
    SymbolIcon::paint(p, chevron, QStringLiteral("chevron.up.chevron.down"),
                      Palette::primaryInk().in(this, 0.55));
    PanelLook::paintLine(p, QRectF(kPadX, 0, chevron.left() - kGap - kPadX, r.height()), name_, nameFont(),
                         Palette::primaryInk().in(this));
    paintFocusRing(p, capsule(r.adjusted(1, 1, -1, -1)));
}

// --- the bar --------------------------------------------------------------------------------

ProfileBar::ProfileBar(AppModel& model, std::function<void()> manage, QWidget* parent)
    : QWidget(parent), model_(model) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(kBarPadX), int(kBarPadY), int(kBarPadX), int(kBarPadY));
    row->setSpacing(int(kBarGap));
    // The symbol is drawn by the bar in this room (a spacer takes no gap of its own); it says
    // nothing the label does not.
    row->addSpacing(int(std::ceil(SymbolIcon::side(kPoints) + kBarGap)));
    row->addWidget(new InkText(QStringLiteral("Profile"), kPoints, QFont::Medium, 0.6, this), 0,
                   Qt::AlignVCenter);
    row->addStretch(1);
    button_ = new ProfileMenuButton(model, std::move(manage), this);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    connect(&model.profiles(), &ProfileStore::changed, this, &ProfileBar::refresh);
    refresh();
}

void ProfileBar::refresh() {
    button_->refresh();
    setVisible(model_.profiles().profiles().size() >= 2);
}

void ProfileBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    paintCard(p, r, kBarRadius, Palette::cardFill().in(this), Palette::hairline().in(this));
    const double side = SymbolIcon::side(kPoints);
    SymbolIcon::paint(p, QRectF(kBarPadX, r.center().y() - side / 2, side, side),
                      QStringLiteral("person.2.crop.square.stack.fill"), Palette::brandOrange());
}

} // namespace vx

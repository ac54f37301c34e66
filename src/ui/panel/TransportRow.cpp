#include "ui/panel/TransportRow.h"

#include "base/Async.h"
#include "controls/InkText.h"
#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Theme.h"
#include "controls/Typography.h"
#include "scenes/SceneStore.h"
#include "ui/panel/CountdownButton.h"
#include "ui/panel/SaveSceneButton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace vx {

namespace {
constexpr double kSymbolPoints = 10.5, kTitlePoints = 11, kGap = 5, kPadY = 6, kRadius = 8;
constexpr int kPopoverWidth = 300, kPopoverPadding = 14, kPopoverSpacing = 10;
} // namespace

TransportButton::TransportButton(const QString& title, const QString& symbol, const QString& help,
                                 std::function<void()> action, QWidget* parent)
    : PlainButton(parent), symbol_(symbol) {
    setFont(uiFont(kTitlePoints, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTitle(title);
    setHelp(help);
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void TransportButton::setTitle(const QString& title) {
    // Kept out of QAbstractButton's text, which would turn an "&" into a keyboard shortcut.
    if (title == title_) return;
    title_ = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

void TransportButton::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    update();
}

void TransportButton::setHelp(const QString& help) {
    setToolTip(help);
    setAccessibleDescription(help);
}

void TransportButton::setSelectedTrait(bool selected) {
    selectedTrait_ = selected;
}

void TransportButton::addAccessibleState(QAccessible::State& state) const {
    if (selectedTrait_) state.selected = true;
}

QSize TransportButton::sizeHint() const {
    const QFontMetricsF fm(font());
    const double side = SymbolIcon::side(kSymbolPoints);
    return {int(std::ceil(side + kGap + fm.horizontalAdvance(title_) + 4)),
            int(std::ceil(2 * kPadY + std::max(fm.height(), side)))};
}

QSize TransportButton::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void TransportButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.45);
    const QRectF r = rect();
    const QBrush fill = active_                     ? QBrush(Palette::brandGradient(r, layoutDirection()))
                        : hovering() && isEnabled() ? QBrush(Palette::hoverFill().in(this))
                                                    : QBrush(Palette::cardFill().in(this));
    paintCard(p, r, kRadius, fill, Palette::hairline().in(this));
    const QColor ink = active_ ? Palette::onBrand() : Palette::primaryInk().in(this, 0.85);
    const QFontMetricsF fm(font());
    const double side = SymbolIcon::side(kSymbolPoints);
    // The title gives way (elided) when the slot is narrow; the symbol always shows.
    const double room = std::max(0.0, r.width() - side - kGap - 4);
    const QString title = fm.elidedText(title_, Qt::ElideRight, room);
    double x = r.center().x() - (side + kGap + fm.horizontalAdvance(title)) / 2;
    SymbolIcon::paint(p, QRectF(x, r.center().y() - side / 2, side, side), symbol_, ink);
    x += side + kGap;
    p.setPen(ink);
    p.drawText(QRectF(x, r.top(), r.right() - x, r.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    paintFocusRing(p, roundedRect(r.adjusted(1, 1, -1, -1), kRadius));
}

TransportPopover::TransportPopover(AppModel& model, QWidget* anchor, std::function<void()> closed)
    : Popover(anchor, kPopoverWidth, kPopoverPadding, kPopoverSpacing, std::move(closed)) {
    model.attachTheme(this);
}

namespace {
// Empties a layout with its nested layouts; their widgets go once the current event is over.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        if (QLayout* inner = item->layout()) {
            clearLayout(inner);
            delete inner;
        } else {
            delete item;
        }
    }
}
} // namespace

void TransportPopover::clear() {
    clearLayout(column());
}

InkText* popoverHeading(const QString& text, QWidget* parent) {
    auto* heading = new InkText(text, 12.5, QFont::DemiBold, 1.0, parent);
    heading->setWrap(InkText::Wrap::wrap);
    heading->setAccessibleRole(QAccessible::Heading);
    return heading;
}

TransportRow::TransportRow(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QPointer<AppModel> weak(&model);
    offStage_ = new TransportButton(
        QStringLiteral("Off stage"), QStringLiteral("stop.fill"),
        QStringLiteral("Take everything off stage and show the idle screen"),
        [weak] {
            if (weak) spawn(weak->takeEverythingOffStage(), "off stage");
        },
        this);
    countdown_ = new CountdownButton(model, this);
    music_ = new TransportButton(
        QStringLiteral("Music"), QStringLiteral("music.note"), QString(),
        [weak] {
            if (weak) weak->toggleMusic();
        },
        this);
    save_ = new SaveSceneButton(model, this);
    for (QWidget* button : {static_cast<QWidget*>(offStage_), static_cast<QWidget*>(countdown_),
                            static_cast<QWidget*>(music_), static_cast<QWidget*>(save_)})
        row->addWidget(button, 1);
    connect(&model, &AppModel::changed, this, [this](AppModel::Property property) {
        using P = AppModel::Property;
        if (property == P::current || property == P::musicArmed) refresh();
        if (property == P::countdownEnd) countdown_->refresh();
    });
    connect(&model.scenes(), &SceneStore::changed, this, [this] {
        countdown_->scenesChanged();
        save_->refresh();
    });
    refresh();
}

void TransportRow::refresh() {
    const bool empty = !model_.current().has_value();
    offStage_->setActive(empty);
    offStage_->setSelectedTrait(empty);
    const bool armed = model_.musicArmed();
    music_->setActive(armed);
    music_->setHelp(armed ? QStringLiteral("Stop the hold music")
                          : QStringLiteral("Play hold music while the idle screen shows. It fades out when "
                                           "you go on stage"));
    countdown_->refresh();
    save_->refresh();
}

} // namespace vx

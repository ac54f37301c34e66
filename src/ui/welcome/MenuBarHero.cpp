#include "ui/welcome/MenuBarHero.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"

#include <QFontMetricsF>
#include <QPainter>

namespace vx {

namespace {

const QString kStageTitle = QStringLiteral("Velantrix: Share This Window");

// The menu's rows: inset 5 on the menu's plate, 2 points apart.
constexpr double kMenuWidth = 138, kMenuInset = 5, kRowSpacing = 2;

} // namespace

CyclingHero::CyclingHero(int count, double interval, double turnSeconds, QWidget* parent)
    : Hero(parent), turn_(this), count_(count), turnSeconds_(turnSeconds) {
    setTick(interval, [this] { tick(); });
}

void CyclingHero::restart() {
    picked_ = previous_ = 0;
    turn_.finish();
}

void CyclingHero::tick() {
    heroTick(turn_, turnSeconds_, Tween::Curve::easeInOut, [this] {
        previous_ = picked_;
        picked_ = (picked_ + 1) % count_;
    });
}

void CyclingHero::paintChoice(QPainter& p, const MiniWindow& window, QPointF topLeft, bool stacked) {
    const double t = turn_.value();
    // A fade reaches each layer of a picture on its own, as it would each of its shapes.
    auto draw = [&](int kind, double opacity) {
        if (opacity <= 0) return;
        MiniWindow shown = window;
        shown.kind = kind;
        for (auto layer : {MiniWindow::fillLayer, MiniWindow::marksLayer})
            drawCached(
                p, QStringLiteral("choice-%1-%2").arg(kind).arg(layer), shown.size, topLeft,
                [&](QPainter& pp) { shown.paint(pp, QPointF(), this, layer); }, opacity);
        p.save();
        p.setOpacity(p.opacity() * std::min(1.0, opacity));
        shown.paint(p, topLeft, this, MiniWindow::titleLayer);
        p.restore();
    };
    if (stacked) {
        // One picture per choice, stacked in their order; only the two of the turn show.
        for (int kind = 0; kind < count_; ++kind)
            draw(kind, kind == picked_ ? t : kind == previous_ ? 1 - t : 0);
        return;
    }
    if (previous_ != picked_) draw(previous_, 1 - t);
    draw(picked_, t);
}

MenuBarHero::MenuBarHero(QWidget* parent)
    : CyclingHero(int(items().size()), kTick, 0.35, parent),
      rowHeight_(5 + lineHeight(10.5, QFont::Medium) + 5) {
    setAccessibleName(QStringLiteral(
        "Picture: the Velantrix menu at the tray icon. What you pick in it is what the meeting sees."));
    setSwing(1.1);
    const QRectF card = cardRect();
    // From the strip's trailing end: the clock, then 36 points of room, then the icon's frame.
    const double clock = textWidth(QStringLiteral("9:41"), 9, QFont::Medium);
    iconCentre_ = {card.right() - 10 - clock - 7 - 36 - 9, card.top() + 10};
    const int count = int(items().size());
    menu_ = {card.right() - 14 - kMenuWidth, card.top() + 20 + 4, kMenuWidth,
             2 * kMenuInset + count * rowHeight_ + (count - 1) * kRowSpacing};
}

const QList<MenuBarHero::Item>& MenuBarHero::items() {
    static const QList<Item> list{{QStringLiteral("doc.richtext"), QStringLiteral("Slides")},
                                  {QStringLiteral("chart.bar.xaxis"), QStringLiteral("Dashboard")},
                                  {QStringLiteral("display"), QStringLiteral("Whole screen")}};
    return list;
}

QRectF MenuBarHero::ringRect() const {
    // The widest ring (26 points, 1.5 wide) with a pixel to spare for its soft edge.
    return {iconCentre_.x() - 15, iconCentre_.y() - 15, 30, 30};
}

QRectF MenuBarHero::stageRect() const {
    const QRectF card = cardRect();
    return {card.left() + 26, card.top() + 20 + 20, 168, 92};
}

QRectF MenuBarHero::rowsRect() const {
    return menu_.adjusted(kMenuInset, kMenuInset, -kMenuInset, -kMenuInset);
}

QRegion MenuBarHero::movingRegion() const {
    QRegion region;
    if (swinging()) region += ringRect().toAlignedRect();
    if (turn_.running()) region += QRegion(stageRect().toAlignedRect()) + rowsRect().toAlignedRect();
    return region;
}

void MenuBarHero::paintStill(QPainter& p, const QRectF& card) {
    paintMenuBar(p, card);
    const QRectF stage = stageRect();
    p.setFont(uiFont(10, QFont::Medium));
    p.setPen(Palette::primaryInk().in(this, 0.55));
    p.drawText(QRectF(stage.left(), stage.bottom() + 6, stage.width(), QFontMetricsF(p.font()).height()),
               Qt::AlignCenter, QStringLiteral("What the meeting sees"));
    const QRectF& menu = menu_;
    paintShadow(p, roundedRect(menu, 9), QColor::fromRgbF(0, 0, 0, 0.22f), 8, QPointF(0, 4));
    paintCard(p, menu, 9, Palette::windowBackground().in(this), Palette::hairline().in(this));
}

void MenuBarHero::paintMoving(QPainter& p, const QRectF& card, const QRect& dirty) {
    Q_UNUSED(card);
    if (dirty.intersects(ringRect().toAlignedRect())) {
        // The ring grows and fades under the icon's tile. Its pictures are kept by the quarter
        // pixel of their size: stroking a ring afresh costs more than the rest of the frame.
        const double pulse = swing();
        const QPointF icon = iconCentre_;
        const double steps = 4 * devicePixelRatioF();
        const double ring = std::round(mix(15, 26, pulse) * steps) / steps;
        drawCached(
            p, QStringLiteral("ring-%1").arg(ring), ringRect().size(), ringRect().topLeft(),
            [&](QPainter& pp) {
                pp.setBrush(Qt::NoBrush);
                pp.setPen(QPen(faded(Palette::brandAmber(), 0.8), 1.5));
                pp.drawEllipse(QRectF(QPointF(), ringRect().size()).center(), ring / 2, ring / 2);
            },
            1 - pulse);
        drawCached(p, QStringLiteral("tile"), QSizeF(16, 16), icon - QPointF(8, 8), [this](QPainter& pp) {
            const QRectF tile(0, 0, 16, 16);
            fillPath(pp, roundedRect(tile, 4), Palette::primaryInk().in(this, 0.15));
            paintLogo(pp, tile.adjusted(2, 2, -2, -2));
        });
    }
    if (dirty.intersects(stageRect().toAlignedRect()))
        paintChoice(p, MiniWindow{0, QStringLiteral("Stage"), stageRect().size(), true, false},
                    stageRect().topLeft());
    if (dirty.intersects(rowsRect().toAlignedRect())) paintRows(p);
}

void MenuBarHero::paintMenuBar(QPainter& p, const QRectF& card) {
    const QRectF strip(card.left(), card.top(), card.width(), 20);
    p.fillRect(strip, Palette::primaryInk().in(this, 0.07));
    const QColor ink = Palette::primaryInk().in(this, 0.6);
    const double y = strip.center().y();
    double x = strip.left() + 10;
    x += symbolAt(p, QStringLiteral("apple.logo"), 9, x, y, ink) + 7;
    for (double width : {26.0, 20.0, 30.0}) {
        fillPath(p, capsule(QRectF(x, y - 2, width, 4)), Palette::primaryInk().in(this, 0.25));
        x += width + 7;
    }

    // From the trailing end: the clock, the tray icon with room after it (drawn with what
    // moves), battery, network.
    double right = strip.right() - 10;
    p.setFont(uiFont(9, QFont::Medium));
    p.setPen(ink);
    const double clock = QFontMetricsF(p.font()).horizontalAdvance(QStringLiteral("9:41"));
    p.drawText(QRectF(right - clock, strip.top(), clock, strip.height()), Qt::AlignCenter,
               QStringLiteral("9:41"));
    right -= clock + 7 + 36 + 18 + 7;
    right -= symbolAt(p, QStringLiteral("battery.75percent"), 9, right - SymbolIcon::side(9), y, ink) + 7;
    symbolAt(p, QStringLiteral("wifi"), 8.5, right - SymbolIcon::side(8.5), y, ink);
}

void MenuBarHero::paintRows(QPainter& p) {
    const QRectF rows = rowsRect();
    const double rowH = rowHeight_;
    const double pitch = rowH + kRowSpacing;
    // The highlight glides from the previous row to the chosen one.
    const double highlightY = rows.top() + mix(previous_, picked_, turn_.value()) * pitch;
    const QRectF highlight(rows.left(), highlightY, rows.width(), rowH);
    fillPath(p, roundedRect(highlight, 5), Palette::brandGradient(highlight));

    const QColor plain = Palette::primaryInk().in(this, 0.8);
    const QColor onBrand = Palette::onBrand();
    for (int i = 0; i < int(items().size()); ++i) {
        const QRectF row(rows.left(), rows.top() + i * pitch, rows.width(), rowH);
        const double chosen = std::max(0.0, 1 - std::abs(row.top() - highlightY) / pitch);
        const QColor ink = mixColor(plain, onBrand, chosen);
        const double y = row.center().y();
        // A symbol's picture is kept per colour: it is blended from its two colours rather than
        // drawn in every colour between them.
        const double side = SymbolIcon::side(9.5);
        const QRectF symbol(row.left() + 7 + (12 - side) / 2, y - side / 2, side, side);
        for (const auto& [colour, opacity] : {std::pair{plain, 1 - chosen}, std::pair{onBrand, chosen}}) {
            if (opacity <= 0) continue;
            p.save();
            p.setOpacity(p.opacity() * opacity);
            SymbolIcon::paint(p, symbol, items()[i].symbol, colour);
            if (colour == onBrand)
                symbolAt(p, QStringLiteral("checkmark"), 8, row.right() - 7 - SymbolIcon::side(8), y,
                         onBrand);
            p.restore();
        }
        p.setFont(uiFont(10.5, QFont::Medium));
        p.setPen(ink);
        p.drawText(QRectF(row.left() + 7 + 12 + 6, row.top(), row.width(), rowH),
                   Qt::AlignLeft | Qt::AlignVCenter, items()[i].name);
    }
}

namespace {
constexpr double kCallStage = 96, kCallButton = 22;
} // namespace

MeetingHero::MeetingHero(QWidget* parent) : CyclingHero(3, kTick, 0.45, parent) {
    setAccessibleName(
        QStringLiteral("Picture: a video call sharing the Velantrix stage window. What it shows "
                       "changes while the share stays the same."));
    const QRectF inner = cardRect().adjusted(14, 11, -14, -11);
    const double chipHeight = 3 + lineHeight(9.5, QFont::DemiBold) + 3;
    const double top = inner.center().y() - (chipHeight + 8 + kCallStage + 8 + kCallButton) / 2;
    chip_ = {inner.left(), top, 0, chipHeight};
}

QRectF MeetingHero::stageRect() const {
    const QRectF inner = cardRect().adjusted(14, 11, -14, -11);
    return {inner.center().x() - (262 + 8 + 88) / 2, chip_.bottom() + 8, 262, kCallStage};
}

QRegion MeetingHero::movingRegion() const {
    return turn_.running() ? QRegion(stageRect().toAlignedRect()) : QRegion();
}

void MeetingHero::paintMoving(QPainter& p, const QRectF& card, const QRect& dirty) {
    Q_UNUSED(card);
    // The shared picture cross-fades.
    if (dirty.intersects(stageRect().toAlignedRect()))
        paintChoice(p, MiniWindow{0, std::nullopt, stageRect().size(), false, true}, stageRect().topLeft(),
                    true);
}

void MeetingHero::paintStill(QPainter& p, const QRectF& card) {
    p.fillRect(card, QColor::fromRgbF(0.11f, 0.11f, 0.11f));
    const QRectF inner = card.adjusted(14, 11, -14, -11);
    const QColor white(Qt::white);

    // The share label.
    const QFont chipFont = uiFont(9.5, QFont::DemiBold);
    const QString label = QStringLiteral("Sharing “") + kStageTitle + QStringLiteral("”");
    const double chipText = QFontMetricsF(chipFont).horizontalAdvance(label);
    const QRectF chip(chip_.left(), chip_.top(), 8 + 6 + 5 + chipText + 8, chip_.height());
    fillPath(p, capsule(chip), faded(white, 0.10));
    fillPath(p, ellipse(QRectF(chip.left() + 8, chip.center().y() - 3, 6, 6)), Palette::successGreen());
    p.setFont(chipFont);
    p.setPen(faded(white, 0.9));
    p.drawText(QRectF(chip.left() + 8 + 6 + 5, chip.top(), chipText + 1, chip.height()),
               Qt::AlignLeft | Qt::AlignVCenter, label);

    // The people beside the shared picture.
    const QRectF stage = stageRect();
    const double tileLeft = stage.right() + 8;
    const double tilesTop = stage.top() + (kCallStage - (45 + 6 + 45)) / 2;
    const QColor tints[] = {SystemHue::purple(), SystemHue::teal()};
    for (int i = 0; i < 2; ++i) {
        const QRectF tile(tileLeft, tilesTop + i * (45 + 6), 88, 45);
        fillPath(p, roundedRect(tile, 7), faded(tints[i], 0.45));
        const double side = SymbolIcon::side(16);
        SymbolIcon::paint(p, QRectF(tile.center().x() - side / 2, tile.center().y() - side / 2, side, side),
                          QStringLiteral("person.fill"), faded(white, 0.85));
    }

    // The call's buttons; the share is the active one.
    const struct {
        const char* symbol;
        QColor fill;
    } buttons[] = {{"mic.fill", faded(white, 0.14)},
                   {"video.fill", faded(white, 0.14)},
                   {"rectangle.on.rectangle", faded(Palette::successGreen(), 0.85)},
                   {"phone.down.fill", faded(SystemHue::red(), 0.8)}};
    const double buttonsTop = stage.bottom() + 8;
    double x = inner.center().x() - (4 * kCallButton + 3 * 10) / 2;
    for (const auto& button : buttons) {
        const QRectF circle(x, buttonsTop, kCallButton, kCallButton);
        fillPath(p, ellipse(circle), button.fill);
        const double side = SymbolIcon::side(8.5);
        SymbolIcon::paint(p,
                          QRectF(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side),
                          QString::fromLatin1(button.symbol), white);
        x += kCallButton + 10;
    }
}

} // namespace vx

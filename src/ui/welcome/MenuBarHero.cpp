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
double rowHeight() {
    return 5 + lineHeight(10.5, QFont::Medium) + 5;
}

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

MenuBarHero::MenuBarHero(QWidget* parent) : CyclingHero(int(items().size()), kTick, 0.35, parent) {
    setAccessibleName(QStringLiteral(
        "Picture: the Velantrix menu at the tray icon. What you pick in it is what the meeting sees."));
    setSwing(1.1);
}

const QList<MenuBarHero::Item>& MenuBarHero::items() {
    static const QList<Item> list{{QStringLiteral("doc.richtext"), QStringLiteral("Slides")},
                                  {QStringLiteral("chart.bar.xaxis"), QStringLiteral("Dashboard")},
                                  {QStringLiteral("display"), QStringLiteral("Whole screen")}};
    return list;
}

void MenuBarHero::paintContent(QPainter& p, const QRectF& card) {
    paintMenuBar(p, card);
    const double t = turn_.value();
    const double top = card.top() + 20 + 20;
    const QPointF stage(card.left() + 26, top);
    MiniWindow window{previous_, QStringLiteral("Stage"), QSizeF(168, 92), true, false};
    window.paint(p, stage, this, 1 - t);
    window.kind = picked_;
    window.paint(p, stage, this, t);
    p.setFont(uiFont(10, QFont::Medium));
    p.setPen(Palette::primaryInk().in(this, 0.55));
    p.drawText(QRectF(stage.x(), stage.y() + 92 + 6, 168, QFontMetricsF(p.font()).height()), Qt::AlignCenter,
               QStringLiteral("What the meeting sees"));
    paintMenu(p, card);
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

    // From the trailing end: the clock, the tray icon with room after it, battery, network.
    double right = strip.right() - 10;
    p.setFont(uiFont(9, QFont::Medium));
    p.setPen(ink);
    const double clock = QFontMetricsF(p.font()).horizontalAdvance(QStringLiteral("9:41"));
    p.drawText(QRectF(right - clock, strip.top(), clock, strip.height()), Qt::AlignCenter,
               QStringLiteral("9:41"));
    right -= clock + 7 + 36;
    const QPointF icon(right - 9, y);
    const double pulse = swing();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(faded(Palette::brandAmber(), 0.8 * (1 - pulse)), 1.5));
    const double ring = mix(15, 26, pulse);
    p.drawEllipse(icon, ring / 2, ring / 2);
    const QRectF tile(icon.x() - 8, icon.y() - 8, 16, 16);
    fillPath(p, roundedRect(tile, 4), Palette::primaryInk().in(this, 0.15));
    paintLogo(p, tile.adjusted(2, 2, -2, -2));
    right -= 18 + 7;
    right -= symbolAt(p, QStringLiteral("battery.75percent"), 9, right - SymbolIcon::side(9), y, ink) + 7;
    symbolAt(p, QStringLiteral("wifi"), 8.5, right - SymbolIcon::side(8.5), y, ink);
}

void MenuBarHero::paintMenu(QPainter& p, const QRectF& card) {
    const double rowH = rowHeight();
    const int count = int(items().size());
    const QRectF menu(card.right() - 14 - kMenuWidth, card.top() + 20 + 4, kMenuWidth,
                      2 * kMenuInset + count * rowH + (count - 1) * kRowSpacing);
    const QPainterPath plate = roundedRect(menu, 9);
    paintShadow(p, plate, QColor::fromRgbF(0, 0, 0, 0.22f), 8, QPointF(0, 4));
    paintCard(p, menu, 9, Palette::windowBackground().in(this), Palette::hairline().in(this));

    const double pitch = rowH + kRowSpacing;
    const double rowsTop = menu.top() + kMenuInset;
    // The highlight glides from the previous row to the chosen one.
    const double highlightY = rowsTop + mix(previous_, picked_, turn_.value()) * pitch;
    const QRectF highlight(menu.left() + kMenuInset, highlightY, menu.width() - 2 * kMenuInset, rowH);
    fillPath(p, roundedRect(highlight, 5), Palette::brandGradient(highlight));

    for (int i = 0; i < count; ++i) {
        const QRectF row(highlight.left(), rowsTop + i * pitch, highlight.width(), rowH);
        const double chosen = std::max(0.0, 1 - std::abs(row.top() - highlightY) / pitch);
        const QColor ink = mixColor(Palette::primaryInk().in(this, 0.8), Palette::onBrand(), chosen);
        const double y = row.center().y();
        const double side = SymbolIcon::side(9.5);
        SymbolIcon::paint(p, QRectF(row.left() + 7 + (12 - side) / 2, y - side / 2, side, side),
                          items()[i].symbol, ink);
        p.setFont(uiFont(10.5, QFont::Medium));
        p.setPen(ink);
        p.drawText(QRectF(row.left() + 7 + 12 + 6, row.top(), row.width(), rowH),
                   Qt::AlignLeft | Qt::AlignVCenter, items()[i].name);
        if (chosen > 0)
            symbolAt(p, QStringLiteral("checkmark"), 8, row.right() - 7 - SymbolIcon::side(8), y,
                     faded(ink, chosen));
    }
}

MeetingHero::MeetingHero(QWidget* parent) : CyclingHero(3, kTick, 0.45, parent) {
    setAccessibleName(
        QStringLiteral("Picture: a video call sharing the Velantrix stage window. What it shows "
                       "changes while the share stays the same."));
}

void MeetingHero::paintContent(QPainter& p, const QRectF& card) {
    p.fillRect(card, QColor::fromRgbF(0.11f, 0.11f, 0.11f));
    const QRectF inner = card.adjusted(14, 11, -14, -11);
    const QColor white(Qt::white);

    // The share label.
    const QFont chipFont = uiFont(9.5, QFont::DemiBold);
    const QString label = QStringLiteral("Sharing “") + kStageTitle + QStringLiteral("”");
    const double chipText = QFontMetricsF(chipFont).horizontalAdvance(label);
    const double chipHeight = 3 + QFontMetricsF(chipFont).height() + 3;
    const double stageHeight = 96, controls = 22;
    const double top = inner.center().y() - (chipHeight + 8 + stageHeight + 8 + controls) / 2;
    const QRectF chip(inner.left(), top, 8 + 6 + 5 + chipText + 8, chipHeight);
    fillPath(p, capsule(chip), faded(white, 0.10));
    fillPath(p, ellipse(QRectF(chip.left() + 8, chip.center().y() - 3, 6, 6)), Palette::successGreen());
    p.setFont(chipFont);
    p.setPen(faded(white, 0.9));
    p.drawText(QRectF(chip.left() + 8 + 6 + 5, chip.top(), chipText + 1, chipHeight),
               Qt::AlignLeft | Qt::AlignVCenter, label);

    // The shared picture cross-fades; the people sit beside it.
    const double rowTop = chip.bottom() + 8;
    const double rowLeft = inner.center().x() - (262 + 8 + 88) / 2;
    const double t = turn_.value();
    for (int kind = 0; kind < 3; ++kind) {
        const double opacity = kind == picked_ ? t : kind == previous_ ? 1 - t : 0;
        MiniWindow{kind, std::nullopt, QSizeF(262, stageHeight), false, true}.paint(
            p, QPointF(rowLeft, rowTop), this, opacity);
    }
    const double tileLeft = rowLeft + 262 + 8;
    const double tilesTop = rowTop + (stageHeight - (45 + 6 + 45)) / 2;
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
    const double buttonsTop = rowTop + stageHeight + 8;
    double x = inner.center().x() - (4 * 22 + 3 * 10) / 2;
    for (const auto& button : buttons) {
        const QRectF circle(x, buttonsTop, 22, 22);
        fillPath(p, ellipse(circle), button.fill);
        const double side = SymbolIcon::side(8.5);
        SymbolIcon::paint(p,
                          QRectF(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side),
                          QString::fromLatin1(button.symbol), white);
        x += 22 + 10;
    }
}

} // namespace vx

#include "controls/PanelLook.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"

#include <QPainter>
#include <QWidget>

namespace vx::PanelLook {

void paintRowCard(QPainter& p, const QWidget* widget, const QRectF& rect, bool active, bool hovered) {
    const QColor fill = (active || hovered ? Palette::hoverFill() : Palette::cardFill()).in(widget);
    if (!active) {
        paintCard(p, rect, kRowRadius, fill, Palette::hairline().in(widget), 1.0);
        return;
    }
    paintCard(p, rect, kRowRadius, fill, Qt::transparent, 0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    constexpr double w = 1.5;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(Palette::brandGradient(rect, widget->layoutDirection())), w));
    p.drawPath(roundedRect(rect.adjusted(w / 2, w / 2, -w / 2, -w / 2), kRowRadius - w / 2));
    p.restore();
}

QFont badgeFont() {
    QFont f = uiFont(9, QFont::Black);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return f;
}

QSizeF badgeSize(const QString& text) {
    const QFontMetricsF fm(badgeFont());
    return {std::ceil(fm.horizontalAdvance(text) + 14), std::ceil(fm.height() + 6)};
}

void paintBadge(QPainter& p, const QRectF& rect, const QString& text) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::brandGradient(rect));
    p.drawPath(capsule(rect));
    p.setFont(badgeFont());
    p.setPen(Palette::onBrand());
    p.drawText(rect, Qt::AlignCenter, text);
    p.restore();
}

void paintSymbolTile(QPainter& p, const QWidget* widget, const QRectF& tile, const QString& symbol,
                     double points, bool active) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (active)
        p.setBrush(Palette::brandGradient(tile, widget->layoutDirection()));
    else
        p.setBrush(Palette::primaryInk().in(widget, 0.10));
    p.drawPath(roundedRect(tile, kTileRadius));
    const double side = SymbolIcon::side(points);
    const QRectF glyph(tile.center().x() - side / 2, tile.center().y() - side / 2, side, side);
    SymbolIcon::paint(p, glyph, symbol, active ? Palette::onBrand() : Palette::primaryInk().in(widget, 0.8));
    p.restore();
}

void paintLine(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
               Qt::Alignment alignment) {
    p.save();
    p.setFont(font);
    p.setPen(color);
    const QFontMetricsF fm(font);
    // Plain text: drawn as given, never read as markup or mnemonics.
    p.drawText(rect, int(alignment) | Qt::TextSingleLine, fm.elidedText(text, Qt::ElideRight, rect.width()));
    p.restore();
}

} // namespace vx::PanelLook

#pragma once
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;
class QWidget;

namespace vx {

// The look shared by the selectable rows of the panel (sources, follow focus): a card that lights
// up under the pointer and wears the brand stroke while active, an icon tile and the heavy
// capital badge ("ON STAGE", "FOLLOWING").
namespace PanelLook {

constexpr double kRowRadius = 10;
constexpr double kRowPadX = 10, kRowPadY = 8;
constexpr double kTile = 26, kTileRadius = 7;

// `hoverFill` while active or hovered, else `cardFill`; stroked with the brand gradient at 1.5
// while active, else `hairline` at 1.
void paintRowCard(QPainter& p, const QWidget* widget, const QRectF& rect, bool active, bool hovered);

QFont badgeFont();
QSizeF badgeSize(const QString& text);
void paintBadge(QPainter& p, const QRectF& rect, const QString& text);

// A symbol on a 26-point rounded tile: ink at 80 % on ink at 10 %, or `onBrand` on the brand
// gradient while active.
void paintSymbolTile(QPainter& p, const QWidget* widget, const QRectF& tile, const QString& symbol,
                     double points, bool active);

// Draws plain text on one line, cut with an ellipsis when it does not fit.
void paintLine(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

} // namespace PanelLook

} // namespace vx

#pragma once
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

namespace vx {

// Symbols named like the views name them ("chevron.right", "movieclapper.fill"), drawn from the
// program's icon set (compiled-in resources: :/icons/symbols.json maps a name to its SVG). An
// unknown name draws nothing and logs a warning once, so a missing icon is noticed, not hidden.
class SymbolIcon {
public:
    // Every name of the table, sorted.
    static QStringList names();
    // The resource path of a symbol's SVG; none for an unknown name.
    static std::optional<QString> file(const QString& symbol);

    // The side of the square a symbol takes when drawn at a font size in points.
    static double side(double points) { return points * 1.2; }

    // The symbol in `color` filling a square of `side` device-independent pixels; a null
    // pixmap for an unknown name.
    static QPixmap pixmap(const QString& symbol, double side, const QColor& color,
                          qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString& symbol, const QColor& color);
    // Draws the symbol in `color`, centred in `rect` at the largest square that fits.
    static void paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color);
};

} // namespace vx

#pragma once
#include <QFont>

namespace vx {

// Families of the interface font: Inter, with DejaVu Sans for glyphs Inter lacks.
const QStringList& interfaceFontFamilies();

// The interface font at a size given in points of the layout. Layout points are Qt's
// device-independent pixels, so the size is converted with the screen's logical DPI.
QFont uiFont(double points, QFont::Weight weight = QFont::Normal);

} // namespace vx

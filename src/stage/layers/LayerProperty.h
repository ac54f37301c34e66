#pragma once
#include "stage/layers/LayerValue.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace vx {

// The animatable properties of layers, named by the key paths animations use.
enum class LayerProperty : std::uint8_t {
    opacity,           // "opacity", double
    transform,         // "transform", QMatrix4x4 about the anchor point
    sublayerTransform, // "sublayerTransform", QMatrix4x4 about the anchor point
    position,          // "position", QPointF of the anchor point in the parent
    bounds,            // "bounds", QRectF
    zPosition,         // "zPosition", double
    backgroundColor,   // "backgroundColor", QColor
    cornerRadius,      // "cornerRadius", double
    borderWidth,       // "borderWidth", double
    borderColor,       // "borderColor", QColor
    shadowColor,       // "shadowColor", QColor
    shadowOpacity,     // "shadowOpacity", double
    shadowRadius,      // "shadowRadius", double
    shadowOffset,      // "shadowOffset", QPointF (y up)
    blurRadius,        // "filters.blur.inputRadius", double
    path,              // "path", QPainterPath (shape layers)
    fillColor,         // "fillColor", QColor
    strokeColor,       // "strokeColor", QColor
    lineWidth,         // "lineWidth", double
    strokeEnd,         // "strokeEnd", double in [0, 1]
    foregroundColor,   // "foregroundColor", QColor (text layers)
};
constexpr std::size_t kLayerPropertyCount = std::size_t(LayerProperty::foregroundColor) + 1;

// A part of a transform that an animation may move on its own: "transform.scale" (uniform x and y)
// and "transform.translation.x"/".y"; the animated part is applied after the model transform.
enum class TransformPart : std::uint8_t { whole, scale, translationX, translationY };

struct KeyPath {
    LayerProperty property;
    TransformPart part = TransformPart::whole;
};

// The property a key path names; none for an unknown key path.
std::optional<KeyPath> parseKeyPath(const QString& keyPath);
QString keyPathName(LayerProperty p);

// Whether a property moves the layer as a whole (drawn from a cached picture) rather than
// changing what the layer itself draws.
bool isPlacementProperty(LayerProperty p);

} // namespace vx

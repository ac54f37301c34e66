#include "stage/layers/LayerProperty.h"

namespace vx {

namespace {
constexpr std::array<const char*, kLayerPropertyCount> kNames{
    "opacity",        "transform",       "sublayerTransform", "position",     "bounds",
    "zPosition",      "backgroundColor", "cornerRadius",      "borderWidth",  "borderColor",
    "shadowColor",    "shadowOpacity",   "shadowRadius",      "shadowOffset", "filters.blur.inputRadius",
    "path",           "fillColor",       "strokeColor",       "lineWidth",    "strokeEnd",
    "foregroundColor"};
}

QString keyPathName(LayerProperty p) {
    return QString::fromLatin1(kNames[std::size_t(p)]);
}

std::optional<KeyPath> parseKeyPath(const QString& keyPath) {
    if (keyPath == QLatin1String("transform.scale"))
        return KeyPath{LayerProperty::transform, TransformPart::scale};
    if (keyPath == QLatin1String("transform.translation.x"))
        return KeyPath{LayerProperty::transform, TransformPart::translationX};
    if (keyPath == QLatin1String("transform.translation.y"))
        return KeyPath{LayerProperty::transform, TransformPart::translationY};
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (keyPath == QLatin1String(kNames[i])) return KeyPath{LayerProperty(i)};
    return std::nullopt;
}

bool isPlacementProperty(LayerProperty p) {
    switch (p) {
    case LayerProperty::opacity:
    case LayerProperty::transform:
    case LayerProperty::position:
    case LayerProperty::zPosition:
    case LayerProperty::shadowColor:
    case LayerProperty::shadowOpacity:
    case LayerProperty::shadowRadius:
    case LayerProperty::shadowOffset:
    case LayerProperty::blurRadius:
        return true;
    default:
        return false;
    }
}

} // namespace vx

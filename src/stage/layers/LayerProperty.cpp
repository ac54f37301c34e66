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

QString keyPathName(KeyPath path) {
    switch (path.part) {
    case TransformPart::scale:
        return QStringLiteral("transform.scale");
    case TransformPart::translationX:
        return QStringLiteral("transform.translation.x");
    case TransformPart::translationY:
        return QStringLiteral("transform.translation.y");
    case TransformPart::whole:
        break;
    }
    return QString::fromLatin1(kNames[std::size_t(path.property)]);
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

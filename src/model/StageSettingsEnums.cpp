#include "model/StageSettingsEnums.h"

namespace vx {

using T = StageSettingsTypes;

QString transitionTitle(T::Transition t) {
    QString s = rawValue(t);
    s[0] = s[0].toUpper();
    return s;
}

bool usesDirection(T::Transition t) {
    return t == T::Transition::slide || t == T::Transition::flip || t == T::Transition::cube;
}

bool isTop(T::NameTagSpot s) {
    return s == T::NameTagSpot::topLeft || s == T::NameTagSpot::top || s == T::NameTagSpot::topRight;
}

QColor haloColor(T::HaloColor c) {
    switch (c) {
    case T::HaloColor::white:
        return QColor(Qt::white);
    case T::HaloColor::amber:
        return QColor::fromRgbF(1.0f, 0.74f, 0.2f);
    case T::HaloColor::pink:
        return QColor::fromRgbF(1.0f, 0.3f, 0.55f);
    case T::HaloColor::cyan:
        return QColor::fromRgbF(0.25f, 0.85f, 1.0f);
    case T::HaloColor::lime:
        return QColor::fromRgbF(0.6f, 0.95f, 0.3f);
    }
    return QColor(Qt::white);
}

} // namespace vx

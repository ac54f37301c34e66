#include "platform/sim/SimColorScheme.h"

namespace vx {

void SimColorScheme::setAppearance(Appearance a) {
    if (a == appearance_) return;
    appearance_ = a;
    Q_EMIT changed();
}

} // namespace vx

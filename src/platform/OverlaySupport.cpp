#include "platform/OverlaySupport.h"

namespace vx {

OverlaySupport& OverlaySupport::instance() {
    static OverlaySupport support;
    return support;
}

} // namespace vx

#pragma once
#include "platform/WindowSharing.h"

#include <map>

namespace vx {

// Records what was asked for each window.
class SimWindowSharing final : public WindowSharing {
public:
    void keepPixels(WId window) override { kept[window] = true; }
    void keepAspect(WId window, QSizeF aspect) override { aspects[window] = aspect; }
    std::map<WId, bool> kept;
    std::map<WId, QSizeF> aspects;
};

} // namespace vx

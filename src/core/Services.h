#pragma once
#include "platform/Platform.h"
#include "stage/overlays/PresenterOverlays.h"

#include <QImage>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

class HotkeyCenter;
class Telemetry;
class Theme;

// The program's own process-wide objects, beside the platform's services. The composition root
// (the shell) makes one of each and hands the bundle to the model and the views; tests make their
// own. Nothing reaches these through a global.
struct Services {
    // The usage reporter; counts features while the presenter allows it.
    std::shared_ptr<Telemetry> telemetry;
    // System-wide hot keys by id.
    std::shared_ptr<HotkeyCenter> hotkeys;
    // The appearance, clock and Reduce Motion the controls of every window use.
    std::shared_ptr<Theme> theme;
    // Measures a captured window's outline from its pixels.
    std::function<std::optional<WindowShape>(const QImage& frame)> measureWindowShape;

    // The program's set over a platform: telemetry that keeps its counts in the standard defaults,
    // a hot-key centre on the platform's hot keys, a theme that follows the desktop, the outline
    // measurement of this version.
    static Services make(const Platform& platform);
};

} // namespace vx

#pragma once
#include "base/Lifetime.h"
#include "stage/layers/TextLayer.h"
#include "stage/overlays/PresenterOverlays.h"

#include <QRectF>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace vx {

class Clock;
struct OverlaySupport;
struct Platform;

// "Kept off stage" over a window that cannot go on stage, on the presenter's own screen only:
// one reused click-through window stacked right above the marked window, so whatever covers that
// window covers the badge too. It fades in, stays 2.2 s and fades out; without a compositing
// manager it is drawn opaque and simply shows and goes. Like every window of this program it is
// left out of our own display captures.
class PrivateBadge {
public:
    static constexpr double kFadeIn = 0.2;
    static constexpr double kShown = 2.2; // from the show to the start of the fade-out
    static constexpr double kFadeOut = 0.4;
    static constexpr double kPadding = 16; // room for the shadow on every side

    explicit PrivateBadge(const Platform& platform);
    ~PrivateBadge();
    PrivateBadge(const PrivateBadge&) = delete;
    PrivateBadge& operator=(const PrivateBadge&) = delete;

    OverlayWindow window;
    // Generation: every show increases it; a pending step of an older badge then does nothing.
    int number = 0;
    struct Shown {
        QRectF rect; // the marked window's frame
        std::uint32_t windowID = 0;
        QString text;
    };
    std::optional<Shown> lastShown;
    bool visible = false;

    // Shows a new badge over the window (frame in points, origin at the top left of the first
    // display), replacing one still showing. `text` is the detail line.
    void show(const QRectF& rect, std::uint32_t windowID, const QString& text);
    // Takes the badge away at once.
    void orderOut();

    // Where a badge of `size` goes over a window frame: 52 points below its top edge, in the
    // middle of a shorter window, flush with the top of one no taller than the badge.
    static QRectF placement(const QRectF& windowFrame, const QSizeF& size);
    // The badge's size for a detail line (padding included).
    QSizeF layout(const QString& detail);

private:
    void fadeOut(int generation);
    bool translucent() const;

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<const OverlaySupport> support_;
    Lifetime lifetime_;
    const Layer::Ptr capsule_;
    const Layer::Ptr lock_;
    const TextLayer::Ptr title_;
    const TextLayer::Ptr detail_;
};

} // namespace vx

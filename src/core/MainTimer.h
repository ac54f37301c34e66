#pragma once
#include "core/StageHost.h"
#include "base/Lifetime.h"
#include "base/Async.h"
#include "base/Coordinates.h"
#include "model/StageSource.h"
#include "platform/Platform.h"
#include "stage/overlays/PresenterOverlays.h"

#include <QImage>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vx {

class CaptureEngine;
class StageSettings;
class StageView;

// The main timer and what it follows: the frame of the shared window or display on screen, its
// outline, its companion windows and the glow around it. Each firing runs one tick as its own
// main-thread task. Main thread only.
class MainTimer {
public:
    // What the timer needs of the model.
    class Host : public virtual StageHost {
    public:
        virtual const QList<StageSource>& sources() const = 0;
        // The privacy guard watches: the list is not empty and the guard not paused.
        virtual bool guardWatching() const = 0;
        // Frozen by the presenter, held by the guard or veiled: the frames show no live window.
        virtual bool pictureHeld() const = 0;
        // The steps of a tick that other parts own, in the order the tick runs them.
        virtual void startSourceReload() = 0;
        virtual void checkFollow() = 0;
        virtual void checkSites() = 0;
        virtual void checkGuard() = 0;
        virtual bool overlaysNeedExactFrame() const = 0;
        virtual void trackPointer() = 0;
        virtual void updateOverlays() = 0;
        virtual void hideOverlays() = 0;
        // The shared window closed.
        virtual void sourceClosed() = 0;
        // The shared window changed size: its capture is now `pixels` large.
        virtual void sourceResized(QSizeF pixels) = 0;
        // The interval changed; pointer effects drop what they no longer need.
        virtual void intervalChanged() = 0;
        // The capture's owner points it at the window with or without its companions, and ends
        // the view's hold once that start's picture shows; throws CaptureError.
        virtual QCoro::Task<> retargetCapture(ContentFilter filter, QSizeF size, std::optional<QRectF> crop) = 0;

    protected:
        ~Host() = default;
    };
    using MeasureShape = std::function<std::optional<WindowShape>(const QImage& frame)>;

    MainTimer(Host& host, const Platform& platform, const StageSettings& settings, CaptureEngine& engine,
              MeasureShape measureShape);
    ~MainTimer();

    // --- the timer
    double interval() const;
    // Replaces the timer when the interval changed by 0.001 s or more.
    void update();
    // One tick.
    void fire();
    const Timer* timer() const { return timer_.get(); }
    // Firings with something on stage so far.
    int ticks() const { return tick_; }
    // The source list was reloaded just now; the next reload of a tick waits 5 s from here.
    void sourcesReloaded();

    // --- the shared window
    // A new source went on stage, captured at `scale` pixels per point.
    void sourceChanged(double scale);
    // The shared window is gone; it is taken off stage once, however often this is told.
    void sourceWindowGone(std::uint32_t window);
    // Nothing is on stage any more.
    void clear();
    // Companion windows shown with the shared window; a new capture starts without them.
    void resetCompanions();
    // The companion check found these windows over the shared one.
    void setCompanions(std::vector<std::uint32_t> windows);
    bool isCompanion(std::uint32_t window) const;
    const std::optional<ScreenRect>& sourceRect() const { return sourceRect_; }
    bool sourceOnScreen() const { return sourceOnScreen_; }
    const std::optional<WindowShape>& sourceShape() const { return sourceShape_; }
    const std::vector<std::uint32_t>& companions() const { return companions_; }
    // The display whose capture shows the companions; none while the window is captured alone.
    const std::optional<ScreenRect>& companionScreen() const { return companionScreen_; }

    GlowOverlay& glow() { return glow_; }
    void hideGlow();

private:
    void trackSourceWindow(const StageSource& source);
    void updateGlow();
    void checkWindowShape(const ScreenRect& rect);
    bool pointerEffectsOn() const;
    // Companion windows: looks for them over the shared window at most ten times a second.
    void checkCompanions(std::uint32_t windowID);
    // Starts a companion run once the previous one has ended.
    void restartCompanions();
    QCoro::Task<> showCompanions();
    // After a companion capture failed to start: drops the brief hold and logs why.
    void companionFailed(const QString& failure);

    Host& host_;
    Platform platform_;
    const StageSettings& settings_;
    CaptureEngine& engine_;
    MeasureShape measureShape_;
    GlowOverlay glow_;
    std::unique_ptr<Timer> timer_;
    int tick_ = 0;
    double lastReload_ = -1e9;
    std::optional<ScreenRect> sourceRect_;
    double sourceScale_ = 2.0;
    bool sourceOnScreen_ = true;
    std::optional<WindowShape> sourceShape_;
    // When the shared window last moved or changed size, or a new source went on stage.
    double sourceMoved_ = -1e9;
    static constexpr double kMovingSeconds = 1.0;
    std::optional<std::uint32_t> closedWindow_; // the shared window found gone, told once
    double shapeChecked_ = -1e9;
    std::vector<std::uint32_t> companions_;
    std::optional<ScreenRect> companionScreen_;
    int companionSwitch_ = 0;
    double lastCompanionCheck_ = -1e9;
    // Companion runs never overlap: each waits for the one before.
    std::shared_ptr<AsyncMutex> companionRuns_ = std::make_shared<AsyncMutex>();
    Lifetime lifetime_; // last: ends first
};

} // namespace vx

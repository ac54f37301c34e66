#pragma once
#include "core/StageHost.h"
#include "base/Lifetime.h"
#include "base/Coordinates.h"
#include "model/StageSource.h"
#include "platform/Platform.h"
#include "stage/overlays/PresenterOverlays.h"

#include <QObject>
#include <memory>
#include <optional>

namespace vx {

class CaptureEngine;
class InkCanvas;
class KeyWatcher;
class ShortcutStore;
class StageSettings;
class StageView;

// What follows the pointer and the keyboard: the captured cursor, the spotlight on stage and on
// the presenter's screen, the zoom lens's focus, click rings, drawing with its on-screen copy, and
// the keycaps. Main thread only.
class PointerEffects {
public:
    // What the pointer effects need of the model.
    class Host : public virtual StageHost {
    public:
        // The shared window's frame on screen, and whether it is on a screen at all.
        virtual const std::optional<ScreenRect>& sourceRect() const = 0;
        virtual bool sourceOnScreen() const = 0;
        virtual bool isCompanion(std::uint32_t window) const = 0;
        // Veiled, or a private tab showing: the cursor stays out of the picture.
        virtual bool privacyVeiled() const = 0;
        virtual void setKeysAllowed(bool allowed) = 0;

    protected:
        ~Host() = default;
    };

    PointerEffects(Host& host, const Platform& platform, StageSettings& settings,
                   const ShortcutStore& shortcuts, CaptureEngine& engine, KeyWatcher& keys);
    ~PointerEffects();

    // --- the pointer
    // The captured cursor, the on-screen spotlight and the stage's pointer effects and drawing,
    // from one read of the pointer.
    void trackPointer();
    bool pointerEffectsOn() const;
    // The pointer monitors, once for the life of the process.
    void installEventMonitors();
    void mouseClicked();
    void mouseMoved();
    // The stage forgets the pointer (no pointer effect on).
    void dropStagePointer();
    // Nothing on stage: the stage forgets the pointer, the drawings go, the overlays hide.
    void clear();

    // --- drawing and the presenter-only overlays
    // The stage view's drawing canvas, made on first use; needs the stage view.
    InkCanvas& stageInk();
    // Clears the stage's drawings, when there is a stage to draw on.
    void clearDrawing();
    // Shows the on-screen drawings over what is on stage, or hides them.
    void updateOverlays();
    void hideOverlays();
    // Drawings or the on-screen spotlight must stay exactly on the shared window.
    bool overlaysNeedExactFrame();
    // Tool, colour, fading, tidying and the on-screen copy from the settings.
    void applyDrawing();
    InkOverlay& inkOverlay() { return inkOverlay_; }
    SpotlightOverlay& spotlightOverlay() { return spotlightOverlay_; }

    // --- keycaps
    // The key watcher's reports; the program's own shortcuts never show.
    void showPressedKeys(int keyCode, int modifiers);
    // Starts or stops the key watcher as the settings ask; tried again at every apply until it
    // starts.
    void applyKeycaps();
    // The session refused the key watcher a moment after it started.
    void keysRefused();

private:
    bool isSourceFocused(std::uint32_t windowID);
    // `pointer`: where the pointer is on screen.
    void placeSpotlightOverlay(std::optional<ScreenPoint> pointer);
    std::optional<std::uint32_t> currentWindowID() const;

    Host& host_;
    Platform platform_;
    StageSettings& settings_;
    const ShortcutStore& shortcuts_;
    CaptureEngine& engine_;
    KeyWatcher& keys_;
    InkOverlay inkOverlay_;
    SpotlightOverlay spotlightOverlay_;
    std::shared_ptr<InkCanvas> stageInk_;
    StageView* stageInkView_ = nullptr;
    std::unique_ptr<QObject> localMonitor_;
    // The front window's answer, kept for 0.1 s.
    struct FocusCheck {
        std::uint32_t window = 0;
        bool focused = false;
        double at = 0;
    };
    std::optional<FocusCheck> focusCheck_;
    // The last keycaps shown, how many times in a row, and when (clock seconds).
    struct LastKeys {
        QString text;
        int count = 0;
        double at = 0;
    };
    std::optional<LastKeys> lastKeys_;
    Lifetime lifetime_; // last: ends first
};

} // namespace vx

#pragma once
#include "base/Coordinates.h"
#include "model/StageSettingsEnums.h"
#include "stage/elements/Backdrop.h"
#include "stage/elements/CameraBubble.h"
#include "stage/elements/Captions.h"
#include "stage/elements/ClickRings.h"
#include "stage/elements/IdleScreen.h"
#include "stage/elements/Keycaps.h"
#include "stage/elements/NameTag.h"
#include "stage/elements/Spotlight.h"
#include "stage/elements/StagePresenterCard.h"
#include "stage/elements/StageState.h"
#include "stage/elements/Transitions.h"
#include "stage/elements/Veil.h"
#include "stage/elements/ZoomLens.h"
#include "stage/layers/Compositor.h"
#include "stage/layers/Layer.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

class Clock;
class ReduceMotion;
class SerialQueue;

// The picture the audience sees: the live picture and, around and over it, the stage's elements,
// each a class that owns its layers, state, layout and animations. Points, origin at the bottom
// left, y up. The stage model hands the view the settings it shows as one value and calls its
// operations; the view hands each element its slice and coordinates what one element needs of
// another. All of it runs on the main thread.
class StageView : public QObject {
    Q_OBJECT
public:
    using Transition = StageSettingsTypes::Transition;
    using Motion = StageSettingsTypes::Motion;
    using Direction = StageSettingsTypes::Direction;
    using NameTagSpot = StageSettingsTypes::NameTagSpot;
    using NameTagSize = StageSettingsTypes::NameTagSize;
    using Corner = StageSettingsTypes::Corner;
    using CameraShape = StageSettingsTypes::CameraShape;
    using CameraBackground = StageSettingsTypes::CameraBackground;
    using PresenterSpot = StageSettingsTypes::PresenterSpot;
    using Presenter = StagePresenter;

    // Everything the stage settings decide about the view, one slice per element. `apply` takes
    // it whole and changes only what differs from what the view shows.
    struct Settings : SpotlightLook,
                      ClickRingLook,
                      ZoomLook,
                      CameraLook,
                      CaptionLook,
                      IdleLook,
                      PresenterLook,
                      BackdropLook,
                      TransitionLook,
                      NameTagLook {
        bool fill = false; // the picture fills the stage instead of fitting into it
        bool operator==(const Settings&) const = default;
    };

    StageView(Layer::Ptr captureLayer, std::shared_ptr<Clock> clock,
              std::shared_ptr<ReduceMotion> reduceMotion, QObject* parent = nullptr);
    ~StageView() override;

    // --- the settings shown
    const Settings& settings() const { return shown_; }
    void apply(const Settings& settings);

    // --- the layers that are the view's own
    const Layer::Ptr& root() const { return root_; }
    // The live picture, as the capture engine fills it.
    const Layer::Ptr& captureLayer() const { return capture_; }
    // Holds the picture and everything that zooms with it.
    const Layer::Ptr& pictureHost() const { return pictureHost_; }
    // Holds the drawing canvas's strokes.
    const Layer::Ptr& drawHost() const { return drawHost_; }

    // --- the elements, bottom to top
    const IdleScreen& idleScreen() const { return idle_; }
    const Backdrop& backdrop() const { return backdrop_; }
    const Transitions& transitions() const { return transitions_; }
    const Spotlight& spotlight() const { return spotlight_; }
    const ClickRings& clickRings() const { return rings_; }
    const StagePresenterCard& presenterCard() const { return card_; }
    const Veil& veil() const { return veil_; }
    const NameTag& nameTag() const { return nameTag_; }
    const CameraBubble& camera() const { return camera_; }
    const Captions& captions() const { return captions_; }
    const Keycaps& keycaps() const { return keycaps_; }

    // --- what the view reports
    std::function<void(QPointF)> onCameraMoved;
    std::function<void(double)> onCameraResized;
    std::function<void(double)> onCameraZoomed;
    std::function<void()> onPictureChange;
    // The drawing canvas re-renders its strokes through this after every layout.
    std::function<void()> onInkRelayout;
    // The idle screen's background video is decoded elsewhere: its file changes through
    // onIdleVideoChange, it plays while onIdleVideoPlaying says so, and its poster and frames come
    // back through setIdleVideoPoster and setIdleVideoFrame.
    std::function<void(const std::optional<QUrl>&)> onIdleVideoChange;
    std::function<void(bool)> onIdleVideoPlaying;

    // --- state the stage model sets through operations
    bool hasPicture() const { return stage_.hasPicture; }
    void setHasPicture(bool value);
    // Where the pointer is on the picture; redraws the spotlight and the zoom when it moved.
    const std::optional<PicturePoint>& pointer() const { return stage_.pointer; }
    void setPointer(std::optional<PicturePoint> pointer);
    // Width over height of what is captured; lays the view out again when it changed.
    double sourceAspect() const { return stage_.sourceAspect; }
    void setSourceAspect(double aspect);
    // The view is shown in a window with `backingScale` pixels per point.
    void showInWindow(double backingScale);
    // The transition of the next switch only, instead of the chosen one.
    const std::optional<Transition>& pendingTransition() const { return transitions_.once(); }
    void setTransitionOnce(std::optional<Transition> transition) { transitions_.setOnce(transition); }
    // Title and subtitle over the blurred picture, or none to lift the veil.
    void setVeil(std::optional<VeilText> veil);
    void setCameraPreview(Layer::Ptr layer);
    const Layer::Ptr& cameraPreview() const { return camera_.cameraPreview(); }
    // The camera picture's width over height.
    double cameraVideoAspect() const { return camera_.cameraVideoAspect(); }
    void setCameraVideoAspect(double aspect) { camera_.setCameraVideoAspect(aspect); }
    // The point of the camera picture kept in the middle of the bubble (fractions, y from the top).
    QPointF cameraFocus() const { return camera_.cameraFocus(); }
    void setCameraFocus(QPointF focus, bool animated) { camera_.setCameraFocus(focus, animated); }
    void placeCameraVideo(bool animated) { camera_.placeCameraVideo(animated); }
    // The live caption's text; empty hides it.
    const QString& liveCaption() const { return captions_.liveCaption(); }
    void setLiveCaption(const QString& text);
    // The countdown's end, none for no countdown; the idle screen is laid out again.
    const std::optional<QDateTime>& countdownEnd() const { return idle_.countdownEnd(); }
    void setCountdownEnd(std::optional<QDateTime> end);
    // The countdown's tick, just after each whole second while it counts.
    void countdownTimerFired();
    void setIdleVideoPoster(const QImage& poster);
    void setIdleVideoFrame(const QImage& frame) { idle_.setVideoFrame(frame); }

    // --- size, layout and the picture
    QRectF bounds() const { return stage_.bounds(); }
    // Resizes the view (points) and lays it out again.
    void setSize(QSizeF size);
    void layout();
    QRectF pictureRect() const { return stage_.pictureRect(); }
    // A position on the picture as a view point.
    LayerPoint viewPoint(PicturePoint fraction) const { return stage_.viewPoint(fraction); }
    Compositor& compositor() { return compositor_; }
    // The stage picture now (composed when something changed).
    QImage picture() { return compositor_.frame(); }

    // --- zoom lens, spotlight and click rings
    void updateZoom(bool animated, double duration) { lens_.update(animated, duration); }
    void updateSpotlight(bool animated) { spotlight_.update(animated); }
    void rippleAtPointer() { rings_.rippleAtPointer(); }

    // --- the hold and the transitions
    void holdPicture(bool brief);
    void releaseHold() { transitions_.release(); }
    // Ends any hold at once (a failed switch).
    void dropHold() { transitions_.drop(); }

    // --- name tag, keycaps and captions
    void showNameTag(const QImage& icon, const QString& text);
    void setNameTagNow(const QImage& icon, const QString& text) { nameTag_.showNow(icon, text); }
    // Drops a name tag still on its way and fades one that shows.
    void hideNameTag() { nameTag_.hide(); }
    void showKeys(const QString& text) { keycaps_.show(text); }
    // Drops pending keycaps and fades the strip that shows.
    void hideKeycaps() { keycaps_.hide(); }
    // Lays out the caption boxes and the keycap strip above them.
    void layoutCaptions();

    // --- the presenter's pointer on the bubble (view points). Each says whether the bubble took
    // the event; the window handles the others as usual.
    bool mouseDown(LayerPoint at) { return camera_.press(at); }
    bool mouseDragged(LayerPoint at);
    void mouseUp() { camera_.release(); }
    // `deltaY` in points, upwards positive; `option` zooms the picture instead of sizing the bubble.
    bool scrollWheel(LayerPoint at, double deltaY, bool option);
    bool magnify(LayerPoint at, double magnification);

    // --- letterbox backdrop
    // The blur done at once on the calling thread (the render mode).
    void blurBackdropNow() { backdrop_.blurNow(); }
    // Where the blur runs; a process-wide worker unless a test hands in its own.
    void setBackdropQueue(std::shared_ptr<SerialQueue> queue) { backdrop_.setQueue(std::move(queue)); }

private:
    void layoutLayers();
    void layoutIdleScreen();
    void setFill(bool value);
    // What the name tag steps off, in the order it tries them.
    std::vector<QRectF> nameTagObstacles() const;
    // Asks the model for a new size or zoom of the bubble.
    void report(const CameraBubble::Request& request);

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<ReduceMotion> reduceMotion_;
    StageState stage_;
    Settings shown_;
    const Layer::Ptr root_ = Layer::make();
    const Layer::Ptr capture_;
    const Layer::Ptr pictureHost_ = Layer::make();
    const Layer::Ptr drawHost_ = Layer::make();
    ZoomLens lens_;
    IdleScreen idle_;
    Backdrop backdrop_;
    Transitions transitions_;
    Spotlight spotlight_;
    ClickRings rings_;
    StagePresenterCard card_;
    Veil veil_;
    NameTag nameTag_;
    CameraBubble camera_;
    Captions captions_;
    Keycaps keycaps_;
    Compositor compositor_;
};

} // namespace vx

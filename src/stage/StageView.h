#pragma once
#include "base/Coordinates.h"
#include "model/StageSettingsEnums.h"
#include "stage/layers/Compositor.h"
#include "stage/layers/Layer.h"
#include "stage/layers/ShapeLayer.h"
#include "stage/layers/TextLayer.h"
#include "stage/layers/TimingCurve.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

class Clock;
class ReduceMotion;
class SerialQueue;
class Timer;

// The curve of a motion setting.
TimingCurve motionCurve(StageSettingsTypes::Motion motion);

// The picture the audience sees: a fixed tree of layers drawn by one compositor. Points, origin
// at the bottom left, y up. The stage model hands it the settings it shows as one value and calls
// its operations; all of it runs on the main thread. Delayed steps hold the view weakly and carry
// the number of the hold, tag or keycap strip they belong to.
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

    // What the presenter card shows.
    struct Presenter {
        QString name;
        QString detail;
        QImage photo;
        QImage logo;
        bool operator==(const Presenter&) const = default;
    };

    // Everything the stage settings decide about the view. `apply` takes it whole and changes
    // only what differs from what the view shows.
    struct Settings {
        // spotlight and click rings
        bool spotlightOn = false;
        double spotlightRadius = 0.16;
        double dimStrength = 0.4;
        bool haloOn = false;
        QColor haloColor = Qt::white;
        // zoom lens
        bool zoomOn = false;
        double zoomLevel = 2;
        // camera bubble
        Corner cameraCorner = Corner::bottomRight;
        QPointF cameraCustom{0.5, 0.5}; // fractions of the stage, y from the top
        CameraShape cameraShape = CameraShape::circle;
        double cameraSize = 0.28;
        double cameraZoom = 1;
        bool cameraMirrored = true;
        bool cameraBorder = true;
        bool cameraShadow = true;
        CameraBackground cameraBackground = CameraBackground::off;
        bool cameraSolo = false;
        // the line of text
        QString caption;
        bool captionOn = false;
        // idle screen
        QString idleTitle;
        QString idleSubtitle;
        QImage idleImage;
        bool idleLogoHidden = false;
        QImage idleBackground;
        std::optional<QUrl> idleBackgroundVideo;
        double idleBackgroundShade = 0.38;
        std::optional<Presenter> presenter;
        PresenterSpot presenterSpot = PresenterSpot::bottomLeft;
        QString countdownTitle = QStringLiteral("Starting soon");
        // backdrop, fill and transitions
        QColor backdrop = Qt::black;
        bool blurredBackdrop = false;
        bool fill = false;
        Transition transition = Transition::fade;
        double transitionTime = 0.6;
        Motion transitionMotion = Motion::smooth;
        Direction transitionDirection = Direction::left;
        double transitionBlur = 0.5;
        // name tag
        NameTagSpot nameTagSpot = NameTagSpot::lower;
        NameTagSize nameTagSize = NameTagSize::medium;

        bool operator==(const Settings&) const = default;
    };

    StageView(Layer::Ptr captureLayer, std::shared_ptr<Clock> clock,
              std::shared_ptr<ReduceMotion> reduceMotion, QObject* parent = nullptr);
    ~StageView() override;

    // --- the layer tree (made once, never replaced)
    const Layer::Ptr root;
    const Layer::Ptr captureLayer;
    const Layer::Ptr pictureHost;
    const Layer::Ptr heldLayer;
    const Layer::Ptr heldBlur;
    const Layer::Ptr heldPicture;
    const Layer::Ptr blurLayer;
    const Layer::Ptr dimHost;
    const ShapeLayer::Ptr dimOutside;
    const Layer::Ptr beamLayer;
    const Layer::Ptr rippleHost;
    const Layer::Ptr drawHost;
    const Layer::Ptr cameraShadowLayer;
    const Layer::Ptr cameraClip;
    const Layer::Ptr idleBackgroundLayer;
    const Layer::Ptr idleVideoLayer;
    const Layer::Ptr idleScrim;
    const Layer::Ptr idleImageLayer;
    const TextLayer::Ptr idleTitleLayer;
    const TextLayer::Ptr idleSubtitleLayer;
    const TextLayer::Ptr countdownLayer;
    const Layer::Ptr presenterCard;
    const Layer::Ptr presenterPhoto;
    const Layer::Ptr presenterInitials;
    const TextLayer::Ptr presenterInitialsLabel;
    const TextLayer::Ptr presenterName;
    const TextLayer::Ptr presenterDetail;
    const Layer::Ptr presenterLogo;
    const Layer::Ptr captionBox;
    const TextLayer::Ptr captionLabel;
    const ShapeLayer::Ptr irisRing;
    const Layer::Ptr keysBox;
    const TextLayer::Ptr keysLabel;
    const Layer::Ptr liveBox;
    const TextLayer::Ptr liveLabel;
    const Layer::Ptr veilLayer;
    const Layer::Ptr veilCard;
    const TextLayer::Ptr veilTitleLayer;
    const TextLayer::Ptr veilSubtitleLayer;
    const Layer::Ptr nameBox;
    const Layer::Ptr nameIcon;
    const TextLayer::Ptr nameLabel;

    // --- the settings shown
    Settings settings() const;
    void apply(const Settings& settings);

    // --- what the view reports
    std::function<void(QPointF)> onCameraMoved;
    std::function<void(double)> onCameraResized;
    std::function<void(double)> onCameraZoomed;
    std::function<void()> onPictureChange;
    // The drawing canvas re-renders its strokes through this after every layout.
    std::function<void()> onInkRelayout;

    // --- the view's own working state
    std::int64_t holdNumber = 0;
    bool fading = false;
    bool briefHold = false;
    std::optional<QSizeF> dragOffset;
    QString nameText;
    std::int64_t nameNumber = 0;
    double beamRadius = 0;
    std::optional<QPointF> zoomFocus;
    double keysBottom = 0;
    QString keysText;
    std::int64_t keysNumber = 0;
    // Whether the view is shown in a window, and that window's pixels per point (2 without one).
    bool inWindow = false;
    double backingScale = 2;

    // --- state the stage model sets through operations
    // Where the pointer is on the picture; redraws the spotlight and the zoom when it moved.
    const std::optional<PicturePoint>& pointer() const { return pointer_; }
    void setPointer(std::optional<PicturePoint> pointer);
    // Width over height of what is captured; lays the view out again when it changed.
    double sourceAspect() const { return sourceAspect_; }
    void setSourceAspect(double aspect);
    // The transition of the next switch only, instead of the chosen one.
    const std::optional<Transition>& pendingTransition() const { return transitionOnce; }
    void setTransitionOnce(std::optional<Transition> transition) { transitionOnce = transition; }
    // Title and subtitle over the blurred picture, or none to lift the veil.
    const std::optional<std::pair<QString, QString>>& veil() const { return veil_; }
    void setVeil(std::optional<std::pair<QString, QString>> veil);
    // The camera picture's width over height.
    double cameraVideoAspect() const { return cameraVideoAspect_; }
    void setCameraVideoAspect(double aspect);
    // The point of the camera picture kept in the middle of the bubble (fractions, y from the top).
    QPointF cameraFocus() const { return cameraFocus_; }
    void setCameraFocus(QPointF focus, bool animated);
    // The live caption's text; empty hides it.
    const QString& liveCaption() const { return liveCaption_; }
    void setLiveCaption(const QString& text);
    // Drops a name tag still on its way and fades one that shows.
    void hideNameTag();
    // Drops pending keycaps and fades the strip that shows.
    void hideKeycaps();

    // --- the picture and what the settings set, as shown
    bool hasPicture() const { return hasPicture_; }
    void setHasPicture(bool value);
    bool fill() const { return fill_; }
    NameTagSpot nameTagSpot() const { return nameTagSpot_; }
    NameTagSize nameTagSize() const { return nameTagSize_; }
    QColor backdrop() const { return backdrop_; }
    const Layer::Ptr& cameraPreview() const { return cameraPreview_; }
    void setCameraPreview(Layer::Ptr layer);
    QPointF cameraCustom() const { return cameraCustom_; }
    double cameraSize() const { return cameraSize_; }
    double cameraZoom() const { return cameraZoom_; }
    bool cameraBorder() const { return cameraBorder_; }
    bool cameraShadow() const { return cameraShadow_; }

    // --- size, layout and the picture
    QRectF bounds() const { return QRectF(QPointF(0, 0), size_); }
    // Resizes the view (points) and lays it out again.
    void setSize(QSizeF size);
    void layout();
    void layoutLayers();
    QRectF pictureRect() const;
    // A position on the picture as a view point.
    LayerPoint viewPoint(PicturePoint fraction) const;
    Compositor& compositor() { return compositor_; }
    // The stage picture now (composed when something changed).
    QImage picture() { return compositor_.frame(); }

    // --- zoom lens and spotlight
    void updateZoom(bool animated, double duration);
    void updateSpotlight(bool animated);
    static QImage spotlightBeamImage(double radius, double scale);

    // --- the hold and the transitions
    void holdPicture(bool brief);
    void releaseHold();
    void freezeContents(const QImage& contents);
    void holdTimedOut(std::int64_t number);
    void transitionDone(std::int64_t number);
    // Ends any hold at once (a change to cut, a failed switch).
    void dropHold();
    void transitionChanged();
    void resetTransition();
    void fadeTransition(bool settle, double d);
    void slideTransition(double d);
    void zoomTransition(double d);
    void flipTransition(double d);
    void cubeTransition(double d);
    void irisTransition(double d);
    void blurTransition(double d);

    // --- click rings
    void rippleAtPointer();
    void addRipple(bool filled, const std::vector<double>& scales, const std::vector<double>& opacities,
                   QPointF centre, double size, double duration, double delay);

    // --- name tag and keycaps
    void showNameTag(const QImage& icon, const QString& text);
    void setNameTagNow(const QImage& icon, const QString& text);
    void layoutNameTag();
    void animateNameTag(bool in);
    void nameTagIn(std::int64_t number);
    void nameTagOut(std::int64_t number);
    void showKeys(const QString& text);
    void layoutKeys();
    void hideKeys(std::int64_t number);
    void layoutCaptions();
    // Lays out the stage text line at `stack` when it shows; returns the stack height above it.
    double layoutCaptionBox(double stack, double gap);
    // The last words of `text` that fit in `lines` lines of `width`; one word too long stays whole.
    static QString lastWordsThatFit(const QString& text, const QFont& font, int lines, double width);
    // How many lines the live caption box holds for text measuring `height`: one below 1.5 lines.
    static int liveCaptionLines(double height, const QFont& font);

    // --- veil
    void layoutVeil();
    static constexpr double veilBlurRadius = 36;

    // --- camera bubble geometry
    QRectF cameraFrame() const;
    void styleCamera(bool solo, bool cutout, const QRectF& rect);
    void layoutCamera(bool animated);
    void placeCameraVideo(bool animated);

    // --- the presenter's pointer on the bubble (view points). Each says whether the bubble took
    // the event; the window handles the others as usual.
    bool mouseDown(LayerPoint at);
    bool mouseDragged(LayerPoint at);
    void mouseUp();
    // `deltaY` in points, upwards positive; `option` zooms the picture instead of sizing the bubble.
    bool scrollWheel(LayerPoint at, double deltaY, bool option);
    bool magnify(LayerPoint at, double magnification);

    bool reduceMotion() const;
    // Filled in by the idle screen; it runs again whenever what it shows changes.
    void layoutIdleScreen();

    // --- letterbox backdrop
    // Whether the bars beside a fitted picture show the blurred picture now.
    bool needsBackdropBlur() const;
    // Shows or hides the blurred backdrop and starts or stops its refresh.
    void updateBackdropBlur();
    // One refresh: sends the current frame to the backdrop queue unless it was sent already.
    void refreshBackdropBlur();
    // The blur done at once on the calling thread (the render mode).
    void blurBackdropNow();
    // Where the blur runs; a process-wide worker unless a test hands in its own.
    void setBackdropQueue(std::shared_ptr<SerialQueue> queue) { backdropQueue_ = std::move(queue); }
    static constexpr double blurInterval = 0.125;
    bool blurBusy = false;
    // The frame last sent for blurring (its image key: it changes whenever the pixels do).
    std::optional<qint64> blurStamp;
    bool blurRefreshing() const { return blurTimer_ != nullptr; }
    // --- idle screen
    // The countdown's end, none for no countdown; the idle screen is laid out again.
    const std::optional<QDateTime>& countdownEnd() const { return countdownEnd_; }
    void setCountdownEnd(std::optional<QDateTime> end);
    // The countdown's tick, just after each whole second while it counts.
    void countdownTimerFired();
    // The digits shown; none without a countdown or once it has run out.
    std::optional<QString> countdownText() const;
    bool hasIdleBackground() const;
    QColor idleTextColour() const;
    // Lays out the presenter card; gives the lowest height the idle column may use.
    double layoutPresenterCard();
    // The background video is decoded elsewhere: its file changes through onIdleVideoChange, it
    // plays while onIdleVideoPlaying says so, and its poster and frames come back here.
    std::function<void(const std::optional<QUrl>&)> onIdleVideoChange;
    std::function<void(bool)> onIdleVideoPlaying;
    void setIdleVideoPoster(const QImage& poster);
    void setIdleVideoFrame(const QImage& frame);

private:
    void after(double seconds, std::function<void()> step);
    // The main-thread end of one blur of generation `generation`.
    void showBlurredBackdrop(const QImage& image, std::uint64_t generation);
    double height() const { return size_.height(); }
    double width() const { return size_.width(); }
    double transitionDuration() const { return std::max(0.15, transitionTime); }
    TimingCurve motion() const { return motionCurve(transitionMotion); }
    void setFill(bool value);
    void setNameTagSpot(NameTagSpot spot);
    void setNameTagSize(NameTagSize size);
    void setBackdrop(const QColor& colour);
    void applyCamera(const Settings& s);
    void applyIdleScreen(const Settings& s);
    void idleVideoChanged();
    void setIdleVideoPlaying(bool playing);
    // Restyles the bubble after one of its values changed.
    void restyleCamera();
    bool bubbleTakes(LayerPoint at) const;

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<ReduceMotion> reduceMotion_;
    std::shared_ptr<SerialQueue> backdropQueue_;
    std::unique_ptr<Timer> blurTimer_;
    // Advanced when the blurred backdrop goes off, so a blur still in flight is dropped.
    std::uint64_t blurGeneration_ = 0;
    Layer::Ptr blurPrevious_; // the blur being replaced, fading out over the new one
    Compositor compositor_;
    QSizeF size_{1280, 720};
    bool hasPicture_ = false;

    // What the settings set; `apply` compares against these.
    bool spotlightOn = false;
    double spotlightRadius = 0.16;
    double dimStrength = 0.4;
    bool haloOn = false;
    QColor haloColor = Qt::white;
    bool zoomOn = false;
    double zoomLevel = 2;
    Corner cameraCorner = Corner::bottomRight;
    QPointF cameraCustom_{0.5, 0.5};
    CameraShape cameraShape = CameraShape::circle;
    double cameraSize_ = 0.28;
    double cameraZoomSetting = 1;
    double cameraZoom_ = 1;
    bool cameraMirrored = true;
    bool cameraBorder_ = true;
    bool cameraShadow_ = true;
    CameraBackground cameraBackground = CameraBackground::off;
    bool cameraSolo = false;
    QString caption;
    bool captionOn = false;
    QString idleTitle;
    QString idleSubtitle;
    QImage idleImage;
    bool idleLogoHidden = false;
    QImage idleBackground;
    std::optional<QUrl> idleBackgroundVideo;
    double idleBackgroundShade = 0.38;
    std::optional<Presenter> presenter;
    PresenterSpot presenterSpot = PresenterSpot::bottomLeft;
    QString countdownTitle = QStringLiteral("Starting soon");
    std::optional<QDateTime> countdownEnd_;
    QImage idleVideoPoster_;
    bool idleVideoPlaying_ = false;
    QColor backdrop_ = Qt::black;
    bool blurredBackdrop = false;
    bool fill_ = false;
    Transition transition = Transition::fade;
    double transitionTime = 0.6;
    Motion transitionMotion = Motion::smooth;
    Direction transitionDirection = Direction::left;
    double transitionBlur = 0.5;
    NameTagSpot nameTagSpot_ = NameTagSpot::lower;
    NameTagSize nameTagSize_ = NameTagSize::medium;

    // What the model sets through operations.
    std::optional<PicturePoint> pointer_;
    double sourceAspect_ = 16.0 / 9.0;
    std::optional<Transition> transitionOnce;
    std::optional<std::pair<QString, QString>> veil_;
    double cameraVideoAspect_ = 16.0 / 9.0;
    QPointF cameraFocus_{0.5, 0.5};
    QString liveCaption_;
    Layer::Ptr cameraPreview_;
};

} // namespace vx

#pragma once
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

// The curve of a motion setting.
TimingCurve motionCurve(StageSettingsTypes::Motion motion);

// The picture the audience sees: a fixed tree of layers drawn by one compositor. Points, origin
// at the bottom left, y up. The stage model writes the public fields and calls the operations;
// all of it runs on the main thread. Delayed steps hold the view weakly and carry the number of
// the hold, tag or keycap strip they belong to.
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

    // --- state written by the owner
    std::int64_t holdNumber = 0;
    bool fading = false;
    bool briefHold = false;
    std::optional<QPointF> pointer; // fractions of the picture, y from the top
    std::optional<QSizeF> dragOffset;
    std::function<void(QPointF)> onCameraMoved;
    std::function<void(double)> onCameraResized;
    std::function<void(double)> onCameraZoomed;
    std::function<void()> onPictureChange;
    double sourceAspect = 16.0 / 9.0; // the owner asks for layout after changing it
    Transition transition = Transition::fade;
    double transitionTime = 0.6;
    Motion transitionMotion = Motion::smooth;
    Direction transitionDirection = Direction::left;
    double transitionBlur = 0.5;
    std::optional<Transition> transitionOnce;
    QString nameText;
    std::int64_t nameNumber = 0;
    bool blurredBackdrop = false;
    bool spotlightOn = false;
    double spotlightRadius = 0.16;
    double dimStrength = 0.4;
    double beamRadius = 0;
    bool haloOn = false;
    QColor haloColor = Qt::white;
    bool zoomOn = false;
    double zoomLevel = 2;
    std::optional<QPointF> zoomFocus;
    Corner cameraCorner = Corner::bottomRight;
    CameraShape cameraShape = CameraShape::circle;
    double cameraZoomSetting = 1;
    double cameraVideoAspect = 16.0 / 9.0;
    bool cameraMirrored = true;
    QPointF cameraFocus{0.5, 0.5};
    CameraBackground cameraBackground = CameraBackground::off;
    bool cameraSolo = false;
    QString caption;
    bool captionOn = false;
    QString liveCaption;
    QString idleTitle;
    QString idleSubtitle;
    QImage idleImage;
    bool idleLogoHidden = false;
    QImage idleBackground;
    double idleBackgroundShade = 0.38;
    std::optional<QUrl> idleBackgroundVideo;
    std::optional<Presenter> presenter;
    PresenterSpot presenterSpot = PresenterSpot::bottomLeft;
    QString countdownTitle = QStringLiteral("Starting soon");
    std::optional<QDateTime> countdownEnd;
    std::optional<std::pair<QString, QString>> veil;
    double keysBottom = 0;
    QString keysText;
    std::int64_t keysNumber = 0;
    // Whether the view is shown in a window, and that window's pixels per point (2 without one).
    bool inWindow = false;
    double backingScale = 2;
    // The drawing canvas re-renders its strokes through this after every layout.
    std::function<void()> onInkRelayout;

    // --- setters with reactions
    bool hasPicture() const { return hasPicture_; }
    void setHasPicture(bool value);
    bool fill() const { return fill_; }
    void setFill(bool value);
    NameTagSpot nameTagSpot() const { return nameTagSpot_; }
    void setNameTagSpot(NameTagSpot spot);
    NameTagSize nameTagSize() const { return nameTagSize_; }
    void setNameTagSize(NameTagSize size);
    QColor backdrop() const { return backdrop_; }
    void setBackdrop(const QColor& colour);
    const Layer::Ptr& cameraPreview() const { return cameraPreview_; }
    void setCameraPreview(Layer::Ptr layer);
    QPointF cameraCustom() const { return cameraCustom_; }
    void setCameraCustom(QPointF value);
    double cameraSize() const { return cameraSize_; }
    void setCameraSize(double value);
    double cameraZoom() const { return cameraZoom_; }
    void setCameraZoom(double value);
    bool cameraBorder() const { return cameraBorder_; }
    void setCameraBorder(bool value);
    bool cameraShadow() const { return cameraShadow_; }
    void setCameraShadow(bool value);

    // --- size, layout and the picture
    QRectF bounds() const { return QRectF(QPointF(0, 0), size_); }
    // Resizes the view (points) and lays it out again.
    void setSize(QSizeF size);
    void layout();
    void layoutLayers();
    QRectF pictureRect() const;
    // A position as fractions of the picture (y from the top) as a view point.
    QPointF viewPoint(QPointF fraction) const;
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

    // --- veil
    // Shows `veil` (set it first) over a blurred picture, or lifts both when it is none.
    void setVeil();
    void layoutVeil();
    static constexpr double veilBlurRadius = 36;

    // --- camera bubble geometry
    QRectF cameraFrame() const;
    void styleCamera(bool solo, bool cutout, const QRectF& rect);
    void layoutCamera(bool animated);
    void placeCameraVideo(bool animated);

    bool reduceMotion() const;
    // Filled in by the idle screen and the blurred backdrop; the stage model calls them after
    // changing what they show.
    void updateBackdropBlur();
    void layoutIdleScreen();

private:
    void after(double seconds, std::function<void()> step);
    double height() const { return size_.height(); }
    double width() const { return size_.width(); }
    double transitionDuration() const { return std::max(0.15, transitionTime); }
    TimingCurve motion() const { return motionCurve(transitionMotion); }

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<ReduceMotion> reduceMotion_;
    Compositor compositor_;
    QSizeF size_{1280, 720};
    bool hasPicture_ = false;
    bool fill_ = false;
    NameTagSpot nameTagSpot_ = NameTagSpot::lower;
    NameTagSize nameTagSize_ = NameTagSize::medium;
    QColor backdrop_ = Qt::black;
    Layer::Ptr cameraPreview_;
    QPointF cameraCustom_{0.5, 0.5};
    double cameraSize_ = 0.28;
    double cameraZoom_ = 1;
    bool cameraBorder_ = true;
    bool cameraShadow_ = true;
};

} // namespace vx

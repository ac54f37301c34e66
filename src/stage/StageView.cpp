#include "stage/StageView.h"

#include "stage/layers/Transaction.h"

namespace vx {

StageView::StageView(Layer::Ptr capture, std::shared_ptr<Clock> clock, std::shared_ptr<ReduceMotion> reduceMotion,
                     QObject* parent)
    : QObject(parent), clock_(std::move(clock)), reduceMotion_(std::move(reduceMotion)), capture_(std::move(capture)),
      lens_(stage_, pictureHost_, reduceMotion_), idle_(stage_, clock_), backdrop_(stage_, capture_, clock_),
      transitions_(stage_, capture_, pictureHost_, clock_, reduceMotion_), spotlight_(stage_),
      rings_(stage_, clock_, reduceMotion_), card_(stage_), veil_(stage_, pictureHost_),
      nameTag_(stage_, clock_, reduceMotion_, [this] { return nameTagObstacles(); }),
      camera_(stage_, reduceMotion_), captions_(stage_), keycaps_(stage_, clock_), compositor_(root_) {
    Q_ASSERT(capture_ && clock_);
    idle_.onVideoChange = [this](const std::optional<QUrl>& url) {
        if (onIdleVideoChange) onIdleVideoChange(url);
    };
    idle_.onVideoPlaying = [this](bool playing) {
        if (onIdleVideoPlaying) onIdleVideoPlaying(playing);
    };
    // The z-order, bottom to top: the picture and what zooms with it inside its host, the rest
    // fixed on the stage.
    const Layer::Ptr picture[] = {
        capture_, transitions_.heldLayer(), spotlight_.dimHost(), drawHost_, rings_.rippleHost(),
        transitions_.irisRing(),
    };
    const Layer::Ptr stage[] = {
        idle_.idleBackgroundLayer(),
        backdrop_.blurLayer(),
        pictureHost_,
        idle_.idleImageLayer(),
        idle_.idleTitleLayer(),
        idle_.idleSubtitleLayer(),
        idle_.countdownLayer(),
        card_.presenterCard(),
        veil_.veilLayer(),
        nameTag_.nameBox(),
        camera_.cameraShadowLayer(),
        captions_.captionBox(),
        captions_.liveBox(),
        keycaps_.keysBox(),
    };
    withoutActions([&] {
        root_->setName("root");
        root_->setClock(clock_);
        root_->setFrame(bounds());
        root_->setBackgroundColor(Qt::black);
        root_->setMasksToBounds(true);
        capture_->setMasksToBounds(true);
        capture_->setContentsGravity(ContentsGravity::resizeAspect);
        pictureHost_->setName("pictureHost");
        for (const auto& l : picture)
            pictureHost_->addSublayer(l);
        for (const auto& l : stage)
            root_->addSublayer(l);
    });
    layout();
}

StageView::~StageView() = default;

// --- layout

void StageView::setSize(QSizeF size) {
    if (size == stage_.size) return;
    stage_.size = size;
    layout();
}

void StageView::layout() {
    withoutActions([&] { layoutLayers(); });
    backdrop_.update();
    lens_.update(false, 0.25);
    withoutActions([&] { layoutIdleScreen(); });
    withoutActions([&] { veil_.layout(); });
    camera_.layoutCamera(false);
    layoutCaptions();
    nameTag_.layout();
    spotlight_.update(false);
}

void StageView::layoutLayers() {
    const QRectF b = bounds();
    root_->setFrame(b);
    pictureHost_->setBounds(b);
    pictureHost_->setPosition(b.center());
    capture_->setFrame(b);
    drawHost_->setFrame(b);
    transitions_.layout();
    spotlight_.layout();
    rings_.layout();
    backdrop_.layout();
    if (onInkRelayout) onInkRelayout();
}

void StageView::layoutIdleScreen() {
    card_.setShown(!stage_.hasPicture);
    const double cardTop = !stage_.hasPicture && stage_.height() > 0 ? card_.layout() : 0;
    idle_.layout(shown_.backdrop, cardTop);
}

void StageView::layoutCaptions() {
    if (const auto stack = captions_.layout()) keycaps_.setBottom(*stack);
}

std::vector<QRectF> StageView::nameTagObstacles() const {
    std::vector<QRectF> boxes;
    for (const auto& box : {captions_.captionBox(), captions_.liveBox(), keycaps_.keysBox()})
        if (!box->isHidden() && box->opacity() > 0) boxes.push_back(box->frame());
    if (camera_.cameraPreview()) boxes.push_back(camera_.cameraFrame());
    return boxes;
}

// --- the settings

void StageView::apply(const Settings& s) {
    const Settings was = std::exchange(shown_, s);
    if (s == was) return;
    spotlight_.apply(s);
    rings_.apply(s);
    lens_.apply(s);
    camera_.apply(s);
    if (captions_.apply(s)) layoutCaptions();
    const bool idleChanged = idle_.apply(s);
    if (card_.apply(s) || idleChanged) withoutActions([&] { layoutIdleScreen(); });
    if (s.backdrop != was.backdrop)
        withoutActions([&] {
            root_->setBackgroundColor(s.backdrop);
            layoutIdleScreen();
        });
    backdrop_.apply(s);
    setFill(s.fill);
    transitions_.apply(s);
    nameTag_.apply(s);
}

void StageView::setFill(bool value) {
    if (value == stage_.fill) return;
    stage_.fill = value;
    withoutActions([&] {
        capture_->setContentsGravity(value ? ContentsGravity::resizeAspectFill : ContentsGravity::resizeAspect);
    });
    layout();
}

// --- state the model sets

void StageView::setHasPicture(bool value) {
    const bool old = stage_.hasPicture;
    stage_.hasPicture = value;
    backdrop_.update();
    withoutActions([&] { layoutIdleScreen(); });
    lens_.update(false, 0.25);
    if (value != old && onPictureChange) onPictureChange();
    if (stage_.hasPicture != old && shown_.transition != Transition::cut && stage_.inWindow) {
        const auto arrive =
            Animation::basic(LayerProperty::opacity, 0.0, 1.0, 0.25, TimingCurve::easeInEaseOut());
        if (stage_.hasPicture) {
            pictureHost_->addAnimation(arrive, "arrive");
        } else {
            for (const auto& l : {idle_.idleBackgroundLayer(), idle_.idleImageLayer(), Layer::Ptr(idle_.idleTitleLayer()),
                                  Layer::Ptr(idle_.idleSubtitleLayer()), Layer::Ptr(idle_.countdownLayer()),
                                  card_.presenterCard()})
                l->addAnimation(arrive, "arrive");
        }
    }
}

void StageView::setPointer(std::optional<PicturePoint> pointer) {
    if (pointer == stage_.pointer) return;
    stage_.pointer = pointer;
    spotlight_.update(false);
    if (shown_.zoomOn) lens_.update(false, 0.25);
}

void StageView::setSourceAspect(double aspect) {
    if (aspect == stage_.sourceAspect) return;
    stage_.sourceAspect = aspect;
    layout();
}

void StageView::showInWindow(double backingScale) {
    stage_.inWindow = true;
    stage_.backingScale = backingScale;
}

void StageView::setVeil(std::optional<VeilText> veil) {
    veil_.set(std::move(veil));
}

void StageView::setCameraPreview(Layer::Ptr layer) {
    camera_.setCameraPreview(std::move(layer));
}

void StageView::setLiveCaption(const QString& text) {
    if (captions_.setLiveCaption(text)) layoutCaptions();
}

void StageView::setCountdownEnd(std::optional<QDateTime> end) {
    idle_.setCountdownEnd(std::move(end));
    withoutActions([&] { layoutIdleScreen(); });
}

void StageView::countdownTimerFired() {
    withoutActions([&] { layoutIdleScreen(); });
}

void StageView::setIdleVideoPoster(const QImage& poster) {
    if (idle_.setVideoPoster(poster)) withoutActions([&] { layoutIdleScreen(); });
}

// --- the hold, the name tag

void StageView::holdPicture(bool brief) {
    transitions_.hold(brief, shown_.backdrop, backdrop_.shownBlur());
}

void StageView::showNameTag(const QImage& icon, const QString& text) {
    nameTag_.show(icon, text, shown_.transitionTime / 2);
}

// --- the presenter's pointer on the bubble

bool StageView::mouseDragged(LayerPoint at) {
    const auto centre = camera_.drag(at);
    if (!centre) return false;
    // The bubble moved itself; the settings catch up through the report.
    shown_.cameraCustom = *centre;
    shown_.cameraCorner = Corner::custom;
    if (onCameraMoved) onCameraMoved(*centre);
    return true;
}

bool StageView::scrollWheel(LayerPoint at, double deltaY, bool option) {
    const auto request = camera_.scroll(at, deltaY, option);
    if (request) report(*request);
    return request.has_value();
}

bool StageView::magnify(LayerPoint at, double magnification) {
    const auto request = camera_.pinch(at, magnification);
    if (request) report(*request);
    return request.has_value();
}

void StageView::report(const CameraBubble::Request& request) {
    if (request.size && onCameraResized) onCameraResized(*request.size);
    if (request.zoom && onCameraZoomed) onCameraZoomed(*request.zoom);
}

} // namespace vx

#include "stage/StageView.h"

#include "base/Clock.h"
#include "platform/ReduceMotion.h"
#include "stage/layers/Transaction.h"

#include <QPainter>
#include <QPointer>
#include <QRadialGradient>
#include <tuple>

namespace vx {

TimingCurve motionCurve(StageSettingsTypes::Motion motion) {
    switch (motion) {
    case StageSettingsTypes::Motion::smooth:
        return TimingCurve::bezier(0.65, 0, 0.35, 1);
    case StageSettingsTypes::Motion::soft:
        return TimingCurve::bezier(0.33, 0, 0.15, 1);
    case StageSettingsTypes::Motion::snappy:
        return TimingCurve::bezier(0.2, 0.9, 0.3, 1);
    }
    return TimingCurve::bezier(0.65, 0, 0.35, 1);
}

namespace {

QColor white(double alpha) {
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}
QColor black(double alpha) {
    return QColor::fromRgbF(0, 0, 0, float(alpha));
}

void boxLook(const Layer::Ptr& l, double background) {
    l->setBackgroundColor(black(background));
    l->setBorderColor(white(0.16));
    l->setBorderWidth(1);
}

void textLook(const TextLayer::Ptr& t, QColor colour, Qt::Alignment alignment, TextTruncation truncation) {
    t->setForegroundColor(colour);
    t->setAlignment(alignment);
    t->setTruncation(truncation);
}

} // namespace

StageView::StageView(Layer::Ptr capture, std::shared_ptr<Clock> clock,
                     std::shared_ptr<ReduceMotion> reduceMotion, QObject* parent)
    : QObject(parent), root(Layer::make()), captureLayer(std::move(capture)), pictureHost(Layer::make()),
      heldLayer(Layer::make()), heldBlur(Layer::make()), heldPicture(Layer::make()), blurLayer(Layer::make()),
      dimHost(Layer::make()), dimOutside(ShapeLayer::make()), beamLayer(Layer::make()),
      rippleHost(Layer::make()), drawHost(Layer::make()), cameraShadowLayer(Layer::make()),
      cameraClip(Layer::make()), idleBackgroundLayer(Layer::make()), idleVideoLayer(Layer::make()),
      idleScrim(Layer::make()), idleImageLayer(Layer::make()), idleTitleLayer(TextLayer::make()),
      idleSubtitleLayer(TextLayer::make()), countdownLayer(TextLayer::make()), presenterCard(Layer::make()),
      presenterPhoto(Layer::make()), presenterInitials(Layer::make()),
      presenterInitialsLabel(TextLayer::make()), presenterName(TextLayer::make()),
      presenterDetail(TextLayer::make()), presenterLogo(Layer::make()), captionBox(Layer::make()),
      captionLabel(TextLayer::make()), irisRing(ShapeLayer::make()), keysBox(Layer::make()),
      keysLabel(TextLayer::make()), liveBox(Layer::make()), liveLabel(TextLayer::make()),
      veilLayer(Layer::make()), veilCard(Layer::make()), veilTitleLayer(TextLayer::make()),
      veilSubtitleLayer(TextLayer::make()), nameBox(Layer::make()), nameIcon(Layer::make()),
      nameLabel(TextLayer::make()), clock_(std::move(clock)), reduceMotion_(std::move(reduceMotion)),
      compositor_(root) {
    Q_ASSERT(captureLayer && clock_);
    withoutActions([&] {
        root->setName("root");
        root->setClock(clock_);
        root->setFrame(bounds());
        root->setBackgroundColor(Qt::black);
        root->setMasksToBounds(true);
        captureLayer->setMasksToBounds(true);
        captureLayer->setContentsGravity(ContentsGravity::resizeAspect);

        // 1. idle background with its video and scrim
        idleBackgroundLayer->setContentsGravity(ContentsGravity::resizeAspectFill);
        idleBackgroundLayer->setMasksToBounds(true);
        idleScrim->setBackgroundColor(black(idleBackgroundShade));
        idleBackgroundLayer->addSublayer(idleVideoLayer);
        idleBackgroundLayer->addSublayer(idleScrim);
        root->addSublayer(idleBackgroundLayer);
        // 2. blurred letterbox backdrop
        blurLayer->setContentsGravity(ContentsGravity::resizeAspectFill);
        blurLayer->setMasksToBounds(true);
        blurLayer->setHidden(true);
        root->addSublayer(blurLayer);
        // 3. the picture and everything that zooms with it
        pictureHost->setName("pictureHost");
        heldLayer->setName("heldLayer");
        heldLayer->setMasksToBounds(true);
        heldLayer->setHidden(true);
        heldLayer->setAllowsGroupOpacity(true);
        heldBlur->setContentsGravity(ContentsGravity::resizeAspectFill);
        heldBlur->setMasksToBounds(true);
        heldBlur->setHidden(true);
        heldPicture->setMasksToBounds(true);
        heldLayer->addSublayer(heldBlur);
        heldLayer->addSublayer(heldPicture);
        dimHost->setOpacity(0);
        dimHost->setAllowsGroupOpacity(true);
        dimOutside->setFillRule(Qt::OddEvenFill);
        dimOutside->setFillColor(Qt::black);
        dimHost->addSublayer(dimOutside);
        dimHost->addSublayer(beamLayer);
        irisRing->setFillColor(Qt::transparent);
        irisRing->setStrokeColor(Qt::white);
        irisRing->setShadowColor(Qt::white);
        irisRing->setShadowOffset(QPointF(0, 0));
        irisRing->setShadowRadius(14);
        irisRing->setShadowOpacity(0.9);
        irisRing->setOpacity(0);
        for (const auto& l : {captureLayer, heldLayer, dimHost, drawHost, rippleHost, Layer::Ptr(irisRing)})
            pictureHost->addSublayer(l);
        root->addSublayer(pictureHost);
        // 4-7. idle logo, title, subtitle and countdown
        idleImageLayer->setContentsGravity(ContentsGravity::resizeAspect);
        root->addSublayer(idleImageLayer);
        for (const auto& t : {idleTitleLayer, idleSubtitleLayer, countdownLayer}) {
            t->setShadowColor(Qt::black);
            t->setShadowOffset(QPointF(0, -1));
            t->setShadowRadius(6);
            textLook(t, Qt::white, Qt::AlignHCenter, TextTruncation::end);
            root->addSublayer(t);
        }
        // 8. presenter card
        presenterCard->setBackgroundColor(black(0.62));
        presenterCard->setBorderColor(white(0.14));
        presenterCard->setBorderWidth(1);
        presenterInitials->setMasksToBounds(true);
        textLook(presenterInitialsLabel, QColor::fromRgbF(0.04f, 0.04f, 0.04f), Qt::AlignHCenter,
                 TextTruncation::none);
        presenterInitials->addSublayer(presenterInitialsLabel);
        presenterPhoto->setContentsGravity(ContentsGravity::resizeAspectFill);
        presenterPhoto->setMasksToBounds(true);
        presenterPhoto->setBorderColor(white(0.85));
        textLook(presenterName, Qt::white, Qt::AlignLeft, TextTruncation::end);
        textLook(presenterDetail, white(0.7), Qt::AlignLeft, TextTruncation::end);
        presenterLogo->setContentsGravity(ContentsGravity::resizeAspect);
        for (const auto& l : {presenterInitials, presenterPhoto, Layer::Ptr(presenterName),
                              Layer::Ptr(presenterDetail), presenterLogo})
            presenterCard->addSublayer(l);
        root->addSublayer(presenterCard);
        // 9. veil
        veilLayer->setBackgroundColor(black(0.5));
        veilLayer->setOpacity(0);
        boxLook(veilCard, 0.78);
        textLook(veilTitleLayer, white(0.92), Qt::AlignHCenter, TextTruncation::end);
        textLook(veilSubtitleLayer, white(0.62), Qt::AlignHCenter, TextTruncation::end);
        veilLayer->addSublayer(veilCard);
        veilLayer->addSublayer(veilTitleLayer);
        veilLayer->addSublayer(veilSubtitleLayer);
        root->addSublayer(veilLayer);
        // 10. name tag
        boxLook(nameBox, 0.74);
        nameBox->setOpacity(0);
        nameIcon->setContentsGravity(ContentsGravity::resizeAspect);
        textLook(nameLabel, Qt::white, Qt::AlignLeft, TextTruncation::end);
        nameBox->addSublayer(nameIcon);
        nameBox->addSublayer(nameLabel);
        root->addSublayer(nameBox);
        // 11. camera bubble
        cameraShadowLayer->setShadowColor(Qt::black);
        cameraShadowLayer->setShadowRadius(18);
        cameraShadowLayer->setShadowOffset(QPointF(0, -6));
        cameraShadowLayer->setHidden(true);
        cameraClip->setMasksToBounds(true);
        cameraClip->setBorderColor(white(0.92));
        cameraClip->setBackgroundColor(Qt::black);
        cameraShadowLayer->addSublayer(cameraClip);
        root->addSublayer(cameraShadowLayer);
        // 12-14. stage text, live caption and keycap boxes
        boxLook(captionBox, 0.74);
        captionBox->setHidden(true);
        textLook(captionLabel, Qt::white, Qt::AlignHCenter, TextTruncation::end);
        captionBox->addSublayer(captionLabel);
        root->addSublayer(captionBox);
        boxLook(liveBox, 0.74);
        liveBox->setOpacity(0);
        textLook(liveLabel, Qt::white, Qt::AlignHCenter, TextTruncation::none);
        liveLabel->setWrapped(true);
        liveBox->addSublayer(liveLabel);
        root->addSublayer(liveBox);
        boxLook(keysBox, 0.74);
        keysBox->setOpacity(0);
        textLook(keysLabel, Qt::white, Qt::AlignHCenter, TextTruncation::none);
        keysBox->addSublayer(keysLabel);
        root->addSublayer(keysBox);
    });
    layout();
}

StageView::~StageView() = default;

bool StageView::reduceMotion() const {
    return reduceMotion_ && reduceMotion_->isOn();
}

void StageView::after(double seconds, std::function<void()> step) {
    QPointer<StageView> self(this);
    clock_->schedule(seconds, [self, step = std::move(step)] {
        if (self) step();
    });
}

// --- layout

void StageView::setSize(QSizeF size) {
    if (size == size_) return;
    size_ = size;
    layout();
}

void StageView::layout() {
    withoutActions([&] { layoutLayers(); });
    updateBackdropBlur();
    updateZoom(false, 0.25);
    withoutActions([&] { layoutIdleScreen(); });
    withoutActions([&] { layoutVeil(); });
    layoutCamera(false);
    layoutCaptions();
    if (!nameText.isEmpty() && height() > 0) withoutActions([&] { layoutNameTag(); });
    updateSpotlight(false);
}

void StageView::layoutLayers() {
    const QRectF b = bounds();
    root->setFrame(b);
    pictureHost->setBounds(b);
    pictureHost->setPosition(b.center());
    for (const auto& l : {captureLayer, heldLayer, dimHost, Layer::Ptr(dimOutside), rippleHost, drawHost,
                          Layer::Ptr(irisRing), blurLayer})
        l->setFrame(b);
    heldBlur->setFrame(QRectF(0, 0, b.width(), b.height()));
    heldPicture->setFrame(QRectF(0, 0, b.width(), b.height()));
    if (onInkRelayout) onInkRelayout();
}


// --- veil

void StageView::setVeil(std::optional<std::pair<QString, QString>> veil) {
    veil_ = std::move(veil);
    withoutActions([&] { layoutVeil(); });
    const QString blurKey = keyPathName(LayerProperty::blurRadius);
    if (veil_) {
        // The picture is blurred at once: easing the blur in would show the private picture
        // sharp for a moment. Only the darkening and the card fade in.
        withoutActions([&] {
            pictureHost->removeAnimation(blurKey);
            pictureHost->setBlurRadius(veilBlurRadius);
            pictureHost->setBlurFilter(true);
        });
        animateChanges(0.25, TimingCurve::standard(), [&] { veilLayer->setOpacity(1); });
        return;
    }
    QPointer<StageView> self(this);
    animateChanges(
        0.25, TimingCurve::standard(),
        [&] {
            veilLayer->setOpacity(0);
            pictureHost->setBlurRadius(0);
        },
        [self] {
            // A veil set again while this one faded keeps its blur.
            if (self && !self->veil_) withoutActions([&] { self->pictureHost->setBlurFilter(false); });
        });
}

void StageView::layoutVeil() {
    veilLayer->setFrame(bounds());
    const double w = width(), h = height();
    if (!veil_ || h <= 0) return;
    const auto& [title, subtitle] = *veil_;
    const double t = std::max(14.0, 0.05 * h);
    const double s = std::max(11.0, 0.03 * h);
    const double block = 1.5 * t + 1.6 * s;
    const double midX = w / 2, midY = h / 2;
    const double top = midY + block / 2; // y up: the block's upper edge
    const QFont titleFont = TextLayer::systemFont(t, QFont::DemiBold);
    const QFont subtitleFont = TextLayer::systemFont(s, QFont::Normal);
    const double tw = TextLayer::lineWidth(titleFont, title);
    const double sw = TextLayer::lineWidth(subtitleFont, subtitle);
    const double padX = 1.1 * t;
    const double cardW = std::min(0.9 * w, 2 * padX + std::max(tw, sw));
    const double cardH = block + 1.2 * padX;
    veilCard->setFrame(QRectF(midX - cardW / 2, midY - cardH / 2, cardW, cardH));
    veilCard->setCornerRadius(0.7 * t);
    veilTitleLayer->setString(title);
    veilTitleLayer->setFont(titleFont);
    veilTitleLayer->setFrame(QRectF(0.1 * w, top - 1.5 * t, 0.8 * w, 1.5 * t));
    veilSubtitleLayer->setString(subtitle);
    veilSubtitleLayer->setFont(subtitleFont);
    veilSubtitleLayer->setFrame(QRectF(0.1 * w, top - 1.5 * t - 1.6 * s, 0.8 * w, 1.6 * s));
}

QRectF StageView::pictureRect() const {
    const QRectF b = bounds();
    const double a = sourceAspect_;
    if (b.width() <= 0 || b.height() <= 0 || a <= 0) return b;
    double w = b.width();
    double h = b.width() / a;
    if ((h > b.height()) != fill_) {
        w = b.height() * a;
        h = b.height();
    }
    return QRectF((b.width() - w) / 2, (b.height() - h) / 2, w, h);
}

LayerPoint StageView::viewPoint(PicturePoint fraction) const {
    return layerPoint(fraction, LayerRect(pictureRect()));
}

// --- setters

void StageView::setHasPicture(bool value) {
    const bool old = hasPicture_;
    hasPicture_ = value;
    updateBackdropBlur();
    withoutActions([&] { layoutIdleScreen(); });
    updateZoom(false, 0.25);
    if (value != old && onPictureChange) onPictureChange();
    if (hasPicture_ != old && transition != Transition::cut && inWindow) {
        const auto arrive =
            Animation::basic(LayerProperty::opacity, 0.0, 1.0, 0.25, TimingCurve::easeInEaseOut());
        if (hasPicture_) {
            pictureHost->addAnimation(arrive, "arrive");
        } else {
            for (const auto& l : {idleBackgroundLayer, idleImageLayer, Layer::Ptr(idleTitleLayer),
                                  Layer::Ptr(idleSubtitleLayer), Layer::Ptr(countdownLayer), presenterCard})
                l->addAnimation(arrive, "arrive");
        }
    }
}

void StageView::setFill(bool value) {
    if (value == fill_) return;
    fill_ = value;
    withoutActions([&] {
        captureLayer->setContentsGravity(value ? ContentsGravity::resizeAspectFill
                                               : ContentsGravity::resizeAspect);
    });
    layout();
}

void StageView::setNameTagSpot(NameTagSpot spot) {
    nameTagSpot_ = spot;
    if (!nameText.isEmpty() && height() > 0) withoutActions([&] { layoutNameTag(); });
}

void StageView::setNameTagSize(NameTagSize size) {
    nameTagSize_ = size;
    if (!nameText.isEmpty() && height() > 0) withoutActions([&] { layoutNameTag(); });
}

void StageView::setBackdrop(const QColor& colour) {
    backdrop_ = colour;
    withoutActions([&] {
        root->setBackgroundColor(colour);
        layoutIdleScreen();
    });
}

// --- zoom lens and spotlight

void StageView::updateZoom(bool animated, double duration) {
    if (pointer_) zoomFocus = viewPoint(*pointer_).qt();
    const QRectF b = bounds();
    const QPointF c = b.center();
    QPointF f = c;
    double s = 1;
    if (zoomOn && hasPicture_) {
        f = zoomFocus.value_or(c);
        s = std::max(1.0, zoomLevel);
    }
    f = QPointF(std::clamp(f.x(), 0.0, b.width()), std::clamp(f.y(), 0.0, b.height()));
    const double k = 1 - s;
    QMatrix4x4 m;
    m.translate(float((f.x() - c.x()) * k), float((f.y() - c.y()) * k), 0);
    m.scale(float(s), float(s), 1);
    if (animated && !reduceMotion())
        animateChanges(duration, TimingCurve::bezier(0.4, 0, 0.2, 1), [&] { pictureHost->setTransform(m); });
    else
        withoutActions([&] { pictureHost->setTransform(m); });
}

void StageView::updateSpotlight(bool animated) {
    const double r = height() * spotlightRadius;
    withoutActions([&] {
        if (pointer_) {
            const QPointF p = viewPoint(*pointer_).qt();
            const double e = 1.35 * r;
            const QRectF square(p.x() - e, p.y() - e, 2 * e, 2 * e);
            QPainterPath path;
            path.addRect(bounds());
            path.addRect(square.adjusted(1, 1, -1, -1));
            dimOutside->setPath(path);
            beamLayer->setFrame(square);
            if (beamRadius != r) {
                beamRadius = r;
                beamLayer->setContents(spotlightBeamImage(e, inWindow ? backingScale : 2.0));
            }
        }
        if (!animated) dimHost->setOpacity(pointer_ && spotlightOn ? dimStrength : 0.0);
    });
    // The fade in or out of the spotlight itself.
    if (animated)
        animateChanges(0.25, TimingCurve::standard(),
                       [&] { dimHost->setOpacity(pointer_ && spotlightOn ? dimStrength : 0.0); });
}

QImage StageView::spotlightBeamImage(double radius, double scale) {
    const int side = int(std::ceil(2 * radius * scale));
    if (side <= 0) return {};
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) return {};
    img.fill(Qt::transparent);
    QRadialGradient g(QPointF(side / 2.0, side / 2.0), side / 2.0);
    const std::pair<double, double> stops[] = {{0.65, 0},  {0.75, 0.08}, {0.88, 0.3},
                                               {1.0, 0.6}, {1.15, 0.86}, {1.35, 1.0}};
    for (const auto& [at, alpha] : stops)
        g.setColorAt(at / 1.35, black(alpha));
    g.setSpread(QGradient::PadSpread);
    QPainter p(&img);
    p.fillRect(img.rect(), g);
    return img;
}

// --- camera bubble geometry

QRectF StageView::cameraFrame() const {
    const double w = width(), h = height();
    if (cameraSolo) return bounds();
    const double s = h * cameraSize_;
    const double aspect = cameraShape == CameraShape::wide   ? 16.0 / 9.0
                          : cameraShape == CameraShape::tall ? 0.75
                                                             : 1.0;
    const double wb = s * aspect;
    const double m = 0.04 * h;
    auto clampInto = [](double v, double upper) { return std::min(std::max(v, 0.0), upper); };
    switch (cameraCorner) {
    case Corner::topLeft:
        return QRectF(m, h - m - s, wb, s);
    case Corner::topRight:
        return QRectF(w - m - wb, h - m - s, wb, s);
    case Corner::bottomLeft:
        return QRectF(m, m, wb, s);
    case Corner::bottomRight:
        return QRectF(w - m - wb, m, wb, s);
    case Corner::center:
        return QRectF(w / 2 - wb / 2, h / 2 - s / 2, wb, s);
    case Corner::custom: {
        const LayerPoint centre = layerPoint(PicturePoint(cameraCustom_), LayerRect(bounds()));
        return QRectF(clampInto(centre.x - wb / 2, w - wb), clampInto(centre.y - s / 2, h - s), wb, s);
    }
    }
    return QRectF(w - m - wb, m, wb, s);
}

void StageView::styleCamera(bool solo, bool cutout, const QRectF& rect) {
    cameraShadowLayer->setFrame(rect);
    cameraShadowLayer->setShadowOpacity(solo || !cameraShadow_ ? 0.0 : 0.55);
    cameraClip->setFrame(QRectF(0, 0, rect.width(), rect.height()));
    cameraClip->setBackgroundColor(cutout ? QColor(Qt::transparent) : QColor(Qt::black));
    if (solo) {
        cameraClip->setCornerRadius(0);
        cameraClip->setBorderWidth(0);
    } else {
        cameraClip->setCornerRadius(rect.height() * (cameraShape == CameraShape::circle ? 0.5 : 0.14));
        cameraClip->setBorderWidth(cameraBorder_ ? std::max(2.0, 0.016 * rect.height()) : 0.0);
    }
}

void StageView::layoutCamera(bool animated) {
    if (!cameraPreview_) return;
    const QRectF r = cameraFrame();
    auto apply = [&] { styleCamera(cameraSolo, cameraBackground == CameraBackground::cutout, r); };
    if (animated && !reduceMotion())
        animateChanges(0.28, TimingCurve::easeInEaseOut(), apply);
    else
        withoutActions(apply);
    placeCameraVideo(false);
}

void StageView::placeCameraVideo(bool animated) {
    if (!cameraPreview_) return;
    const QRectF clip = cameraClip->bounds();
    const double w = clip.width(), h = clip.height(), a = cameraVideoAspect_;
    if (w <= 0 || h <= 0 || a <= 0) return;
    const double z = std::max(1.0, cameraZoom_);
    QSizeF g = h > w / a ? QSizeF(h * a, h) : QSizeF(w, w / a);
    g *= z;
    // The focus as a point of the picture laid out at the origin; a mirrored picture is turned
    // around its vertical middle.
    const QPointF f(cameraMirrored ? 1 - cameraFocus_.x() : cameraFocus_.x(), cameraFocus_.y());
    const LayerPoint focus = layerPoint(PicturePoint(f), LayerRect(0, 0, g.width(), g.height()));
    double x = w / 2 - focus.x;
    double y = h / 2 - focus.y;
    x = std::min(std::max(x, w - g.width()), 0.0);
    y = std::min(std::max(y, h - g.height()), 0.0);
    auto apply = [&] { cameraPreview_->setFrame(QRectF(QPointF(x, y), g)); };
    if (animated && !reduceMotion())
        animateChanges(0.1, TimingCurve::linear(), apply);
    else
        withoutActions(apply);
}

void StageView::setCameraPreview(Layer::Ptr layer) {
    if (layer == cameraPreview_) return;
    if (cameraPreview_) cameraPreview_->removeFromSuperlayer();
    cameraPreview_ = std::move(layer);
    withoutActions([&] {
        if (cameraPreview_) cameraClip->addSublayer(cameraPreview_);
        cameraShadowLayer->setHidden(!cameraPreview_);
    });
    layoutCamera(false);
}

void StageView::restyleCamera() {
    if (!cameraPreview_) return;
    withoutActions(
        [&] { styleCamera(cameraSolo, cameraBackground == CameraBackground::cutout, cameraFrame()); });
    placeCameraVideo(false);
}

// --- the settings

StageView::Settings StageView::settings() const {
    Settings s;
    s.spotlightOn = spotlightOn;
    s.spotlightRadius = spotlightRadius;
    s.dimStrength = dimStrength;
    s.haloOn = haloOn;
    s.haloColor = haloColor;
    s.zoomOn = zoomOn;
    s.zoomLevel = zoomLevel;
    s.cameraCorner = cameraCorner;
    s.cameraCustom = cameraCustom_;
    s.cameraShape = cameraShape;
    s.cameraSize = cameraSize_;
    s.cameraZoom = cameraZoomSetting;
    s.cameraMirrored = cameraMirrored;
    s.cameraBorder = cameraBorder_;
    s.cameraShadow = cameraShadow_;
    s.cameraBackground = cameraBackground;
    s.cameraSolo = cameraSolo;
    s.caption = caption;
    s.captionOn = captionOn;
    s.idleTitle = idleTitle;
    s.idleSubtitle = idleSubtitle;
    s.idleImage = idleImage;
    s.idleLogoHidden = idleLogoHidden;
    s.idleBackground = idleBackground;
    s.idleBackgroundVideo = idleBackgroundVideo;
    s.idleBackgroundShade = idleBackgroundShade;
    s.presenter = presenter;
    s.presenterSpot = presenterSpot;
    s.countdownTitle = countdownTitle;
    s.backdrop = backdrop_;
    s.blurredBackdrop = blurredBackdrop;
    s.fill = fill_;
    s.transition = transition;
    s.transitionTime = transitionTime;
    s.transitionMotion = transitionMotion;
    s.transitionDirection = transitionDirection;
    s.transitionBlur = transitionBlur;
    s.nameTagSpot = nameTagSpot_;
    s.nameTagSize = nameTagSize_;
    return s;
}

void StageView::apply(const Settings& s) {
    const Settings was = settings();
    if (s == was) return;

    // Spotlight and click rings; a spotlight switched on or off fades.
    if (std::tie(s.spotlightOn, s.spotlightRadius, s.dimStrength, s.haloOn, s.haloColor) !=
        std::tie(was.spotlightOn, was.spotlightRadius, was.dimStrength, was.haloOn, was.haloColor)) {
        spotlightRadius = s.spotlightRadius;
        dimStrength = s.dimStrength;
        haloColor = s.haloColor;
        updateSpotlight(false);
        spotlightOn = s.spotlightOn;
        haloOn = s.haloOn;
        updateSpotlight(true);
    }

    // Zoom: a new level jumps, switching the lens on or off eases.
    if (zoomLevel != s.zoomLevel) {
        zoomLevel = s.zoomLevel;
        updateZoom(false, 0.25);
    }
    if (zoomOn != s.zoomOn) {
        zoomOn = s.zoomOn;
        updateZoom(true, 0.25);
    }

    applyCamera(s);

    if (caption != s.caption || captionOn != s.captionOn) {
        caption = s.caption;
        captionOn = s.captionOn;
        layoutCaptions();
    }

    applyIdleScreen(s);

    if (backdrop_ != s.backdrop) setBackdrop(s.backdrop);
    if (blurredBackdrop != s.blurredBackdrop) {
        blurredBackdrop = s.blurredBackdrop;
        updateBackdropBlur();
    }
    setFill(s.fill);
    if (transition != s.transition) {
        transition = s.transition;
        transitionChanged();
    }
    transitionTime = s.transitionTime;
    transitionMotion = s.transitionMotion;
    transitionDirection = s.transitionDirection;
    transitionBlur = s.transitionBlur;

    if (nameTagSpot_ != s.nameTagSpot) setNameTagSpot(s.nameTagSpot);
    if (nameTagSize_ != s.nameTagSize) setNameTagSize(s.nameTagSize);
}

void StageView::applyCamera(const Settings& s) {
    const auto shown = [](const Settings& v) {
        return std::tie(v.cameraCorner, v.cameraCustom, v.cameraShape, v.cameraSize, v.cameraZoom,
                        v.cameraMirrored, v.cameraBorder, v.cameraShadow, v.cameraBackground, v.cameraSolo);
    };
    const Settings was = settings();
    if (shown(s) == shown(was)) return;
    cameraCorner = s.cameraCorner;
    cameraCustom_ = s.cameraCustom;
    cameraShape = s.cameraShape;
    layoutCamera(true);
    cameraSize_ = s.cameraSize;
    cameraZoomSetting = s.cameraZoom;
    cameraZoom_ = s.cameraZoom;
    cameraMirrored = s.cameraMirrored;
    cameraBorder_ = s.cameraBorder;
    cameraShadow_ = s.cameraShadow;
    restyleCamera();
    if (cameraBackground != s.cameraBackground) {
        cameraBackground = s.cameraBackground;
        layoutCamera(false);
    }
    cameraSolo = s.cameraSolo;
    layoutCamera(true);
}

void StageView::applyIdleScreen(const Settings& s) {
    const auto shown = [](const Settings& v) {
        return std::tie(v.idleTitle, v.idleSubtitle, v.idleImage, v.idleLogoHidden, v.idleBackground,
                        v.idleBackgroundVideo, v.idleBackgroundShade, v.presenter, v.presenterSpot,
                        v.countdownTitle);
    };
    if (shown(s) == shown(settings())) return;
    const bool videoChanged = idleBackgroundVideo != s.idleBackgroundVideo;
    idleTitle = s.idleTitle;
    idleSubtitle = s.idleSubtitle;
    idleImage = s.idleImage;
    idleLogoHidden = s.idleLogoHidden;
    idleBackground = s.idleBackground;
    idleBackgroundVideo = s.idleBackgroundVideo;
    idleBackgroundShade = s.idleBackgroundShade;
    presenter = s.presenter;
    presenterSpot = s.presenterSpot;
    countdownTitle = s.countdownTitle;
    if (videoChanged) idleVideoChanged();
    // Laid out once, without implicit animations.
    withoutActions([&] {
        idleScrim->setBackgroundColor(black(idleBackgroundShade));
        layoutIdleScreen();
    });
}

// --- state the model sets

void StageView::setPointer(std::optional<PicturePoint> pointer) {
    if (pointer == pointer_) return;
    pointer_ = pointer;
    updateSpotlight(false);
    if (zoomOn) updateZoom(false, 0.25);
}

void StageView::setSourceAspect(double aspect) {
    if (aspect == sourceAspect_) return;
    sourceAspect_ = aspect;
    layout();
}

void StageView::setCameraVideoAspect(double aspect) {
    cameraVideoAspect_ = aspect;
    placeCameraVideo(false);
}

void StageView::setCameraFocus(QPointF focus, bool animated) {
    if (focus == cameraFocus_) return;
    cameraFocus_ = focus;
    placeCameraVideo(animated);
}

void StageView::setLiveCaption(const QString& text) {
    if (text == liveCaption_) return;
    liveCaption_ = text;
    layoutCaptions();
}

void StageView::hideNameTag() {
    ++nameNumber;
    if (nameBox->opacity() != 0) animateChanges(0.4, TimingCurve::linear(), [&] { nameBox->setOpacity(0); });
}

void StageView::hideKeycaps() {
    ++keysNumber;
    if (keysBox->opacity() != 0) animateChanges(0.4, TimingCurve::linear(), [&] { keysBox->setOpacity(0); });
}

} // namespace vx

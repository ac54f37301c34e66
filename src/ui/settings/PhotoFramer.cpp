#include "ui/settings/PhotoFramer.h"

#include "controls/LabeledSlider.h"
#include "controls/Palette.h"
#include "controls/PillButton.h"
#include "controls/SettingBinding.h"
#include "model/StageSettings.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace vx {

namespace {

const QString kHint = QStringLiteral("Drag to move the photo in the circle");

// The names say how the photo moves in the circle; the crop centre moves the other way.
struct Nudge {
    const char* name;
    double dx, dy;
};
constexpr Nudge kNudges[] = {
    {"Move left", 0.05, 0},
    {"Move right", -0.05, 0},
    {"Move up", 0, 0.05},
    {"Move down", 0, -0.05},
};

double clampTo(double value, double lower, double upper) {
    return std::min(upper, std::max(value, lower));
}

} // namespace

PhotoCircle::PhotoCircle(PhotoFramer& framer, double side, QWidget* parent)
    : QWidget(parent), framer_(framer) {
    AccessibleControl::install();
    const int px = int(std::ceil(side));
    setFixedSize(px, px);
    setAccessibleName(QStringLiteral("Presenter photo"));
    setAccessibleDescription(kHint);
    setToolTip(kHint);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setCursor(Qt::OpenHandCursor);
}

QStringList PhotoCircle::accessibleActions() const {
    QStringList names;
    for (const auto& n : kNudges)
        names << QString::fromLatin1(n.name);
    return names;
}

void PhotoCircle::doAccessibleAction(const QString& name) {
    for (const auto& n : kNudges)
        if (name == QLatin1String(n.name)) framer_.nudgePhoto(n.dx, n.dy);
}

bool PhotoCircle::insideCircle(QPointF at) const {
    const double r = framer_.side() / 2;
    return std::hypot(at.x() - r, at.y() - r) <= r;
}

void PhotoCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(0, 0, framer_.side(), framer_.side());
    QPainterPath circle;
    circle.addEllipse(frame);
    if (const auto picture = framer_.photoPreview()) {
        p.save();
        p.setClipPath(circle);
        p.drawImage(frame, *picture);
        p.restore();
    }
    p.setPen(QPen(Palette::hairline().in(this), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(frame.adjusted(0.5, 0.5, -0.5, -0.5));
}

bool PhotoCircle::event(QEvent* e) {
    if (e->type() != QEvent::NativeGesture) return QWidget::event(e);
    auto* gesture = static_cast<QNativeGestureEvent*>(e);
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        pinch_ = 1;
        break;
    case Qt::ZoomNativeGesture:
        pinch_ *= 1 + gesture->value();
        // Changes under one hundredth are the fingers resting, not a pinch.
        if (framer_.pinching() || std::abs(pinch_ - 1) >= 0.01) framer_.pinchChanged(pinch_);
        break;
    case Qt::EndNativeGesture:
        framer_.pinchEnded();
        break;
    default:
        return QWidget::event(e);
    }
    e->accept();
    return true;
}

void PhotoCircle::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !insideCircle(e->position())) {
        e->ignore();
        return;
    }
    pressedAt_ = e->position();
    dragging_ = false;
}

void PhotoCircle::mouseMoveEvent(QMouseEvent* e) {
    if (!pressedAt_) return;
    const QPointF moved = e->position() - *pressedAt_;
    if (!dragging_ && std::hypot(moved.x(), moved.y()) < 1) return;
    if (!dragging_) setCursor(Qt::ClosedHandCursor);
    dragging_ = true;
    framer_.dragChanged(moved);
}

void PhotoCircle::mouseReleaseEvent(QMouseEvent*) {
    if (dragging_) framer_.dragEnded();
    if (dragging_) setCursor(Qt::OpenHandCursor);
    pressedAt_.reset();
    dragging_ = false;
}

PhotoFramer::PhotoFramer(StageSettings& settings, QImage photo, double side, double zoomMin, double zoomMax,
                         QWidget* parent)
    : QWidget(parent), settings_(settings), photo_(std::move(photo)), side_(side), zoomMin_(zoomMin),
      zoomMax_(zoomMax) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    circle_ = new PhotoCircle(*this, side_, this);
    row->addWidget(circle_, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    using S = StageSettings::Setting;
    const auto zoomBinding =
        settingBinding<double>(&settings_, S::presenterPhotoZoom, &StageSettings::presenterPhotoZoom,
                               &StageSettings::setPresenterPhotoZoom);
    column->addWidget(new LabeledSlider(QStringLiteral("Zoom"), QStringLiteral("Photo zoom"), zoomBinding,
                                        zoomMin_, zoomMax_, 34, this));
    column->addWidget(new PillButton(
                          QStringLiteral("Fit the whole photo"),
                          QStringLiteral("arrow.down.right.and.arrow.up.left"), QString(),
                          [this] { fitWholePhoto(); }, this),
                      0, Qt::AlignLeading);
    row->addLayout(column, 1);

    connect(&settings_, &StageSettings::changed, this, [this](S s) {
        if (s == S::presenterPhotoZoom || s == S::presenterPhotoX || s == S::presenterPhotoY)
            circle_->update();
    });
}

double PhotoFramer::zoom() const {
    // The crop rule's floor of 1 also holds for the drag: a stored zoom below 1 would scale the drag
    // past the photo, and a zoom of 0 would divide by zero.
    return std::max(1.0, settings_.presenterPhotoZoom());
}

PhotoOffsetRange PhotoFramer::photoOffsetRange(QSize photo, double zoom) {
    const double w = photo.width(), h = photo.height();
    if (w <= 0 || h <= 0) return {0.5, 0.5, 0.5, 0.5};
    const double half = std::min(w, h) / std::max(1.0, zoom) / 2;
    return {half / w, 1 - half / w, half / h, 1 - half / h};
}

PhotoOffsetRange PhotoFramer::photoOffsetRange() const {
    return photoOffsetRange(photo_.size(), zoom());
}

QPointF PhotoFramer::clampedCentre(const PhotoOffsetRange& r) const {
    return {clampTo(settings_.presenterPhotoX(), r.xMin, r.xMax),
            clampTo(settings_.presenterPhotoY(), r.yMin, r.yMax)};
}

std::optional<QImage> PhotoFramer::photoPreview() const {
    return StageSettings::croppedPhoto(photo_, zoom(), settings_.presenterPhotoX(),
                                       settings_.presenterPhotoY());
}

void PhotoFramer::storeCentre(double x, double y) {
    settings_.setPresenterPhotoX(x);
    settings_.setPresenterPhotoY(y);
}

void PhotoFramer::nudgePhoto(double dx, double dy) {
    const PhotoOffsetRange r = photoOffsetRange();
    const QPointF start = clampedCentre(r);
    storeCentre(clampTo(start.x() + dx, r.xMin, r.xMax), clampTo(start.y() + dy, r.yMin, r.yMax));
}

void PhotoFramer::fitWholePhoto() {
    settings_.setPresenterPhotoZoom(1);
    settings_.setPresenterPhotoX(0.5);
    settings_.setPresenterPhotoY(0.5);
}

void PhotoFramer::dragChanged(QPointF translation) {
    const double w = photo_.width(), h = photo_.height();
    if (w <= 0 || h <= 0 || side_ <= 0) return;
    const PhotoOffsetRange r = photoOffsetRange();
    if (!dragStart_) dragStart_ = clampedCentre(r);
    const double k = std::min(w, h) / zoom() / side_;
    storeCentre(clampTo(dragStart_->x() - translation.x() * k / w, r.xMin, r.xMax),
                clampTo(dragStart_->y() - translation.y() * k / h, r.yMin, r.yMax));
}

void PhotoFramer::pinchChanged(double magnification) {
    if (!zoomStart_) zoomStart_ = settings_.presenterPhotoZoom();
    settings_.setPresenterPhotoZoom(clampTo(*zoomStart_ * magnification, zoomMin_, zoomMax_));
}

} // namespace vx

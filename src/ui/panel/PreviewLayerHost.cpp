#include "ui/panel/PreviewLayerHost.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "base/Clock.h"
#include "stage/layers/Compositor.h"
#include "stage/layers/LayerPainting.h"
#include "stage/layers/ShrinkPicture.h"
#include "stage/layers/Transaction.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <QWindow>
#include <typeinfo>

namespace vx {

namespace {
// A premultiplied pixel times a cover of 0 to 255.
quint32 timesCover(quint32 pixel, quint32 cover) {
    quint32 redBlue = (pixel & 0xff00ffu) * cover;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    quint32 alphaGreen = ((pixel >> 8) & 0xff00ffu) * cover;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return alphaGreen | redBlue;
}

// A band of the picture, opaque: a new picture repaints it alone, not the window beneath it.
class PictureBand : public QWidget, public DecorativeView {
public:
    PictureBand(QWidget* parent, std::function<void(QWidget*)> paint) : QWidget(parent), paint_(std::move(paint)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override { paint_(this); }

private:
    std::function<void(QWidget*)> paint_;
};
} // namespace

PreviewLayerHost::PreviewLayerHost(LayerPtr layer, std::function<void(bool)> onVisible,
                                   std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent), layer_(std::move(layer)), onVisible_(std::move(onVisible)), clock_(std::move(clock)),
      compositor_(std::make_unique<Compositor>(layer_)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (auto& band : bands_)
        band = new PictureBand(this, [this](QWidget* b) { paintBand(b); });
}

PreviewLayerHost::~PreviewLayerHost() {
    if (watched_) watched_->removeEventFilter(this);
    if (visible_) {
        visible_ = false;
        if (onVisible_) onVisible_(false);
    }
}

void PreviewLayerHost::watchWindow() {
    QWindow* now = window()->windowHandle();
    if (now == watched_) return;
    if (watched_) watched_->removeEventFilter(this);
    watched_ = now;
    if (watched_) watched_->installEventFilter(this);
}

void PreviewLayerHost::report() {
    // The test is on the window, not the host's geometry: a host scrolled out of view in a
    // visible window still counts as visible.
    const bool now = isVisible() && watched_ && watched_->isVisible() && watched_->isExposed();
    if (now == visible_) return;
    visible_ = now;
    if (visible_) {
        frames_ = std::make_unique<Timer>(clock_);
        frames_->start(1.0 / 30.0, true, [this] { tick(); });
    } else {
        frames_.reset();
    }
    if (onVisible_) onVisible_(now);
}

void PreviewLayerHost::tick() {
    const bool changed = isPlainPicture() ? layer_->treeVersion() != plainVersion_ : compositor_->needsFrame();
    if (!changed) return;
    // The bands repaint alone; only the rounded corners show what lies beneath.
    for (QWidget* band : bands_)
        band->update();
    for (const QRect& corner : corners())
        update(corner);
}

QRegion PreviewLayerHost::outsideBands() const {
    QRegion rest(rect());
    for (const QWidget* band : bands_)
        rest -= band->geometry();
    return rest;
}

std::vector<QRect> PreviewLayerHost::corners() const {
    const QRegion rest = outsideBands();
    return {rest.begin(), rest.end()};
}

void PreviewLayerHost::setCornerRadius(double radius) {
    radius_ = radius;
    placeBands();
}

void PreviewLayerHost::placeBands() {
    // A middle band the full height, and one each side between the corners.
    const int k = std::min({int(std::ceil(radius_)), width() / 2, height() / 2});
    bands_[0]->setGeometry(rect().adjusted(k, 0, -k, 0));
    bands_[1]->setGeometry(QRect(0, k, k, height() - 2 * k));
    bands_[2]->setGeometry(QRect(width() - k, k, k, height() - 2 * k));
}

void PreviewLayerHost::scheduleReport() {
    // Qt hides a widget while it changes parent and the new parent shows it again; looking once
    // the event loop is back sees only where the host ended up, so a move between two visible
    // windows reports nothing.
    if (reportPending_) return;
    reportPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            reportPending_ = false;
            watchWindow();
            report();
        },
        Qt::QueuedConnection);
}

bool PreviewLayerHost::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::WinIdChange) scheduleReport();
    return handled;
}

bool PreviewLayerHost::eventFilter(QObject* watched, QEvent* e) {
    if (watched == watched_ && (e->type() == QEvent::Expose || e->type() == QEvent::Show ||
                                e->type() == QEvent::Hide || e->type() == QEvent::WindowStateChange))
        scheduleReport();
    return QWidget::eventFilter(watched, e);
}

void PreviewLayerHost::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    scheduleReport();
}

void PreviewLayerHost::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    scheduleReport();
}

void PreviewLayerHost::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fitLayer();
    placeBands();
}

void PreviewLayerHost::fitLayer() {
    // Like a layer-backed view, the host gives its layer its own size; the producer fills it.
    withoutActions([&] { layer_->setFrame(QRectF(0, 0, width(), height())); });
}

bool PreviewLayerHost::isPlainPicture() const {
    const Layer& l = *layer_;
    return typeid(l) == typeid(Layer) && !l.contents().isNull() && l.sublayers().empty() && !l.mask() &&
           !l.isHidden() && l.animationKeys().empty() && l.opacity() >= 1 && l.backgroundColor().alpha() == 255 &&
           l.cornerRadius() == 0 && l.borderWidth() == 0 && l.shadowOpacity() == 0 && !l.hasBlurFilter() &&
           l.transform().isIdentity() && l.contentsGravity() == ContentsGravity::resizeAspect &&
           l.frame() == QRectF(rect());
}

QImage PreviewLayerHost::plainPicture(QSize pixels) {
    const QImage& contents = layer_->contents();
    const QColor background = layer_->backgroundColor();
    plainVersion_ = layer_->treeVersion();
    const QImage& copy = layer_->shownCopy();
    if (contents.cacheKey() == plain_.key && copy.cacheKey() == plainCopy_ && pixels == plain_.image.size() &&
        background == plainBackground_)
        return plain_.image;
    // The picture fitted on whole pixels; the background shows only where it does not fill the host.
    const QRect fit = aspectFitPixels(contents.size(), pixels);
    // The producer's copy at this size where it made one.
    const QImage reduced = copy.size() == fit.size() ? copy : shrinkPicture(contents, fit.size());
    // The last picture's memory when nobody holds it any more.
    QImage whole = std::move(plain_.image);
    if (whole.size() != pixels || whole.format() != QImage::Format_RGB32 || !whole.isDetached())
        whole = QImage(pixels, QImage::Format_RGB32);
    if (background == Qt::black && fit.size() == pixels) {
        // Over black a premultiplied pixel keeps its colour: made opaque, the window draws it as a
        // plain copy.
        const QImage source = reduced.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < pixels.height(); ++y) {
            const auto* from = reinterpret_cast<const quint32*>(source.constScanLine(y));
            auto* to = reinterpret_cast<quint32*>(whole.scanLine(y));
            for (int x = 0; x < pixels.width(); ++x)
                to[x] = from[x] | 0xff000000u;
        }
    } else {
        whole.fill(background);
        QPainter(&whole).drawImage(fit.topLeft(), reduced);
    }
    plain_ = {contents.cacheKey(), QRectF(fit), whole};
    plainBackground_ = background;
    plainCopy_ = copy.cacheKey();
    return whole;
}

QImage PreviewLayerHost::picture() {
    const QSize pixels = size() * devicePixelRatioF();
    layer_->setShownPixels(pixels);
    // A layer that holds nothing but a picture is reduced to the host's size straight, without
    // composing it: the painter's smooth scale costs several times more for each new picture.
    if (!pixels.isEmpty() && isPlainPicture()) return plainPicture(pixels);
    compositor_->setOutputSize(pixels);
    return compositor_->frame();
}

void PreviewLayerHost::paintEvent(QPaintEvent*) {
    // The rounded corners; the bands between them paint themselves.
    const std::vector<QRect> pieces = corners();
    if (pieces.empty()) return;
    const QImage composed = picture(); // the host's size in device pixels: copied, not scaled
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (composed.size() != pixels) return;
    if (cornerShape_.isNull() || cornerShape_.size() != pixels || cornerShapeRadius_ != radius_) {
        // The rounded shape's cover, drawn once: each corner's picture is cut by it, which costs
        // far less than clipping to the shape for every picture.
        cornerShape_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        cornerShape_.fill(Qt::transparent);
        QPainter q(&cornerShape_);
        q.setRenderHint(QPainter::Antialiasing);
        q.scale(ratio, ratio);
        q.fillPath(roundedRect(rect(), radius_), Qt::white);
        cornerShapeRadius_ = radius_;
    }
    // Each corner's picture times the shape's cover, over black where the picture may be clear.
    const QImage source = composed.format() == QImage::Format_RGB32
                              ? composed
                              : composed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const quint32 under = coversItself() ? 0 : 0xff000000u;
    QPainter p(this);
    for (const QRect& corner : pieces) {
        const QRect device = QRectF(QPointF(corner.topLeft()) * ratio, QSizeF(corner.size()) * ratio).toAlignedRect() &
                             QRect(QPoint(0, 0), pixels);
        QImage piece(device.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < device.height(); ++y) {
            const auto* from = reinterpret_cast<const quint32*>(source.constScanLine(device.y() + y)) + device.x();
            const auto* cover = reinterpret_cast<const quint32*>(cornerShape_.constScanLine(device.y() + y)) + device.x();
            auto* to = reinterpret_cast<quint32*>(piece.scanLine(y));
            for (int x = 0; x < device.width(); ++x)
                to[x] = timesCover(from[x] | under, cover[x] >> 24);
        }
        p.drawImage(QRectF(QPointF(device.topLeft()) / ratio, QSizeF(device.size()) / ratio), piece);
    }
}

bool PreviewLayerHost::coversItself() const {
    // A layer with an opaque background covers the picture by itself.
    return layer_->backgroundColor().alpha() == 255;
}

void PreviewLayerHost::paintBand(QWidget* band) {
    const QImage composed = picture();
    QPainter p(band);
    const QRect r = band->rect();
    if (!coversItself()) p.fillRect(r, Qt::black);
    const qreal ratio = devicePixelRatioF();
    p.drawImage(QRectF(r), composed, QRectF(QPointF(band->pos()) * ratio, QSizeF(r.size()) * ratio));
}

SamplePicture::SamplePicture(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SamplePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.setClipPath(roundedRect(r, radius_));
    QLinearGradient back(r.topLeft(), r.bottomLeft());
    back.setColorAt(0, sRGBColor(0.11, 0.11, 0.11));
    back.setColorAt(1, sRGBColor(0.04, 0.04, 0.04));
    p.fillRect(r, back);

    // The mock document, 22 in from the top leading corner.
    auto bar = [&](const QRectF& b, const QBrush& fill) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(roundedRect(b, 3));
    };
    double y = 22;
    bar(QRectF(22, y, 150, 12), QColor(255, 255, 255, int(0.85 * 255)));
    y += 12 + 9;
    bar(QRectF(22, y, 210, 7), QColor(255, 255, 255, int(0.30 * 255)));
    y += 7 + 9;
    bar(QRectF(22, y, 180, 7), QColor(255, 255, 255, int(0.30 * 255)));
    y += 7 + 9 + 6;
    const double heights[] = {28, 44, 36, 60, 52, 74};
    const double chartBottom = y + 74;
    double x = 22;
    for (double h : heights) {
        const QRectF b(x, chartBottom - h, 16, h);
        bar(b, Palette::brandGradient(b));
        x += 16 + 7;
    }

    // The presenter badge, 12 in from the bottom trailing corner.
    const QRectF badge(r.right() - 12 - 58, r.bottom() - 12 - 58, 58, 58);
    QLinearGradient fill(badge.topLeft(), badge.bottomLeft());
    fill.setColorAt(0, Palette::brandAmber());
    fill.setColorAt(1, Palette::brandOrange());
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(badge);
    QColor person = Palette::onBrand();
    person.setAlphaF(0.85f);
    const double side = SymbolIcon::side(26);
    SymbolIcon::paint(p, QRectF(badge.center().x() - side / 2, badge.center().y() - side / 2, side, side),
                      QStringLiteral("person.fill"), person);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(badge.adjusted(1, 1, -1, -1));
}

} // namespace vx

#include "stage/elements/IdleScreen.h"

#include "stage/elements/ElementLooks.h"
#include "stage/elements/IdleScreenText.h"
#include "stage/layers/Transaction.h"

#include <QPainter>
#include <QSvgRenderer>

namespace vx {

namespace {

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// The program's own logo, drawn once large enough for any stage.
const QImage& appLogo() {
    static const QImage logo = [] {
        QImage img(512, 512, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QSvgRenderer svg(QStringLiteral(":/stage/Logo.svg"));
        QPainter p(&img);
        svg.render(&p);
        return img;
    }();
    return logo;
}

bool hasArea(const QImage& img) {
    return img.width() > 0 && img.height() > 0;
}

} // namespace

IdleScreen::IdleScreen(const StageState& stage, std::shared_ptr<Clock> clock)
    : stage_(stage), clock_(std::move(clock)) {
    withoutActions([&] {
        background_->setContentsGravity(ContentsGravity::resizeAspectFill);
        background_->setMasksToBounds(true);
        scrim_->setBackgroundColor(blackAt(look_.idleBackgroundShade));
        background_->addSublayer(video_);
        background_->addSublayer(scrim_);
        image_->setContentsGravity(ContentsGravity::resizeAspect);
        for (const auto& t : {title_, subtitle_, countdown_}) {
            t->setShadowColor(Qt::black);
            t->setShadowOffset(QPointF(0, -1));
            t->setShadowRadius(6);
            textLook(t, Qt::white, Qt::AlignHCenter, TextTruncation::end);
        }
    });
}

bool IdleScreen::apply(const IdleLook& look) {
    if (look == look_) return false;
    const bool newVideo = look_.idleBackgroundVideo != look.idleBackgroundVideo;
    look_ = look;
    if (newVideo) videoChanged();
    withoutActions([&] { scrim_->setBackgroundColor(blackAt(look_.idleBackgroundShade)); });
    return true;
}

std::optional<QString> IdleScreen::countdownText() const {
    if (!countdownEnd_) return std::nullopt;
    return countdownDigits(clock_->wallNow().msecsTo(*countdownEnd_));
}

bool IdleScreen::hasBackground() const {
    return !look_.idleBackground.isNull() || look_.idleBackgroundVideo.has_value();
}

QColor IdleScreen::textColour(const QColor& backdrop) const {
    if (hasBackground()) return Qt::white;
    QColor c = backdrop.toRgb();
    if (!c.isValid()) c = Qt::black;
    const double luma = 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF();
    return luma > 0.6 ? QColor::fromRgbF(0.1f, 0.1f, 0.1f, 1) : QColor(Qt::white);
}

void IdleScreen::videoChanged() {
    videoPoster_ = QImage();
    videoPlaying_ = false;
    withoutActions([&] { video_->setContents(QImage()); });
    if (onVideoChange) onVideoChange(look_.idleBackgroundVideo);
}

bool IdleScreen::setVideoPoster(const QImage& poster) {
    if (!look_.idleBackgroundVideo) return false;
    videoPoster_ = poster;
    return true;
}

void IdleScreen::setVideoFrame(const QImage& frame) {
    if (!look_.idleBackgroundVideo) return;
    withoutActions([&] { video_->setContents(frame); });
}

void IdleScreen::setVideoPlaying(bool playing) {
    if (playing == videoPlaying_) return;
    videoPlaying_ = playing;
    if (onVideoPlaying) onVideoPlaying(playing);
}

void IdleScreen::layout(const QColor& backdrop, double cardTop) {
    const std::optional<QString> c = countdownText();
    const QString title =
        countdownHeading(countdownEnd_.has_value(), c.has_value(), look_.idleTitle, look_.countdownTitle);
    const bool background = hasBackground();

    const bool off = stage_.hasPicture;
    background_->setHidden(off || !background);
    image_->setHidden(off || look_.idleLogoHidden);
    title_->setHidden(off || title.isEmpty());
    subtitle_->setHidden(off || look_.idleSubtitle.isEmpty());
    countdown_->setHidden(off || !c);

    if (look_.idleBackgroundVideo) setVideoPlaying(!off);
    if (off) return;
    const double W = stage_.width(), H = stage_.height();
    if (H <= 0) return;
    const double midX = W / 2, midY = H / 2;

    const QRectF b = stage_.bounds();
    background_->setFrame(b);
    video_->setFrame(b);
    video_->setContentsGravity(ContentsGravity::resizeAspectFill);
    scrim_->setFrame(b);
    background_->setContents(!look_.idleBackground.isNull() ? look_.idleBackground : videoPoster_);

    const double shadow = background ? 0.45 : 0;
    for (const auto& t : {title_, subtitle_, countdown_})
        t->setShadowOpacity(shadow);

    const double Ts = std::max(13.0, 0.042 * H);
    const double t = title.isEmpty() ? 0 : 1.5 * Ts;
    const double Ss = std::max(11.0, 0.028 * H);
    const double s = look_.idleSubtitle.isEmpty() ? 0 : 1.6 * Ss;
    const double Cs = std::max(30.0, 0.13 * H);
    const double d = c ? 1.25 * Cs : 0;

    double lw = 0, lh = 0, g = 0;
    if (!look_.idleLogoHidden) {
        g = 0.04 * H;
        const QImage& picture = look_.idleImage;
        if (hasArea(picture)) {
            image_->setContents(picture);
            const double k = std::min(0.5 * H / picture.height(), 0.6 * W / picture.width());
            lw = picture.width() * k;
            lh = picture.height() * k;
        } else {
            image_->setContents(appLogo());
            lw = lh = std::min(200.0, H * (c ? 0.16 : 0.26));
        }
    }

    const double total = t + (lh + g) + d + s;
    double top = midY + total / 2;
    if (cardTop > top - total) top = std::min(H, cardTop + total);

    image_->setFrame(QRectF(midX - lw / 2, top - lh, lw, lh));

    const QColor colour = textColour(backdrop);
    const double y1 = top - (lh + g) - t;
    title_->setString(title);
    title_->setFont(TextLayer::systemFont(Ts, QFont::DemiBold));
    title_->setForegroundColor(withAlpha(colour, 0.9));
    title_->setFrame(QRectF(0.1 * W, y1, 0.8 * W, t));

    const double y2 = y1 - d;
    countdown_->setString(c.value_or(QString()));
    countdown_->setFont(TextLayer::systemFont(Cs, QFont::Bold, true));
    countdown_->setForegroundColor(colour);
    countdown_->setFrame(QRectF(0.1 * W, y2, 0.8 * W, d));

    subtitle_->setString(look_.idleSubtitle);
    subtitle_->setFont(TextLayer::systemFont(Ss, QFont::Normal));
    subtitle_->setForegroundColor(withAlpha(colour, 0.6));
    subtitle_->setFrame(QRectF(0.1 * W, y2 - s, 0.8 * W, s));
}

} // namespace vx

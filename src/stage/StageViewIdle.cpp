// The idle screen: background picture or video under a scrim, the logo, title, countdown and
// subtitle column, and the presenter card.
#include "stage/StageView.h"

#include "base/Clock.h"
#include "stage/IdleScreenText.h"
#include "stage/layers/Transaction.h"

#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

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

// The initials disc's fill, brand amber at the top left to brand orange at the bottom right.
const QImage& initialsGradient() {
    static const QImage fill = [] {
        QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
        QLinearGradient g(0, 0, 64, 64);
        g.setColorAt(0, QColor::fromRgbF(0.91f, 0.675f, 0.227f));
        g.setColorAt(1, QColor::fromRgbF(0.937f, 0.592f, 0.102f));
        QPainter p(&img);
        p.fillRect(img.rect(), g);
        return img;
    }();
    return fill;
}

bool hasArea(const QImage& img) {
    return img.width() > 0 && img.height() > 0;
}

} // namespace

std::optional<QString> StageView::countdownText() const {
    if (!countdownEnd_) return std::nullopt;
    return countdownDigits(clock_->wallNow().msecsTo(*countdownEnd_));
}

void StageView::setCountdownEnd(std::optional<QDateTime> end) {
    countdownEnd_ = std::move(end);
    withoutActions([&] { layoutIdleScreen(); });
}

void StageView::countdownTimerFired() {
    withoutActions([&] { layoutIdleScreen(); });
}

bool StageView::hasIdleBackground() const {
    return !idleBackground.isNull() || idleBackgroundVideo.has_value();
}

QColor StageView::idleTextColour() const {
    if (hasIdleBackground()) return Qt::white;
    QColor c = backdrop_.toRgb();
    if (!c.isValid()) c = Qt::black;
    const double luma = 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF();
    return luma > 0.6 ? QColor::fromRgbF(0.1f, 0.1f, 0.1f, 1) : QColor(Qt::white);
}

void StageView::idleVideoChanged() {
    idleVideoPoster_ = QImage();
    idleVideoPlaying_ = false;
    withoutActions([&] { idleVideoLayer->setContents(QImage()); });
    if (onIdleVideoChange) onIdleVideoChange(idleBackgroundVideo);
}

void StageView::setIdleVideoPoster(const QImage& poster) {
    if (!idleBackgroundVideo) return;
    idleVideoPoster_ = poster;
    withoutActions([&] { layoutIdleScreen(); });
}

void StageView::setIdleVideoFrame(const QImage& frame) {
    if (!idleBackgroundVideo) return;
    withoutActions([&] { idleVideoLayer->setContents(frame); });
}

void StageView::setIdleVideoPlaying(bool playing) {
    if (playing == idleVideoPlaying_) return;
    idleVideoPlaying_ = playing;
    if (onIdleVideoPlaying) onIdleVideoPlaying(playing);
}

void StageView::layoutIdleScreen() {
    const std::optional<QString> c = countdownText();
    const QString title =
        countdownHeading(countdownEnd_.has_value(), c.has_value(), idleTitle, countdownTitle);
    const bool background = hasIdleBackground();

    const bool off = hasPicture_;
    idleBackgroundLayer->setHidden(off || !background);
    idleImageLayer->setHidden(off || idleLogoHidden);
    idleTitleLayer->setHidden(off || title.isEmpty());
    idleSubtitleLayer->setHidden(off || idleSubtitle.isEmpty());
    countdownLayer->setHidden(off || !c);
    presenterCard->setHidden(off || !presenter);

    if (idleBackgroundVideo) setIdleVideoPlaying(!off);
    if (off) return;
    const double W = width(), H = height();
    if (H <= 0) return;
    const double midX = W / 2, midY = H / 2;

    const QRectF b = bounds();
    idleBackgroundLayer->setFrame(b);
    idleVideoLayer->setFrame(b);
    idleVideoLayer->setContentsGravity(ContentsGravity::resizeAspectFill);
    idleScrim->setFrame(b);
    idleBackgroundLayer->setContents(!idleBackground.isNull() ? idleBackground : idleVideoPoster_);

    const double shadow = background ? 0.45 : 0;
    for (const auto& t : {idleTitleLayer, idleSubtitleLayer, countdownLayer})
        t->setShadowOpacity(shadow);

    const double Ts = std::max(13.0, 0.042 * H);
    const double t = title.isEmpty() ? 0 : 1.5 * Ts;
    const double Ss = std::max(11.0, 0.028 * H);
    const double s = idleSubtitle.isEmpty() ? 0 : 1.6 * Ss;
    const double Cs = std::max(30.0, 0.13 * H);
    const double d = c ? 1.25 * Cs : 0;

    double lw = 0, lh = 0, g = 0;
    if (!idleLogoHidden) {
        g = 0.04 * H;
        if (hasArea(idleImage)) {
            idleImageLayer->setContents(idleImage);
            const double k = std::min(0.5 * H / idleImage.height(), 0.6 * W / idleImage.width());
            lw = idleImage.width() * k;
            lh = idleImage.height() * k;
        } else {
            idleImageLayer->setContents(appLogo());
            lw = lh = std::min(200.0, H * (c ? 0.16 : 0.26));
        }
    }

    const double total = t + (lh + g) + d + s;
    double top = midY + total / 2;
    const double cardLimit = layoutPresenterCard();
    if (cardLimit > top - total) top = std::min(H, cardLimit + total);

    idleImageLayer->setFrame(QRectF(midX - lw / 2, top - lh, lw, lh));

    const QColor colour = idleTextColour();
    const double y1 = top - (lh + g) - t;
    idleTitleLayer->setString(title);
    idleTitleLayer->setFont(TextLayer::systemFont(Ts, QFont::DemiBold));
    idleTitleLayer->setForegroundColor(withAlpha(colour, 0.9));
    idleTitleLayer->setFrame(QRectF(0.1 * W, y1, 0.8 * W, t));

    const double y2 = y1 - d;
    countdownLayer->setString(c.value_or(QString()));
    countdownLayer->setFont(TextLayer::systemFont(Cs, QFont::Bold, true));
    countdownLayer->setForegroundColor(colour);
    countdownLayer->setFrame(QRectF(0.1 * W, y2, 0.8 * W, d));

    idleSubtitleLayer->setString(idleSubtitle);
    idleSubtitleLayer->setFont(TextLayer::systemFont(Ss, QFont::Normal));
    idleSubtitleLayer->setForegroundColor(withAlpha(colour, 0.6));
    idleSubtitleLayer->setFrame(QRectF(0.1 * W, y2 - s, 0.8 * W, s));
}

double StageView::layoutPresenterCard() {
    if (!presenter || presenterCard->isHidden()) return 0;
    const Presenter& p = *presenter;
    const double W = width(), H = height();

    const QFont nameFont = TextLayer::systemFont(std::max(12.0, 0.03 * H), QFont::DemiBold);
    const QFont detailFont = TextLayer::systemFont(std::max(10.0, 0.021 * H), QFont::Normal);
    const double n = p.name.isEmpty() ? 0 : std::ceil(1.3 * nameFont.pointSizeF());
    const double e = p.detail.isEmpty() ? 0 : std::ceil(1.35 * detailFont.pointSizeF());
    const double b = n + e;

    const QString initials = initialsOf(p.name);
    const bool photo = !p.photo.isNull();
    const bool avatar = photo || !initials.isEmpty();
    const double A = avatar ? std::max(34.0, 0.085 * H) : 0;
    const double pad = 0.24 * std::max(b, A);

    const double tw = std::min(0.42 * W, std::ceil(std::max(TextLayer::lineWidth(nameFont, p.name),
                                                            TextLayer::lineWidth(detailFont, p.detail))));
    const double tx = pad + (avatar ? A + 0.85 * pad : 0);

    double lw = 0, lh = 0;
    if (p.logo.height() >= 1) {
        lh = std::max(18.0, std::min(0.07 * H, 0.7 * std::max(A, b)));
        lw = std::min(0.14 * W, p.logo.width() * lh / p.logo.height());
    }
    if (lw <= 0) lw = lh = 0;
    const double logoRoom = lw > 0 ? 1.1 * pad + lw : 0;

    const double cw = tx + tw + logoRoom + 1.4 * pad;
    const double ch = std::max(b, A) + 2 * pad;
    const double m = 0.05 * H;
    QPointF origin;
    switch (presenterSpot) {
    case PresenterSpot::topLeft:
        origin = {m, H - m - ch};
        break;
    case PresenterSpot::topRight:
        origin = {W - m - cw, H - m - ch};
        break;
    case PresenterSpot::bottomLeft:
        origin = {m, m};
        break;
    case PresenterSpot::bottom:
        origin = {W / 2 - cw / 2, m};
        break;
    case PresenterSpot::bottomRight:
        origin = {W - m - cw, m};
        break;
    }
    const QRectF card = QRectF(origin, QSizeF(cw, ch)).toAlignedRect().toRectF();
    presenterCard->setFrame(card);
    presenterCard->setCornerRadius(std::min(18.0, 0.28 * ch));

    const QRectF avatarRect(pad, (ch - A) / 2, A, A);
    presenterPhoto->setHidden(!photo);
    presenterPhoto->setContents(p.photo);
    presenterPhoto->setFrame(avatarRect);
    presenterPhoto->setCornerRadius(A / 2);
    presenterPhoto->setBorderWidth(std::max(1.0, 0.035 * A));
    presenterInitials->setHidden(photo || initials.isEmpty());
    presenterInitials->setContents(initialsGradient());
    presenterInitials->setContentsGravity(ContentsGravity::resize);
    presenterInitials->setFrame(avatarRect);
    presenterInitials->setCornerRadius(A / 2);
    const double labelSize = 0.38 * A;
    presenterInitialsLabel->setString(initials);
    presenterInitialsLabel->setFont(TextLayer::systemFont(labelSize, QFont::Bold));
    presenterInitialsLabel->setFrame(QRectF(0, (A - 1.25 * labelSize) / 2, A, 1.25 * labelSize));

    const double tt = (ch + b) / 2;
    presenterName->setString(p.name);
    presenterName->setFont(nameFont);
    presenterName->setFrame(QRectF(tx, tt - n, tw, n));
    presenterDetail->setString(p.detail);
    presenterDetail->setFont(detailFont);
    presenterDetail->setFrame(QRectF(tx, tt - n - e, tw, e));

    presenterLogo->setHidden(lw <= 0);
    presenterLogo->setContents(p.logo);
    presenterLogo->setFrame(QRectF(cw - pad - lw, (ch - lh) / 2, lw, lh));

    return presenterSpot == PresenterSpot::bottom ? card.y() + card.height() + 0.04 * H : 0;
}

} // namespace vx

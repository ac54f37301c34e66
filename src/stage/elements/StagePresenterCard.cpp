#include "stage/elements/StagePresenterCard.h"

#include "stage/elements/ElementLooks.h"
#include "stage/elements/IdleScreenText.h"
#include "stage/layers/Transaction.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace vx {

namespace {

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

} // namespace

StagePresenterCard::StagePresenterCard(const StageState& stage) : stage_(stage) {
    withoutActions([&] {
        card_->setBackgroundColor(blackAt(0.62));
        card_->setBorderColor(whiteAt(0.14));
        card_->setBorderWidth(1);
        initials_->setMasksToBounds(true);
        textLook(initialsLabel_, QColor::fromRgbF(0.04f, 0.04f, 0.04f), Qt::AlignHCenter, TextTruncation::none);
        initials_->addSublayer(initialsLabel_);
        photo_->setContentsGravity(ContentsGravity::resizeAspectFill);
        photo_->setMasksToBounds(true);
        photo_->setBorderColor(whiteAt(0.85));
        textLook(name_, Qt::white, Qt::AlignLeft, TextTruncation::end);
        textLook(detail_, whiteAt(0.7), Qt::AlignLeft, TextTruncation::end);
        logo_->setContentsGravity(ContentsGravity::resizeAspect);
        for (const auto& l : {initials_, photo_, Layer::Ptr(name_), Layer::Ptr(detail_), logo_})
            card_->addSublayer(l);
    });
}

bool StagePresenterCard::apply(const PresenterLook& look) {
    if (look == look_) return false;
    look_ = look;
    return true;
}

void StagePresenterCard::setShown(bool shown) {
    card_->setHidden(!shown || !look_.presenter);
}

double StagePresenterCard::layout() {
    if (!look_.presenter || card_->isHidden()) return 0;
    const StagePresenter& p = *look_.presenter;
    const double W = stage_.width(), H = stage_.height();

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
    using PresenterSpot = StageSettingsTypes::PresenterSpot;
    QPointF origin;
    switch (look_.presenterSpot) {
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
    card_->setFrame(card);
    card_->setCornerRadius(std::min(18.0, 0.28 * ch));

    const QRectF avatarRect(pad, (ch - A) / 2, A, A);
    photo_->setHidden(!photo);
    photo_->setContents(p.photo);
    photo_->setFrame(avatarRect);
    photo_->setCornerRadius(A / 2);
    photo_->setBorderWidth(std::max(1.0, 0.035 * A));
    initials_->setHidden(photo || initials.isEmpty());
    initials_->setContents(initialsGradient());
    initials_->setContentsGravity(ContentsGravity::resize);
    initials_->setFrame(avatarRect);
    initials_->setCornerRadius(A / 2);
    const double labelSize = 0.38 * A;
    initialsLabel_->setString(initials);
    initialsLabel_->setFont(TextLayer::systemFont(labelSize, QFont::Bold));
    initialsLabel_->setFrame(QRectF(0, (A - 1.25 * labelSize) / 2, A, 1.25 * labelSize));

    const double tt = (ch + b) / 2;
    name_->setString(p.name);
    name_->setFont(nameFont);
    name_->setFrame(QRectF(tx, tt - n, tw, n));
    detail_->setString(p.detail);
    detail_->setFont(detailFont);
    detail_->setFrame(QRectF(tx, tt - n - e, tw, e));

    logo_->setHidden(lw <= 0);
    logo_->setContents(p.logo);
    logo_->setFrame(QRectF(cw - pad - lw, (ch - lh) / 2, lw, lh));

    return look_.presenterSpot == PresenterSpot::bottom ? card.y() + card.height() + 0.04 * H : 0;
}

} // namespace vx

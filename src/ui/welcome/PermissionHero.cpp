#include "ui/welcome/PermissionHero.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"

#include <QFontMetricsF>
#include <QPainter>

namespace vx {

PermissionHero::PermissionHero(bool allowed, QWidget* parent)
    : Hero(parent), allowed_(allowed), change_(this) {
    setAccessibleName(label(allowed));
    setSwing(0.7);
}

QString PermissionHero::label(bool allowed) {
    return allowed ? QStringLiteral("Picture: Velantrix is switched on under Screen Recording.")
                   : QStringLiteral("Picture: in your desktop's settings, switch on Velantrix under Screen "
                                    "Recording.");
}

void PermissionHero::setAllowed(bool allowed) {
    if (allowed == allowed_) return;
    allowed_ = allowed;
    setAccessibleName(label(allowed));
    change_.start(0, Tween::Curve::spring);
    if (stillPicture()) change_.finish();
    keepPainting();
}

void PermissionHero::paintContent(QPainter& p, const QRectF& card) {
    const QRectF column = card.adjusted(22, 16, -22, -16);
    const QColor ink = Palette::primaryInk().in(this, 0.8);
    const double headerHeight = lineHeight(11.5, QFont::DemiBold);
    const double y = column.top() + headerHeight / 2;
    double x = column.left();
    x += symbolAt(p, QStringLiteral("chevron.left"), 9, x, y, ink) + 6;
    x += symbolAt(p, QStringLiteral("chevron.right"), 9, x, y, faded(ink, 0.4)) + 6;
    textAt(p, QStringLiteral("Screen Recording"), 11.5, QFont::DemiBold, x, y, ink);

    // The list: other apps dimmed around the program's own row.
    const double listTop = column.top() + headerHeight + 10;
    const double width = column.width();
    const QRectF plate(column.left(), listTop, width, 2 * appRowHeight() + 1 + ownRowHeight() + 1);
    paintCard(p, plate, 9, Palette::cardFill().in(this), Palette::hairline().in(this));
    p.save();
    p.setClipPath(roundedRect(plate, 9), Qt::IntersectClip);
    const QColor divider = Palette::hairline().in(this);
    double rowY = listTop;
    paintAppRow(p, QPointF(column.left(), rowY), width, QStringLiteral("video.fill"), SystemHue::blue(),
                QStringLiteral("Meetings"), true);
    rowY += appRowHeight();
    p.fillRect(QRectF(column.left(), rowY, width, 1), divider);
    paintOwnRow(p, QPointF(column.left(), rowY + 1), width);
    rowY += 1 + ownRowHeight();
    p.fillRect(QRectF(column.left(), rowY, width, 1), divider);
    paintAppRow(p, QPointF(column.left(), rowY + 1), width, QStringLiteral("rectangle.dashed"),
                SystemHue::grey(), QStringLiteral("Another app"), false);
    p.restore();

    paintDoneBadge(p, QPointF(card.right() - 10, card.top() + 10),
                   allowed_ ? change_.value() : 1 - change_.value(), this);
}

double PermissionHero::appRowHeight() {
    return 7 + std::max({18.0, lineHeight(11.5), MockSwitch::kHeight}) + 7;
}

double PermissionHero::ownRowHeight() {
    return 3 + 7 + std::max({18.0, lineHeight(11.5, QFont::DemiBold), MockSwitch::kHeight}) + 7 + 3;
}

void PermissionHero::paintAppRow(QPainter& p, QPointF topLeft, double width, const QString& symbol,
                                 const QColor& color, const QString& name, bool on) {
    const double y = topLeft.y() + appRowHeight() / 2;
    p.save();
    p.setOpacity(p.opacity() * 0.45);
    double x = topLeft.x() + 13;
    const QRectF icon(x, y - 9, 18, 18);
    fillPath(p, roundedRect(icon, 4.5), faded(color, 0.8));
    symbolAt(p, symbol, 9, icon.center().x() - SymbolIcon::side(9) / 2, y, Qt::white);
    x += 18 + 8;
    textAt(p, name, 11.5, QFont::Normal, x, y, Palette::primaryInk().in(this));
    MockSwitch{on ? 1.0 : 0.0, true}.paint(
        p, QPointF(topLeft.x() + width - 13 - MockSwitch::kWidth, y - MockSwitch::kHeight / 2), this);
    p.restore();
}

void PermissionHero::paintOwnRow(QPainter& p, QPointF topLeft, double width) {
    const double t = allowed_ ? change_.value() : 1 - change_.value(); // 1 when allowed
    const double nudge = swing();
    const QRectF row = QRectF(topLeft, QSizeF(width, ownRowHeight())).adjusted(3, 3, -3, -3);
    const QColor fill = mixColor(faded(Palette::brandAmber(), 0.13), faded(Palette::successGreen(), 0.18), t);
    const QColor amberBorder = faded(Palette::brandAmber(), mix(0.30, 0.75, nudge));
    const QColor border = mixColor(amberBorder, faded(Palette::successGreen(), 0.6), t);
    paintCard(p, row, 7, fill, border, 1.2);

    const double y = row.center().y();
    double x = row.left() + 10;
    paintLogo(p, QRectF(x, y - 9, 18, 18));
    x += 18 + 8;
    textAt(p, QStringLiteral("Velantrix"), 11.5, QFont::DemiBold, x, y, Palette::primaryInk().in(this));

    const double switchLeft = row.right() - 10 - MockSwitch::kWidth;
    MockSwitch{std::clamp(t, 0.0, 1.0), false}.paint(p, QPointF(switchLeft, y - MockSwitch::kHeight / 2),
                                                     this);

    // The status before the switch: "Allowed" pops in, "Switch on →" fades out.
    const double statusRight = switchLeft - 8;
    if (t > 0) {
        const QFont font = uiFont(9.5, QFont::Bold);
        const double w = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Allowed")) + 14;
        const double h = QFontMetricsF(font).height() + 5;
        p.save();
        p.translate(statusRight - w / 2, y);
        p.scale(std::max(t, 0.00001), std::max(t, 0.00001));
        p.setOpacity(p.opacity() * std::clamp(t, 0.0, 1.0));
        const QRectF badge(-w / 2, -h / 2, w, h);
        fillPath(p, capsule(badge), Palette::successGreen());
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, QStringLiteral("Allowed"));
        p.restore();
    }
    if (t < 1) {
        p.save();
        p.setOpacity(p.opacity() * std::clamp(1 - t, 0.0, 1.0));
        const QColor accent = Palette::accentInk().in(this);
        const double arrow = SymbolIcon::side(10);
        const double arrowLeft = statusRight - arrow - 2 + mix(-1, 2, nudge);
        symbolAt(p, QStringLiteral("arrow.right"), 10, arrowLeft, y, accent);
        const double words = textWidth(QStringLiteral("Switch on"), 9.5, QFont::Bold);
        textAt(p, QStringLiteral("Switch on"), 9.5, QFont::Bold, statusRight - arrow - 2 - 4 - words, y,
               accent);
        p.restore();
    }
}

KeycapsHero::KeycapsHero(QStringList keys, QString caption, bool done, QWidget* parent)
    : Hero(parent), keys_(std::move(keys)), caption_(std::move(caption)), done_(done), stepTween_(this),
      change_(this) {
    setAccessibleName(QStringLiteral("Picture: the shortcut ") + keys_.join(u' ') + QStringLiteral(". ") +
                      caption_);
    setTick(kTick, [this] { tick(); });
}

void KeycapsHero::restart() {
    step_ = 0;
    stepTween_.finish();
}

bool KeycapsHero::keyLit(int index) const {
    if (done_ || stillPicture()) return true;
    return index < step_ && step_ <= keys_.size() + 2;
}

void KeycapsHero::setDone(bool done) {
    if (done == done_) return;
    done_ = done;
    change_.start(0, Tween::Curve::spring);
    if (stillPicture()) change_.finish();
    keepPainting();
}

void KeycapsHero::tick() {
    if (done_) return;
    heroTick(stepTween_, 0.15, Tween::Curve::easeOut, [this] {
        wasLit_.clear();
        for (int i = 0; i < keys_.size(); ++i)
            wasLit_ << keyLit(i);
        step_ = (step_ + 1) % int(keys_.size() + 4);
    });
}

void KeycapsHero::paintContent(QPainter& p, const QRectF& card) {
    QList<HeroKey> caps;
    double rowWidth = 0;
    const double t = stepTween_.value();
    const double settle = change_.value();
    for (int i = 0; i < keys_.size(); ++i) {
        const double now = keyLit(i) ? 1 : 0;
        // A tick eases each key to its new state; `done` springs every key to lit.
        double lit = i < wasLit_.size() ? mix(wasLit_[i] ? 1 : 0, now, t) : now;
        if (change_.running()) lit = done_ ? mix(lit, 1, settle) : lit;
        caps << HeroKey{keys_[i], lit};
        rowWidth += caps.last().size().width() + (i ? 9 : 0);
    }
    const double captionHeight = lineHeight(11, QFont::Medium);
    const double keysHeight = caps.isEmpty() ? 0 : 54;
    const double top = card.center().y() - (keysHeight + (caps.isEmpty() ? 0 : 14) + captionHeight) / 2;
    double x = card.center().x() - rowWidth / 2;
    for (const auto& cap : caps) {
        cap.paint(p, QPointF(x, top), this);
        x += cap.size().width() + 9;
    }
    p.setFont(uiFont(11, QFont::Medium));
    p.setPen(Palette::primaryInk().in(this, 0.6));
    p.drawText(QRectF(card.left(), top + keysHeight + (caps.isEmpty() ? 0 : 14), card.width(), captionHeight),
               Qt::AlignCenter, caption_);
    paintDoneBadge(p, QPointF(card.right() - 10, card.top() + 10), done_ ? settle : 1 - settle, this);
}

} // namespace vx

#include "ui/welcome/PermissionHero.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"
#include "model/KeyCombo.h"

#include <QFontMetricsF>
#include <QPainter>

namespace vx {

PermissionHero::PermissionHero(bool allowed, QWidget* parent)
    : Hero(parent), allowed_(allowed), change_(this) {
    setAccessibleName(label(allowed));
    setSwing(0.7);
    const QRectF column = columnRect();
    const double top = column.top() + lineHeight(11.5, QFont::DemiBold) + 10 + appRowHeight() + 1;
    ownRow_ = QRectF(column.left(), top, column.width(), ownRowHeight()).adjusted(3, 3, -3, -3);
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
    stillChanged();
    keepPainting();
}

double PermissionHero::allowedness() const {
    return allowed_ ? change_.value() : 1 - change_.value();
}

QRectF PermissionHero::columnRect() const {
    return cardRect().adjusted(22, 16, -22, -16);
}

QRectF PermissionHero::ownRowRect() const {
    return ownRow_;
}

QRegion PermissionHero::movingRegion() const {
    if (change_.running()) return QRegion(cardRect().toAlignedRect());
    // Once allowed, nothing that follows the nudge shows.
    if (!allowed_ && swinging()) return QRegion(ownRowRect().toAlignedRect().adjusted(-1, -1, 1, 1));
    return {};
}

void PermissionHero::paintStill(QPainter& p, const QRectF& card) {
    const QRectF column = columnRect();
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
    paintOwnRow(p, ownRowRect());
    rowY += 1 + ownRowHeight();
    p.fillRect(QRectF(column.left(), rowY, width, 1), divider);
    paintAppRow(p, QPointF(column.left(), rowY + 1), width, QStringLiteral("rectangle.dashed"),
                SystemHue::grey(), QStringLiteral("Another app"), false);
    p.restore();

    paintDoneBadge(p, QPointF(card.right() - 10, card.top() + 10), allowedness(), this);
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

double PermissionHero::statusRight(const QRectF& row) const {
    return row.right() - 10 - MockSwitch::kWidth - 8;
}

void PermissionHero::paintOwnRow(QPainter& p, const QRectF& row) {
    // Its outline and the arrow follow the nudge; they are drawn with what moves.
    const double t = allowedness();
    const QColor fill = mixColor(faded(Palette::brandAmber(), 0.13), faded(Palette::successGreen(), 0.18), t);
    paintCard(p, row, 7, fill, Qt::transparent);

    const double y = row.center().y();
    double x = row.left() + 10;
    paintLogo(p, QRectF(x, y - 9, 18, 18));
    x += 18 + 8;
    textAt(p, QStringLiteral("Velantrix"), 11.5, QFont::DemiBold, x, y, Palette::primaryInk().in(this));

    const double switchLeft = row.right() - 10 - MockSwitch::kWidth;
    MockSwitch{std::clamp(t, 0.0, 1.0), false}.paint(p, QPointF(switchLeft, y - MockSwitch::kHeight / 2),
                                                     this);

    // The status before the switch: "Allowed" pops in, "Switch on →" fades out.
    const double right = statusRight(row);
    if (t > 0) {
        const QFont font = uiFont(9.5, QFont::Bold);
        const double w = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Allowed")) + 14;
        const double h = QFontMetricsF(font).height() + 5;
        p.save();
        p.translate(right - w / 2, y);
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
        const double words = textWidth(QStringLiteral("Switch on"), 9.5, QFont::Bold);
        textAt(p, QStringLiteral("Switch on"), 9.5, QFont::Bold, right - SymbolIcon::side(10) - 2 - 4 - words,
               y, Palette::accentInk().in(this));
        p.restore();
    }
}

void PermissionHero::paintMoving(QPainter& p, const QRectF& card, const QRect& dirty) {
    Q_UNUSED(card);
    const QRectF row = ownRowRect();
    if (!dirty.intersects(row.toAlignedRect())) return;
    const double t = allowedness();
    const double nudge = swing();
    const double amber = mix(0.30, 0.75, nudge);
    if (t == 0) {
        // The swinging outline is one picture drawn at the opacity of the moment.
        drawCached(
            p, QStringLiteral("outline"), row.size(), row.topLeft(),
            [&](QPainter& pp) {
                paintCard(pp, QRectF(QPointF(), row.size()), 7, Qt::NoBrush, Palette::brandAmber(), 1.2);
            },
            amber);
    } else {
        const QColor border =
            mixColor(faded(Palette::brandAmber(), amber), faded(Palette::successGreen(), 0.6), t);
        paintCard(p, row, 7, Qt::NoBrush, border, 1.2);
    }
    if (t < 1) {
        p.save();
        p.setOpacity(p.opacity() * std::clamp(1 - t, 0.0, 1.0));
        const double arrow = SymbolIcon::side(10);
        const double arrowLeft = statusRight(row) - arrow - 2 + mix(-1, 2, nudge);
        symbolAt(p, QStringLiteral("arrow.right"), 10, arrowLeft, row.center().y(),
                 Palette::accentInk().in(this));
        p.restore();
    }
}

KeycapsHero::KeycapsHero(QStringList keys, QString caption, bool done, QWidget* parent)
    : Hero(parent), keys_(std::move(keys)), caption_(std::move(caption)), done_(done), stepTween_(this),
      change_(this) {
    setAccessibleName(QStringLiteral("Picture: the shortcut ") + KeyCombo::spokenText(keys_.join(u'+')) +
                      QStringLiteral(". ") + caption_);
    setTick(kTick, [this] { tick(); });
    for (int i = 0; i < keys_.size(); ++i) {
        keySizes_ << HeroKey{keys_[i]}.size();
        rowWidth_ += keySizes_.last().width() + (i ? 9 : 0);
    }
    // The keys and the caption, centred together in the card.
    const double keysHeight = keys_.isEmpty() ? 0 : 54 + 14;
    contentTop_ = cardRect().center().y() - (keysHeight + lineHeight(11, QFont::Medium)) / 2;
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

QRectF KeycapsHero::keysRect() const {
    if (keys_.isEmpty()) return {};
    const double room = HeroKey::kGlowRoom;
    // Below the keys: the press (2 points) and the deepest side (3 points).
    return QRectF(cardRect().center().x() - rowWidth_ / 2, contentTop_, rowWidth_, 54)
        .adjusted(-room, -room, room, room + 2 + 3);
}

QRectF KeycapsHero::badgeRect() const {
    // The check mark at its largest, a spring's overshoot included, around its centre.
    const double side = SymbolIcon::side(22);
    const QPointF centre = cardRect().topRight() + QPointF(-10 - side / 2, 10 + side / 2);
    return {centre.x() - 0.6 * side, centre.y() - 0.6 * side, 1.2 * side, 1.2 * side};
}

QRegion KeycapsHero::movingRegion() const {
    QRegion region;
    if (stepTween_.running() || change_.running()) region += keysRect().toAlignedRect();
    if (change_.running()) region += badgeRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    return region;
}

void KeycapsHero::paintStill(QPainter& p, const QRectF& card) {
    p.setFont(uiFont(11, QFont::Medium));
    p.setPen(Palette::primaryInk().in(this, 0.6));
    const double top = contentTop_ + (keys_.isEmpty() ? 0 : 54 + 14);
    p.drawText(QRectF(card.left(), top, card.width(), lineHeight(11, QFont::Medium)), Qt::AlignCenter,
               caption_);
}

void KeycapsHero::paintMoving(QPainter& p, const QRectF& card, const QRect& dirty) {
    if (dirty.intersects(keysRect().toAlignedRect())) {
        const double t = stepTween_.value();
        const double settle = change_.value();
        const double room = HeroKey::kGlowRoom;
        double x = card.center().x() - rowWidth_ / 2;
        for (int i = 0; i < keys_.size(); ++i) {
            const double now = keyLit(i) ? 1 : 0;
            // A tick eases each key to its new state; `done` springs every key to lit.
            double lit = i < wasLit_.size() ? mix(wasLit_[i] ? 1 : 0, now, t) : now;
            if (change_.running()) lit = done_ ? mix(lit, 1, settle) : lit;
            const HeroKey key{keys_[i], lit};
            const QSizeF size = keySizes_[i];
            const QPointF at(x, contentTop_);
            const QPointF pressed(0, key.press());
            const double amount = std::clamp(lit, 0.0, 1.0);
            // Each part is drawn once and kept, then placed and faded as the key presses down.
            drawCached(
                p, QStringLiteral("glow-%1").arg(i), size + QSizeF(2 * room, 2 * room),
                at - QPointF(room, room), [&](QPainter& pp) { key.paintGlow(pp, QPointF()); }, amount,
                pressed);
            drawCached(
                p, QStringLiteral("side-%1").arg(i), size, at,
                [&](QPainter& pp) { fillPath(pp, key.shape(QPointF()), Qt::black); }, key.sideOpacity(),
                pressed + QPointF(0, key.sideDepth()));
            for (bool litFace : {false, true})
                drawCached(
                    p, QStringLiteral("face-%1-%2").arg(i).arg(litFace), size, at,
                    [&](QPainter& pp) { key.paintFace(pp, QPointF(), this, litFace); },
                    litFace ? amount : 1.0, pressed);
            // The label is drawn as it is: its colour moves with the press.
            const double dpr = devicePixelRatioF();
            key.paintLabel(p, at + QPointF(0, std::round(pressed.y() * dpr) / dpr), this);
            x += size.width() + 9;
        }
    }
    if (dirty.intersects(badgeRect().toAlignedRect()))
        paintDoneBadge(p, QPointF(card.right() - 10, card.top() + 10),
                       done_ ? change_.value() : 1 - change_.value(), this);
}

} // namespace vx

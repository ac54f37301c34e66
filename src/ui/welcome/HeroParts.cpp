#include "ui/welcome/HeroParts.h"

#include "controls/InkText.h"
#include "controls/Motion.h"
#include "controls/Theme.h"
#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/SymbolView.h"
#include "controls/Typography.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QStringList>
#include <cmath>
#include <array>

namespace vx {

QColor SystemHue::blue() {
    return sRGBColor(0.0, 0.48, 1.0);
}
QColor SystemHue::grey() {
    return sRGBColor(0.56, 0.56, 0.58);
}
QColor SystemHue::purple() {
    return sRGBColor(0.69, 0.32, 0.87);
}
QColor SystemHue::teal() {
    return sRGBColor(0.19, 0.69, 0.78);
}
QColor SystemHue::red() {
    return sRGBColor(1.0, 0.23, 0.19);
}

QColor mixColor(const QColor& from, const QColor& to, double t) {
    const double u = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(mix(from.redF(), to.redF(), u)), float(mix(from.greenF(), to.greenF(), u)),
                            float(mix(from.blueF(), to.blueF(), u)),
                            float(mix(from.alphaF(), to.alphaF(), u)));
}

double textWidth(const QString& text, double points, int weight) {
    return QFontMetricsF(uiFont(points, QFont::Weight(weight))).horizontalAdvance(text);
}

double lineHeight(double points, int weight) {
    return QFontMetricsF(uiFont(points, QFont::Weight(weight))).height();
}

double textAt(QPainter& p, const QString& text, double points, int weight, double x, double centreY,
              const QColor& color) {
    const double width = textWidth(text, points, weight);
    const double height = lineHeight(points, weight);
    p.setFont(uiFont(points, QFont::Weight(weight)));
    p.setPen(color);
    p.drawText(QRectF(x, centreY - height / 2, width + 1, height), Qt::AlignLeft | Qt::AlignVCenter, text);
    return width;
}

double symbolAt(QPainter& p, const QString& symbol, double points, double x, double centreY,
                const QColor& color) {
    const double side = SymbolIcon::side(points);
    SymbolIcon::paint(p, QRectF(x, centreY - side / 2, side, side), symbol, color);
    return side;
}

QColor faded(QColor c, double opacity) {
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

QPainterPath ellipse(const QRectF& rect) {
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

void fillPath(QPainter& p, const QPainterPath& path, const QBrush& brush) {
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawPath(path);
}

QColor MockSwitch::trackColor(const QWidget* w) const {
    const QColor off = Palette::primaryInk().in(w, 0.18);
    const QColor lit = muted ? Palette::primaryInk().in(w, 0.40) : Palette::successGreen();
    return mixColor(off, lit, on);
}

double MockSwitch::knobLeft() const {
    return mix(1.5, kWidth - 1.5 - kKnob, on);
}

void MockSwitch::paint(QPainter& p, QPointF topLeft, const QWidget* w) const {
    fillPath(p, capsule(QRectF(topLeft, QSizeF(kWidth, kHeight))), trackColor(w));
    const QPainterPath knob = ellipse(QRectF(topLeft + QPointF(knobLeft(), 1.5), QSizeF(kKnob, kKnob)));
    paintShadow(p, knob, QColor::fromRgbF(0, 0, 0, 0.2f), 1, QPointF(0, 0.5));
    fillPath(p, knob, Qt::white);
}

MiniWindow::Picture MiniWindow::picture(int kind) {
    if (kind == 0) return Picture::slide;
    if (kind == 1) return Picture::chart;
    return Picture::desktop;
}

QColor MiniWindow::ink(const QWidget* w) const {
    return dark ? QColor(Qt::white) : Palette::primaryInk().in(w);
}

void MiniWindow::paint(QPainter& p, QPointF topLeft, const QWidget* w, int layers) const {
    p.save();
    const QRectF frame(topLeft, size);
    const QPainterPath shape = roundedRect(frame, 6);
    const QColor inkColor = ink(w);
    p.save();
    p.setClipPath(shape, Qt::IntersectClip);
    if (layers & fillLayer)
        fillPath(p, shape, dark ? QColor::fromRgbF(0.2f, 0.2f, 0.2f) : Palette::cardFill().in(w));

    // Title bar: three dots, then the title.
    const QRectF bar(frame.left(), frame.top(), frame.width(), kTitleBar);
    if (layers & marksLayer) {
        p.fillRect(bar, faded(inkColor, 0.08));
        for (int i = 0; i < 3; ++i) {
            const QRectF dot(bar.left() + kDotsLeft + i * (kDot + kDotSpacing), bar.center().y() - kDot / 2,
                             kDot, kDot);
            fillPath(p, ellipse(dot), faded(inkColor, 0.25));
        }
    }
    if (title && (layers & titleLayer)) {
        p.setFont(uiFont(7.5, QFont::DemiBold));
        p.setPen(faded(inkColor, 0.5));
        const QRectF text(bar.left() + titleLeft(), bar.top(), bar.width() - titleLeft() - kDotsLeft,
                          bar.height());
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, *title);
    }

    if (layers & marksLayer)
        paintPicture(p,
                     QRectF(frame.left(), bar.bottom(), frame.width(), frame.bottom() - bar.bottom())
                         .adjusted(8, 8, -8, -8),
                     inkColor);
    p.restore();

    if (layers & marksLayer) {
        if (highlighted) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QBrush(Palette::brandGradient(frame)), 2));
            p.drawPath(roundedRect(frame.adjusted(1, 1, -1, -1), 5));
        } else {
            paintCard(p, frame, 6, Qt::NoBrush, faded(inkColor, 0.12));
        }
    }
    p.restore();
}

void MiniWindow::paintPicture(QPainter& p, const QRectF& area, const QColor& inkColor) const {
    switch (picture(kind)) {
    case Picture::slide: {
        static constexpr std::array<double, 4> lines{0.9, 0.65, 0.8, 0.45};
        const double height = 5 + lines.size() * (5 + 3.5);
        double y = area.center().y() - height / 2;
        const QRectF heading(area.left(), y, 0.35 * size.width(), 5);
        fillPath(p, capsule(heading), Palette::brandGradient(heading));
        y += 5 + 5;
        for (double fraction : lines) {
            fillPath(p, capsule(QRectF(area.left(), y, fraction * area.width(), 3.5)), faded(inkColor, 0.3));
            y += 3.5 + 5;
        }
        break;
    }
    case Picture::chart: {
        static constexpr std::array<double, 6> bars{0.45, 0.8, 0.6, 1.0, 0.7, 0.9};
        const double barWidth = (area.width() - 5 * (bars.size() - 1)) / bars.size();
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const double h = bars[i] * area.height();
            const QRectF bar(area.left() + double(i) * (barWidth + 5), area.bottom() - h, barWidth, h);
            fillPath(p, roundedRect(bar, 2), Palette::brandGradient(bar));
        }
        break;
    }
    case Picture::desktop: {
        const double half = (area.width() - 5) / 2;
        fillPath(p, roundedRect(QRectF(area.left(), area.top(), half, area.height()), 3),
                 faded(inkColor, 0.18));
        const double h = (area.height() - 5) / 2;
        const double x = area.left() + half + 5;
        fillPath(p, roundedRect(QRectF(x, area.top(), half, h), 3), faded(Palette::brandAmber(), 0.55));
        fillPath(p, roundedRect(QRectF(x, area.top() + h + 5, half, h), 3), faded(inkColor, 0.14));
        break;
    }
    }
}

bool HeroKey::isModifier(const QString& label) {
    static const QStringList names{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Shift"),
                                   QStringLiteral("Super")};
    return names.contains(label);
}

double HeroKey::plainPoints(const QString& label) {
    return label.size() >= 3 ? 15 : 22;
}

QSizeF HeroKey::size() const {
    if (isModifier(label)) return {74, 54};
    const double width = std::max(54.0, textWidth(label, plainPoints(label), QFont::Medium));
    return {width + (label.size() >= 3 ? 20 : 0), 54};
}

void HeroKey::paintGlow(QPainter& p, QPointF topLeft) const {
    paintShadow(p, shape(topLeft + QPointF(kGlowRoom, kGlowRoom)), faded(Palette::brandAmber(), 0.45), 10,
                QPointF());
}

QPainterPath HeroKey::shape(QPointF topLeft) const {
    return roundedRect(QRectF(topLeft, size()), 11);
}

void HeroKey::paintFace(QPainter& p, QPointF topLeft, const QWidget* w, bool litFace) const {
    const QRectF key(topLeft, size());
    if (litFace) {
        fillPath(p, shape(topLeft), Palette::brandGradient(key));
    } else {
        fillPath(p, shape(topLeft), Palette::selectedFill().in(w));
        paintCard(p, key, 11, Qt::NoBrush, Palette::hairline().in(w));
    }
}

void HeroKey::paintLabel(QPainter& p, QPointF topLeft, const QWidget* w) const {
    const QRectF key(topLeft, size());
    p.setPen(mixColor(Palette::primaryInk().in(w, 0.85), Palette::onBrand(), lit));
    if (isModifier(label)) {
        p.setFont(uiFont(15, QFont::Medium));
        p.drawText(key.adjusted(10, 0, -10, -8), Qt::AlignLeft | Qt::AlignBottom, label);
    } else {
        p.setFont(uiFont(plainPoints(label), QFont::Medium));
        p.drawText(key, Qt::AlignCenter, label);
    }
}

void paintDoneBadge(QPainter& p, QPointF topRight, double scale, const QWidget* w) {
    Q_UNUSED(w);
    if (scale <= 0) return;
    const double side = SymbolIcon::side(22);
    const QPointF centre = topRight + QPointF(-side / 2, side / 2);
    p.save();
    p.translate(centre);
    p.scale(scale, scale);
    p.setOpacity(p.opacity() * std::clamp(scale, 0.0, 1.0));
    const QRectF disc(-side / 2, -side / 2, side, side);
    fillPath(p, ellipse(disc), Palette::successGreen());
    SymbolIcon::paint(p, disc.adjusted(side * 0.25, side * 0.25, -side * 0.25, -side * 0.25),
                      QStringLiteral("checkmark"), Qt::white);
    p.restore();
}

HintChip::HintChip(const QString& symbol, const QString& text, QWidget* parent)
    : QWidget(parent), symbol_(symbol) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(13, 8, 13, 8);
    row->setSpacing(7);
    icon_ = new SymbolView(symbol, 11, Palette::primaryInk(), 0.7, this);
    text_ = new InkText(text, 11.5, QFont::Normal, 0.68, this);
    text_->setWrap(InkText::Wrap::wrap);
    // Grows in height as the text wraps; never cut off.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    text_->setSizePolicy(policy);
    setSizePolicy(policy);
    updateGeometry();
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addWidget(text_, 1);
}

QString HintChip::text() const {
    return text_->text();
}

void HintChip::set(const QString& symbol, const QString& text) {
    if (symbol != symbol_) {
        symbol_ = symbol;
        auto* icon = new SymbolView(symbol, 11, Palette::primaryInk(), 0.7, this);
        layout()->replaceWidget(icon_, icon);
        delete icon_;
        icon_ = icon;
    }
    text_->setText(text);
    updateGeometry();
}

int HintChip::chrome() const {
    return 13 + icon_->sizeHint().width() + 7 + 13;
}

QSize HintChip::sizeHint() const {
    const int width = chrome() + int(std::ceil(textWidth(text_->text(), 11.5, QFont::Normal))) + 1;
    return {width, heightForWidth(width)};
}

QSize HintChip::minimumSizeHint() const {
    // The height follows the width it gets (heightForWidth); a minimum of one line keeps a
    // layout from reserving the height of the narrowest possible chip.
    return {chrome() + 40, 8 + std::max(icon_->sizeHint().height(), int(std::ceil(lineHeight(11.5)))) + 8};
}

int HintChip::heightForWidth(int width) const {
    return 8 + std::max(icon_->sizeHint().height(), text_->heightForWidth(width - chrome())) + 8;
}

void HintChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCard(p, QRectF(rect()), 12, Palette::cardFill().in(this), Palette::hairline().in(this));
}

Hero::Hero(QWidget* parent)
    : QWidget(parent), frames_(this, [this] { return movingRegion(); }),
      cardShape_(roundedRect(cardRect(), HeroCard::kRadius)) {
    AccessibleControl::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Hero::sizeHint() const {
    return QSizeF(HeroCard::kWidth + kShadowRoom.left() + kShadowRoom.right(),
                  HeroCard::kHeight + kShadowRoom.top() + kShadowRoom.bottom())
        .toSize();
}

QRectF Hero::cardRect() const {
    return QRectF(kShadowRoom.left(), kShadowRoom.top(), HeroCard::kWidth, HeroCard::kHeight);
}

void Hero::setTick(double seconds, std::function<void()> tick) {
    tickSeconds_ = seconds;
    tickFn_ = std::move(tick);
}

const Theme* Hero::theme() const {
    // Looked up once found: every frame asks.
    if (!theme_) theme_ = Theme::of(this);
    return theme_;
}

bool Hero::stillPicture() const {
    return !theme() || theme()->reducedMotion();
}

double Hero::swing() const {
    if (!swinging()) return 0.0;
    return Tween::swing(theme()->clock()->now() - *swingStart_, swingHalf_);
}

void Hero::heroTick(Tween& tween, double seconds, Tween::Curve curve, const std::function<void()>& change) {
    if (stillPicture()) return;
    change();
    tween.start(seconds, curve);
    keepPainting();
}

void Hero::keepPainting() {
    frames_.kick();
}

void Hero::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    restart();
    const Theme* theme = this->theme();
    if (theme && swingHalf_ > 0 && !theme->reducedMotion()) swingStart_ = theme->clock()->now();
    if (theme && tickFn_) {
        tick_ = std::make_unique<Timer>(theme->clock());
        tick_->start(tickSeconds_, true, [this] { tickFn_(); });
    }
    update();
    keepPainting();
}

void Hero::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    tick_.reset();
    frames_.stop();
    swingStart_.reset();
}

void Hero::stillChanged() {
    still_ = QPixmap();
    update();
}

void Hero::checkCacheKey() {
    const std::pair<int, double> key{int(Palette::appearanceOf(this)), devicePixelRatioF()};
    if (cacheKey_ == key) return;
    cacheKey_ = key;
    well_ = still_ = QPixmap();
    parts_.clear();
}

QPixmap Hero::picture(QSizeF size, QPointF within, const std::function<void(QPainter&)>& paint) const {
    const double dpr = devicePixelRatioF();
    QPixmap pm(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(within);
    paint(p);
    return pm;
}

void Hero::drawCached(QPainter& p, const QString& key, QSizeF size, QPointF topLeft,
                      const std::function<void(QPainter&)>& paint, double opacity, QPointF shift) {
    if (opacity <= 0) return;
    // The picture keeps where `topLeft` falls within a device pixel, so that it lands exactly
    // where drawing it directly would; `shift` moves it by whole device pixels.
    const double dpr = devicePixelRatioF();
    const QPointF device = topLeft * dpr;
    const QPointF whole(std::floor(device.x()), std::floor(device.y()));
    const QPointF within = (device - whole) / dpr;
    Part& part = parts_[key];
    if (part.picture.isNull() || part.within != within) {
        part.within = within;
        part.picture = picture(size + QSizeF(1, 1) / dpr, within, paint);
    }
    const QPointF moved(std::round(shift.x() * dpr), std::round(shift.y() * dpr));
    const double before = p.opacity();
    p.setOpacity(before * std::min(1.0, opacity));
    p.drawPixmap((whole + moved) / dpr, part.picture);
    p.setOpacity(before);
}

void Hero::paintEvent(QPaintEvent* e) {
    checkCacheKey();
    const QRectF card = cardRect();
    const QPainterPath& shape = cardShape_;
    const QRect dirty = e->rect();
    const double dpr = devicePixelRatioF();
    auto blit = [&](QPainter& p, const QPixmap& pm) {
        p.drawPixmap(QRectF(dirty), pm, QRectF(QRectF(dirty).topLeft() * dpr, QSizeF(dirty.size()) * dpr));
    };
    if (well_.isNull())
        well_ = picture(size(), QPointF(), [&](QPainter& p) {
            paintShadow(p, shape, QColor::fromRgbF(0, 0, 0, 0.18f), 14, QPointF(0, 6));
            fillPath(p, shape, Palette::wellFill().in(this));
        });
    const bool settled = stillSettled();
    if (settled && still_.isNull())
        still_ = picture(size(), QPointF(), [&](QPainter& p) {
            p.drawPixmap(0, 0, well_);
            p.setClipPath(shape, Qt::IntersectClip);
            paintStill(p, card);
        });

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Away from the card's rounded corners a rectangle clips as well as its shape, for less.
    const QRectF inCard = QRectF(dirty) & card;
    const bool clearOfCorners = card.adjusted(HeroCard::kRadius, 0, -HeroCard::kRadius, 0).contains(inCard) ||
                                card.adjusted(0, HeroCard::kRadius, 0, -HeroCard::kRadius).contains(inCard);
    auto clipToCard = [&] {
        if (clearOfCorners)
            p.setClipRect(card, Qt::IntersectClip);
        else
            p.setClipPath(shape, Qt::IntersectClip);
    };
    if (settled) {
        blit(p, still_);
    } else {
        blit(p, well_);
        p.save();
        clipToCard();
        paintStill(p, card);
        p.restore();
    }
    p.save();
    clipToCard();
    paintMoving(p, card, dirty);
    p.restore();
    // The border over everything, where the repainted part reaches it.
    if (!card.adjusted(1, 1, -1, -1).contains(dirty))
        drawCached(p, QStringLiteral("border"), card.size(), card.topLeft(), [&](QPainter& pp) {
            paintCard(pp, QRectF(QPointF(), card.size()), HeroCard::kRadius, Qt::NoBrush,
                      Palette::hairline().in(this));
        });
}

} // namespace vx

#include "controls/InkText.h"

#include "controls/Palette.h"
#include "controls/Typography.h"

#include <QPainter>
#include <QStyle>

namespace vx {

InkText::InkText(const QString& text, double points, QFont::Weight weight, double inkOpacity, QWidget* parent)
    : QWidget(parent), font_(uiFont(points, weight)), ink_(&Palette::primaryInk()), opacity_(inkOpacity) {
    AccessibleControl::install();
    setFont(font_);
    setText(text);
}

void InkText::setText(const QString& text) {
    if (text == text_ && !accessibleName().isEmpty()) return;
    text_ = text;
    setAccessibleName(text);
    refresh();
}

void InkText::setUppercase(bool on) {
    uppercase_ = on;
    refresh();
}

void InkText::setKerning(double points) {
    font_.setLetterSpacing(QFont::AbsoluteSpacing, points);
    setFont(font_);
    refresh();
}

void InkText::setWrap(Wrap wrap) {
    wrap_ = wrap;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wrap == Wrap::wrap);
    if (wrap != Wrap::none) policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
    refresh();
}

void InkText::setInk(const AdaptiveColor& ink, double opacity) {
    ink_ = &ink;
    opacity_ = opacity;
    update();
}

void InkText::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void InkText::setTabularDigits(bool on) {
    tabularDigits_ = on;
    refresh();
}

namespace {
double digitWidth(const QFontMetricsF& fm) {
    double w = 0;
    for (char d = '0'; d <= '9'; ++d)
        w = std::max(w, fm.horizontalAdvance(QLatin1Char(d)));
    return w;
}
} // namespace

double tabularWidth(const QFontMetricsF& fm, const QString& text) {
    const double digit = digitWidth(fm);
    double w = 0;
    for (const QChar c : text)
        w += c.isDigit() ? digit : fm.horizontalAdvance(c);
    return w;
}

void drawTabular(QPainter& p, QPointF baseline, const QFontMetricsF& fm, const QString& text) {
    const double digit = digitWidth(fm);
    double x = baseline.x();
    for (const QChar c : text) {
        const double advance = fm.horizontalAdvance(c);
        if (c.isDigit()) {
            p.drawText(QPointF(x + (digit - advance) / 2, baseline.y()), QString(c));
            x += digit;
        } else {
            p.drawText(QPointF(x, baseline.y()), QString(c));
            x += advance;
        }
    }
}

double InkText::lineWidth(const QString& text) const {
    const QFontMetricsF fm(font_);
    return tabularDigits_ ? tabularWidth(fm, text) : fm.horizontalAdvance(text);
}

void InkText::paintTabular(QPainter& p, const QRectF& r, const QString& text) const {
    const QFontMetricsF fm(font_);
    const double width = lineWidth(text);
    const Qt::Alignment h = QStyle::visualAlignment(layoutDirection(), alignment_) & Qt::AlignHorizontal_Mask;
    double x = r.left();
    if (h & Qt::AlignRight)
        x = r.right() - width;
    else if (h & Qt::AlignHCenter)
        x = r.center().x() - width / 2;
    double y = r.top() + fm.ascent();
    if (alignment_ & Qt::AlignVCenter)
        y = r.center().y() - fm.height() / 2 + fm.ascent();
    else if (alignment_ & Qt::AlignBottom)
        y = r.bottom() - fm.descent();
    drawTabular(p, QPointF(x, y), fm, text);
}

QString InkText::shownText() const {
    return uppercase_ ? text_.toUpper() : text_;
}

void InkText::refresh() {
    updateGeometry();
    update();
}

QSize InkText::sizeHint() const {
    const QFontMetricsF fm(font_);
    const double w = lineWidth(shownText());
    if (wrap_ == Wrap::wrap) {
        // A paragraph prefers a readable width; its height follows the width it gets.
        const int width = int(std::ceil(std::min(w, 280.0)));
        return {width, heightForWidth(width)};
    }
    return {int(std::ceil(w)), int(std::ceil(fm.height()))};
}

QSize InkText::minimumSizeHint() const {
    const QFontMetricsF fm(font_);
    if (wrap_ == Wrap::none) return sizeHint();
    return {int(std::ceil(fm.horizontalAdvance(QStringLiteral("…")))), int(std::ceil(fm.height()))};
}

int InkText::heightForWidth(int width) const {
    if (wrap_ != Wrap::wrap) return -1;
    const QFontMetricsF fm(font_);
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1, width), 1e6), Qt::TextWordWrap, shownText());
    return int(std::ceil(std::max(r.height(), fm.height())));
}

void InkText::addAccessibleState(QAccessible::State& state) const {
    if (accessibilityHidden_) state.invisible = true;
}

void InkText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    p.setPen(ink_->in(this, opacity_));
    const QRectF r = rect();
    switch (wrap_) {
    case Wrap::wrap:
        p.drawText(r, int(alignment_ & ~Qt::AlignVertical_Mask) | Qt::AlignTop | Qt::TextWordWrap,
                   shownText());
        break;
    case Wrap::elide:
        p.drawText(r, int(alignment_),
                   QFontMetricsF(font_).elidedText(shownText(), Qt::ElideRight, r.width()));
        break;
    case Wrap::none:
        if (tabularDigits_)
            paintTabular(p, r, shownText());
        else
            p.drawText(r, int(alignment_), shownText());
        break;
    }
}

InkText* controlLabel(const QString& text, double points, double inkOpacity, QWidget* parent) {
    auto* label = new InkText(text, points, QFont::Normal, inkOpacity, parent);
    label->setAccessibilityHidden(true);
    return label;
}

} // namespace vx

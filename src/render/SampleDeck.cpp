#include "render/SampleDeck.h"

#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "stage/layers/TextLayer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace vx {

namespace {

QColor white(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

QFont font(double points, QFont::Weight weight, double kerning = 0) {
    QFont f = TextLayer::systemFont(points, weight);
    if (kerning != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, kerning);
    return f;
}

// Draws one line with its top at `top` from `x`; returns the line's bottom.
double line(QPainter& p, double x, double top, const QString& text, const QFont& f, const QColor& colour) {
    const QFontMetricsF m(f);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QPointF(x, top + m.ascent()), text);
    return top + m.height();
}

void fillGradient(QPainter& p, const QRectF& frame, const QColor& top, const QColor& bottom) {
    QLinearGradient g(frame.topLeft(), frame.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(frame, g);
}

struct Figure {
    const char* value;
    const char* caption;
};
constexpr Figure kFigures[] = {
    {"38%", "growth, year on year"}, {"94%", "of customers renewed"}, {"12", "new markets opened"}};

} // namespace

SampleDeck SampleDeck::standard() {
    return {{0.34, 0.46, 0.41, 0.62, 0.58, 0.77, 0.71, 0.93},
            {"Q1", "Q2", "Q3", "Q4", "Q1", "Q2", "Q3", "Q4"}};
}

void SampleDeck::paint(QPainter& p, const QRectF& frame) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    fillGradient(p, frame, QColor::fromRgbF(0.10f, 0.10f, 0.12f), QColor::fromRgbF(0.04f, 0.04f, 0.05f));
    const double left = frame.left() + 80;
    double y = frame.top() + 80;
    y = line(p, left, y, QStringLiteral("QUARTERLY REVIEW"), font(22, QFont::Black, 3),
             Palette::brandAmber());
    y = line(p, left, y + 14, QStringLiteral("Revenue is up 38% on last year"), font(64, QFont::Bold),
             Qt::white);
    y = line(p, left, y + 10, QStringLiteral("Two new regions, and renewals at their highest so far"),
             font(30, QFont::Normal), white(0.6));
    const double rowTop = y + 60;

    const QFont label = font(20, QFont::Medium), big = font(60, QFont::Bold), small = font(24, QFont::Normal);
    const double labelH = QFontMetricsF(label).height();
    const double figureH = QFontMetricsF(big).height() + 2 + QFontMetricsF(small).height();
    const double figuresH = 3 * figureH + 2 * 34 + 40;
    double tallest = 0;
    for (double b : bars)
        tallest = std::max(tallest, b * 400);
    const double rowBottom = rowTop + std::max(tallest + 12 + labelH, figuresH);

    // Bars stand on one baseline with their labels under it.
    const double baseline = rowBottom - labelH - 12;
    double x = left;
    for (qsizetype i = 0; i < bars.size(); ++i, x += 70 + 26) {
        const double h = std::max(0.0, bars[i] * 400);
        const QRectF bar(x, baseline - h, 70, h);
        if (h > 0) {
            QPainterPath path;
            path.addRoundedRect(bar, std::min(10.0, h / 2), std::min(10.0, h / 2));
            p.fillPath(path, Palette::brandGradient(bar));
        }
        if (i < quarters.size()) {
            const double w = QFontMetricsF(label).horizontalAdvance(quarters[i]);
            line(p, x + 35 - w / 2, baseline + 12, quarters[i], label, white(0.5));
        }
    }
    const double figuresLeft = x - 26 + 60;
    double fy = rowBottom - figuresH;
    for (const Figure& f : kFigures) {
        const double mid = line(p, figuresLeft, fy, QString::fromUtf8(f.value), big, Qt::white);
        fy = line(p, figuresLeft, mid + 2, QString::fromUtf8(f.caption), small, white(0.6)) + 34;
    }
    p.restore();
}

void SamplePerson::paint(QPainter& p, const QRectF& frame) const {
    fillGradient(p, frame, QColor::fromRgbF(0.20f, 0.24f, 0.32f), QColor::fromRgbF(0.10f, 0.12f, 0.18f));
    const double side = SymbolIcon::side(250);
    const QRectF symbol(frame.center().x() - side / 2, frame.center().y() - side / 2 + 50, side, side);
    SymbolIcon::paint(p, symbol, QStringLiteral("person.fill"), white(0.85));
}

template <class View> QImage drawSample(const View& view, QSizeF points, double scale) {
    QImage image((points * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(scale, scale);
    view.paint(p, QRectF(QPointF(0, 0), points));
    return image;
}

template QImage drawSample(const SampleDeck&, QSizeF, double);
template QImage drawSample(const SamplePerson&, QSizeF, double);

} // namespace vx

#include "stage/layers/TextLayer.h"

#include "stage/layers/LayerPainting.h"

#include <QFontDatabase>
#include <QPainter>

namespace vx {

TextLayer::Ptr TextLayer::make() {
    return Ptr(new TextLayer());
}

void TextLayer::setString(const QString& text) {
    assign(text_, text);
}

void TextLayer::setFont(const QFont& font) {
    assign(font_, font);
}

void TextLayer::setAlignment(Qt::Alignment a) {
    assign(alignment_, a);
}

void TextLayer::setTruncation(TextTruncation t) {
    assign(truncation_, t);
}

void TextLayer::setWrapped(bool on) {
    assign(wrapped_, on);
}

QFont TextLayer::systemFont(double points, QFont::Weight weight, bool monospaced) {
    QFont f = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    if (!monospaced) f.setFamilies({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
    // Layer pictures are drawn at 72 dots per inch, so a point is one unit of the tree.
    f.setPointSizeF(std::max(0.5, points));
    f.setWeight(weight);
    return f;
}

QFontMetricsF TextLayer::metrics(const QFont& font) {
    return QFontMetricsF(font, &layerReferenceDevice());
}

double TextLayer::lineWidth(const QFont& font, const QString& text) {
    return metrics(font).horizontalAdvance(text);
}

QSizeF TextLayer::wrappedSize(const QFont& font, const QString& text, double width) {
    return metrics(font)
        .boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text)
        .size();
}

void TextLayer::drawContent(QPainter& painter, const LayerValues& values) const {
    if (text_.isEmpty()) return;
    const QRectF b = std::get<QRectF>(values[std::size_t(LayerProperty::bounds)]);
    const QColor colour = std::get<QColor>(values[std::size_t(LayerProperty::foregroundColor)]);
    painter.save();
    flipInto(painter, b);
    painter.setFont(font_);
    painter.setPen(colour);
    const Qt::Alignment h = alignment_ & Qt::AlignHorizontal_Mask;
    if (wrapped_) {
        painter.drawText(b, int(h | Qt::AlignTop | Qt::TextWordWrap), text_);
    } else {
        QString shown = text_;
        if (truncation_ != TextTruncation::none) {
            const Qt::TextElideMode mode = truncation_ == TextTruncation::start    ? Qt::ElideLeft
                                           : truncation_ == TextTruncation::middle ? Qt::ElideMiddle
                                                                                   : Qt::ElideRight;
            shown = metrics(font_).elidedText(text_, mode, b.width());
        }
        painter.drawText(b, int(h | Qt::AlignTop | Qt::TextSingleLine), shown);
    }
    painter.restore();
}

} // namespace vx

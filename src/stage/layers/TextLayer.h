#pragma once
#include "stage/layers/Layer.h"

#include <QFont>
#include <QFontMetricsF>

namespace vx {

enum class TextTruncation { none, start, middle, end };

// A layer that draws text from its top edge. Font sizes are in points of the layer tree.
class TextLayer : public Layer {
public:
    using Ptr = std::shared_ptr<TextLayer>;
    static Ptr make();

    const QString& string() const { return text_; }
    void setString(const QString& text);
    const QFont& font() const { return font_; }
    void setFont(const QFont& font);
    QColor foregroundColor() const { return get<QColor>(LayerProperty::foregroundColor); }
    void setForegroundColor(const QColor& c) { set(LayerProperty::foregroundColor, c); }
    // Qt::AlignLeft (natural), Qt::AlignHCenter or Qt::AlignRight.
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment a);
    TextTruncation truncation() const { return truncation_; }
    void setTruncation(TextTruncation t);
    bool isWrapped() const { return wrapped_; }
    void setWrapped(bool on);

    // A font of `points` size in the layer tree's units, and measurements in it.
    static QFont systemFont(double points, QFont::Weight weight = QFont::Normal, bool monospaced = false);
    static double lineWidth(const QFont& font, const QString& text);
    static QFontMetricsF metrics(const QFont& font);
    // The size the text takes when wrapped at `width`.
    static QSizeF wrappedSize(const QFont& font, const QString& text, double width);

protected:
    TextLayer() = default;
    void drawContent(QPainter& painter, const LayerValues& values) const override;
    bool hasOwnContent() const override { return !text_.isEmpty(); }

private:
    QString text_;
    QFont font_ = systemFont(36);
    Qt::Alignment alignment_ = Qt::AlignLeft;
    TextTruncation truncation_ = TextTruncation::none;
    bool wrapped_ = false;
};

} // namespace vx

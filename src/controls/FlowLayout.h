#pragma once
#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

namespace vx {

// Items side by side at their preferred sizes, wrapping onto a new row when the next one would
// pass the trailing edge; `spacing` separates items in a row and the rows themselves. An item wider
// than the whole width gets a row of its own and is not shrunk.
class FlowLayout : public QLayout {
    Q_OBJECT
public:
    explicit FlowLayout(double spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    // The size the items need within `width` (none: a single row): the given width, or the widest
    // row without one, by the rows' height.
    static QSizeF measure(const std::vector<QSizeF>& sizes, double spacing, std::optional<double> width);
    // Each item's frame inside `bounds` (y grows downwards), in order; rows `rowSpacing` apart
    // (none: `spacing`).
    static std::vector<QRectF> place(const std::vector<QSizeF>& sizes, double spacing, const QRectF& bounds,
                                     std::optional<double> rowSpacing = std::nullopt);

    double flowSpacing() const { return spacing_; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSizeF> itemSizes() const;
    double spacing_;
    QList<QLayoutItem*> items_;
};

} // namespace vx

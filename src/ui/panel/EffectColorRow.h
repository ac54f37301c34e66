#pragma once
#include "controls/Binding.h"
#include "controls/ChoiceButton.h"
#include "model/StageSettings.h"

#include <QRect>
#include <vector>

namespace vx {

class InkText;

// Places items left to right, `spacing` apart, starting a new row `lineSpacing` below when the next
// item would reach past `width`. An item wider than `width` takes a row of its own. Each row is as
// tall as its tallest item; items sit at the top of their row.
std::vector<QRect> flowRects(const std::vector<QSize>& sizes, int width, int spacing, int lineSpacing);

// One colour of the click rings or the drawings: an 18-point circle in the colour, ringed when it is
// the bound colour. The widget reaches kRing beyond the circle on every side for that ring.
class ColorSwatch : public ChoiceButton {
    Q_OBJECT
public:
    using HaloColor = StageSettings::HaloColor;
    static constexpr int kCircle = 18, kRing = 4, kSide = kCircle + 2 * kRing;

    ColorSwatch(HaloColor color, const QString& spokenPrefix, Binding<HaloColor> binding,
                QWidget* parent = nullptr);
    HaloColor color() const { return color_; }
    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    HaloColor color_;
};

// "Colour" and a swatch for each colour, wrapping onto further rows when the width runs short.
class ColorRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 10, kLineSpacing = 8;

    ColorRow(const QString& spokenPrefix, Binding<StageSettings::HaloColor> binding,
             QWidget* parent = nullptr);
    const QList<ColorSwatch*>& swatches() const { return swatches_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    // The circles' rectangles for a width, in the row's coordinates.
    std::vector<QRect> circles(int width) const;
    InkText* label_;
    QList<ColorSwatch*> swatches_;
};

} // namespace vx

#pragma once
#include "platform/ColorScheme.h"

#include <QPainterPath>
#include <QWidget>

namespace vx {

// The look of a floating rounded card (the meeting tip, the source switcher): content laid out on
// it as on any widget, over a tinted card with a faint light border.
//
// `flat` draws a solid dark card with dark-scheme content. Otherwise the card stands for the
// heads-up material behind the window: the desktop offers no blur of what lies behind a window,
// so it is the window background of the appearance, slightly see-through where a compositing
// manager runs. `clear` picks the clear variant of a glass material, which this desktop does not
// have either, so it draws the same card.
class GlassSurface : public QWidget {
    Q_OBJECT
public:
    GlassSurface(double cornerRadius, bool clear, bool flat, QWidget* parent = nullptr);

    double cornerRadius() const { return cornerRadius_; }
    bool clear() const { return clear_; }
    bool flat() const { return flat_; }

    // The card's outline in the widget's coordinates; a window without transparency is cut to it.
    QPainterPath outline() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double cornerRadius_;
    bool clear_;
    bool flat_;
};

} // namespace vx

#pragma once
#include "base/Clock.h"
#include "base/Coordinates.h"
#include "base/Lifetime.h"

#include <QColor>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

class ReduceMotion;

// What the elements read of the stage they stand on: its size, where the picture lies and where
// the pointer is. The stage view owns it and keeps it current; elements hold it by reference.
struct StageState {
    QSizeF size{1280, 720};
    double sourceAspect = 16.0 / 9.0; // width over height of what is captured
    bool fill = false;                // the picture fills the stage instead of fitting into it
    bool hasPicture = false;
    std::optional<PicturePoint> pointer;
    bool inWindow = false;
    double backingScale = 2; // pixels per point; 2 until the stage is shown in a window

    QRectF bounds() const { return QRectF(QPointF(0, 0), size); }
    double width() const { return size.width(); }
    double height() const { return size.height(); }
    // Where the picture lies: fitted into the stage or filling it, centred.
    QRectF pictureRect() const;
    // A position on the picture as a stage point.
    LayerPoint viewPoint(PicturePoint fraction) const;
};

// The clock an element's later steps and animations run on, and the desktop's Reduce Motion, read
// as each movement starts. A step of an element that is gone by then does nothing.
class ElementClock {
public:
    ElementClock(std::shared_ptr<Clock> clock, std::shared_ptr<ReduceMotion> reduceMotion);
    ElementClock(const ElementClock&) = delete;
    ElementClock& operator=(const ElementClock&) = delete;

    bool reduceMotion() const;
    void after(double seconds, std::function<void()> step);
    // Whether the element still lives, for a completion that may come after it is gone.
    Lifetime::Token token() const { return lifetime_.token(); }
    const std::shared_ptr<Clock>& clock() const { return clock_; }

private:
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<ReduceMotion> reduceMotion_;
    Lifetime lifetime_;
};

} // namespace vx

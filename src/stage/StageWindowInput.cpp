#include "stage/StageWindowController.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

namespace vx {

namespace {
// A wheel notch is 120 eighths of a degree; it moves the bubble as far as ten points of a touchpad.
constexpr double kPointsPerNotch = 10;

// The vertical travel of a wheel event in points, upwards positive.
double wheelPoints(const QWheelEvent& e) {
    const QPointF d = !e.pixelDelta().isNull() ? QPointF(e.pixelDelta())
                                               : QPointF(e.angleDelta()) / 120.0 * kPointsPerNotch;
    // Qt may hand a vertical wheel turned with Alt held over as a horizontal one.
    return d.y() != 0 ? d.y() : d.x();
}
} // namespace

LayerPoint StageWindow::viewPoint(QPointF windowPoint) const {
    return {windowPoint.x(), height() - windowPoint.y()};
}

void StageWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && view_.mouseDown(viewPoint(event->position())))
        return event->accept();
    QWidget::mousePressEvent(event);
}

void StageWindow::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) && view_.mouseDragged(viewPoint(event->position())))
        return event->accept();
    QWidget::mouseMoveEvent(event);
}

void StageWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) view_.mouseUp();
    QWidget::mouseReleaseEvent(event);
}

void StageWindow::wheelEvent(QWheelEvent* event) {
    // Alt stands for the option key.
    const bool option = event->modifiers() & Qt::AltModifier;
    if (view_.scrollWheel(viewPoint(event->position()), wheelPoints(*event), option)) return event->accept();
    QWidget::wheelEvent(event);
}

bool StageWindow::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture &&
            view_.magnify(viewPoint(gesture->position()), gesture->value())) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace vx

#pragma once
#include "controls/AccessibleControl.h"

#include <QImage>
#include <QWidget>
#include <optional>

namespace vx {

class StageSettings;
class PhotoFramer;

// The interval the crop centre may take on each axis, as fractions of the photo.
struct PhotoOffsetRange {
    double xMin, xMax, yMin, yMax;
};

// The presenter photo in a circle, cut exactly as the stage cuts it. Dragging moves the photo
// under the circle; a pinch zooms. Spoken as one element with a move action per direction.
class PhotoCircle : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    PhotoCircle(PhotoFramer& framer, double side, QWidget* parent);

    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString& name) override;
    bool accessibleChildrenIgnored() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool insideCircle(QPointF at) const;
    PhotoFramer& framer_;
    std::optional<QPointF> pressedAt_;
    bool dragging_ = false;
    double pinch_ = 1;
};

// Chooses which part of the presenter photo fills the presenter card's circle: writes the zoom
// and the crop centre to the settings at every step, so the stage follows the drag.
class PhotoFramer : public QWidget {
    Q_OBJECT
public:
    PhotoFramer(StageSettings& settings, QImage photo, double side = 96, double zoomMin = 1,
                double zoomMax = 4, QWidget* parent = nullptr);

    // The crop centre's intervals at the stored zoom (a zoom below 1, or none, counts as 1).
    PhotoOffsetRange photoOffsetRange() const;
    static PhotoOffsetRange photoOffsetRange(QSize photo, double zoom);
    // The square the circle shows; none when it cannot be cut.
    std::optional<QImage> photoPreview() const;
    // Moves the crop centre by a step on each axis; both axes are written, clamped.
    void nudgePhoto(double dx, double dy);
    // The whole photo: zoom 1, centred.
    void fitWholePhoto();

    // The drag so far, in points since it began; the photo follows the pointer.
    void dragChanged(QPointF translation);
    void dragEnded() { dragStart_.reset(); }
    // The pinch's magnification since it began.
    void pinchChanged(double magnification);
    void pinchEnded() { zoomStart_.reset(); }
    bool dragging() const { return dragStart_.has_value(); }
    bool pinching() const { return zoomStart_.has_value(); }

    PhotoCircle* circle() const { return circle_; }
    double side() const { return side_; }

private:
    double zoom() const;
    QPointF clampedCentre(const PhotoOffsetRange& range) const;
    void storeCentre(double x, double y);

    StageSettings& settings_;
    QImage photo_;
    double side_;
    double zoomMin_, zoomMax_;
    std::optional<QPointF> dragStart_;
    std::optional<double> zoomStart_;
    PhotoCircle* circle_;
};

} // namespace vx

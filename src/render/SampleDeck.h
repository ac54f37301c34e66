#pragma once
#include <QImage>
#include <QList>
#include <QRectF>
#include <QStringList>

class QPainter;

namespace vx {

// The stand-in for a shared window: a dark quarterly-review slide with a headline, a bar chart and
// three figures. Fills whatever frame it is given.
struct SampleDeck {
    QList<double> bars;   // fractions of 400 points, left to right
    QStringList quarters; // one label under each bar; a missing label leaves the bar unlabelled

    // The figures every caller uses.
    static SampleDeck standard();

    void paint(QPainter& painter, const QRectF& frame) const;
};

// The stand-in for the camera: a silhouette on a blue-grey gradient.
struct SamplePerson {
    void paint(QPainter& painter, const QRectF& frame) const;
};

// `paint` of a view drawn into an image of `points` at `scale` pixels per point.
template <class View> QImage drawSample(const View& view, QSizeF points, double scale);

} // namespace vx

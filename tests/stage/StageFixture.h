#pragma once
#include "platform/sim/SimPlatform.h"
#include "stage/StageView.h"

#include <QImage>

namespace vx {

// A stage view on a stepped clock, composed at one pixel per point.
struct StageFixture {
    SimPlatform sim;
    Layer::Ptr capture = Layer::make();
    StageView view{capture, sim.clock, sim.reduceMotion};

    explicit StageFixture(QSizeF size = QSizeF(320, 180)) {
        view.setSize(size);
        view.compositor().setOutputSize(size.toSize());
    }
    static QImage solid(QColor colour, QSize size = QSize(320, 180)) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        return img;
    }
    // A capture frame arriving.
    void frame(QColor colour) { capture->setContents(solid(colour)); }
    // What is on stage with `old` frozen, ready for a release.
    void holdOver(QColor old) {
        frame(old);
        view.setHasPicture(true);
        view.holdPicture(false);
    }
    // The composed pixel at view point (x, y), y up.
    QColor at(double x, double y) {
        const QImage img = view.picture();
        return img.pixelColor(int(x), int(img.height() - 1 - y));
    }
    void advance(double seconds) { sim.clock->advance(seconds); }
    // Changes what the settings decide, as the stage model hands it over.
    template <class Change> void tune(Change change) {
        StageView::Settings settings = view.settings();
        change(settings);
        view.apply(settings);
    }
};

} // namespace vx

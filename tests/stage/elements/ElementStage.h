#pragma once
#include "platform/sim/SimPlatform.h"
#include "stage/elements/StageState.h"
#include "stage/layers/Compositor.h"
#include "stage/layers/Transaction.h"

#include <QImage>

namespace vx {

// A stage of its own for one element: a root on a stepped clock, composed at one pixel per point.
// The element's layers are added in the order given, bottom to top.
struct ElementStage {
    SimPlatform sim;
    StageState state;
    Layer::Ptr root = Layer::make();
    Compositor compositor{root};

    explicit ElementStage(QSizeF size = QSizeF(1280, 720)) {
        state.size = size;
        root->setClock(sim.clock);
        withoutActions([&] {
            root->setFrame(QRectF(QPointF(0, 0), size));
            root->setBackgroundColor(Qt::black);
            root->setMasksToBounds(true);
        });
        compositor.setOutputSize(size.toSize());
    }
    void add(std::initializer_list<Layer::Ptr> layers) {
        withoutActions([&] {
            for (const auto& l : layers)
                root->addSublayer(l);
        });
    }
    static QImage solid(QColor colour, QSize size = QSize(320, 180)) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        return img;
    }
    // The composed pixel at stage point (x, y), y up.
    QColor at(double x, double y) {
        const QImage img = compositor.frame();
        return img.pixelColor(int(x), int(img.height() - 1 - y));
    }
    void advance(double seconds) { sim.clock->advance(seconds); }
};

} // namespace vx

#pragma once
#include "core/AppModelFixture.h"

#include "stage/StageView.h"

namespace vx::test {

// A model with a stage view of its own, as the stage window would attach it.
struct StagedRig : ModelRig {
    StageView view{model->engine().layer(), sim.clock, sim.reduceMotion};

    StagedRig() {
        view.setSize(QSizeF(1280, 720));
        model->attachStageView(&view);
        // As start() wires it.
        AppModel* m = model.get();
        model->engine().onFirstFrame = [m] { m->firstFrame(); };
    }
    ~StagedRig() { model->attachStageView(nullptr); }

    // Shows a window and lets its first frames arrive.
    std::uint32_t showWindow(QRectF frame = {100, 100, 640, 480}) {
        const auto w = window(editor, "Doc", frame, Qt::red);
        await(model->show(source(w)));
        frames(2);
        return w;
    }
    void showDisplay() {
        await(model->show(StageSource::fromDisplay(CaptureDisplay{1, QRectF(0, 0, 1920, 1080), 1.0, {}}, 0)));
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            sim.desktop->deliverFrames();
            pump();
        }
    }
    // The view still shows its held picture, not fading out to the live one.
    bool pictureHeld() const {
        return !view.transitions().heldLayer()->isHidden() && !view.transitions().fading();
    }
    // One firing of the main timer, run the way the timer runs it.
    void tick() {
        model->updateTimer();
        sim.clock->advance(model->mainTimer().timer()->interval());
        pump();
    }
};

} // namespace vx::test

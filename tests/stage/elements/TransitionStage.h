#pragma once
#include "stage/elements/ElementStage.h"
#include "stage/elements/Transitions.h"

namespace vx {

// The live picture in its host with the frozen one over it, as the stage lays them out.
struct TransitionStage : ElementStage {
    using T = StageSettingsTypes::Transition;
    Layer::Ptr capture = Layer::make();
    Layer::Ptr host = Layer::make();
    Transitions transitions{state, capture, host, sim.clock, sim.reduceMotion};

    explicit TransitionStage(QSizeF size = QSizeF(320, 180)) : ElementStage(size) {
        withoutActions([&] {
            host->setBounds(state.bounds());
            host->setPosition(state.bounds().center());
            capture->setFrame(state.bounds());
            capture->setMasksToBounds(true);
            capture->setContentsGravity(ContentsGravity::resizeAspect);
            for (const auto& l : {capture, transitions.heldLayer(), Layer::Ptr(transitions.irisRing())})
                host->addSublayer(l);
            transitions.layout();
        });
        add({host});
    }
    // A capture frame arriving.
    void frame(QColor colour) { capture->setContents(solid(colour)); }
    // What is on stage with `old` frozen, ready for a release.
    void holdOver(QColor old) {
        frame(old);
        state.hasPicture = true;
        hold(false);
    }
    void hold(bool brief) { transitions.hold(brief, Qt::black, QImage()); }
    template <class Change> void tune(Change change) {
        TransitionLook look = transitions.look();
        change(look);
        transitions.apply(look);
    }
    bool held() const { return transitions.isHeld(); }
};

} // namespace vx

#pragma once
#include "model/StageSettingsEnums.h"
#include "stage/elements/StageState.h"
#include "stage/layers/Layer.h"
#include "stage/layers/ShapeLayer.h"
#include "stage/layers/TimingCurve.h"

#include <QColor>
#include <QImage>
#include <cstdint>
#include <optional>

namespace vx {

// The curve of a motion setting.
TimingCurve motionCurve(StageSettingsTypes::Motion motion);

// The transitions' slice of the stage settings.
struct TransitionLook {
    StageSettingsTypes::Transition transition = StageSettingsTypes::Transition::fade;
    double transitionTime = 0.6;
    StageSettingsTypes::Motion transitionMotion = StageSettingsTypes::Motion::smooth;
    StageSettingsTypes::Direction transitionDirection = StageSettingsTypes::Direction::left;
    double transitionBlur = 0.5;
    bool operator==(const TransitionLook&) const = default;
};

// The hold of the previous picture and the transition from it to the live one. Before a switch
// the last frame is frozen over the live picture; once the new source delivers (or a second has
// passed) the frozen frame is animated away. Each hold has a number: a step of an older hold
// finds a newer number and does nothing.
class Transitions {
public:
    using Transition = StageSettingsTypes::Transition;

    // `capture` is the live picture and `host` the layer that holds it and the frozen one.
    Transitions(const StageState& stage, Layer::Ptr capture, Layer::Ptr host, std::shared_ptr<Clock> clock,
                std::shared_ptr<ReduceMotion> reduceMotion);

    // The frozen picture, directly above the live one.
    const Layer::Ptr& heldLayer() const { return heldLayer_; }
    const Layer::Ptr& heldPicture() const { return heldPicture_; }
    // The iris transition's ring, above everything in the picture.
    const ShapeLayer::Ptr& irisRing() const { return irisRing_; }

    // Stores the look; a change to cut ends any hold at once.
    void apply(const TransitionLook& look);
    const TransitionLook& look() const { return look_; }
    void layout();

    // Freezes the live frame over the live picture with the stage's backdrop and blurred bars
    // as they show, unless a cut needs no hold or there is nothing to freeze.
    void hold(bool brief, const QColor& backdrop, const QImage& blurredBars);
    // Animates the frozen frame away, once per hold.
    void release();
    // Ends any hold at once (a change to cut, a failed switch).
    void drop();
    // Removes what a transition left on the layers.
    void reset();

    bool isHeld() const { return !heldLayer_->isHidden(); }
    bool fading() const { return fading_; }
    std::int64_t holdNumber() const { return holdNumber_; }
    // The transition of the next switch only, instead of the chosen one.
    const std::optional<Transition>& once() const { return once_; }
    void setOnce(std::optional<Transition> transition) { once_ = transition; }

private:
    void freeze(const QImage& contents, const QColor& backdrop, const QImage& blurredBars);
    void timedOut(std::int64_t number);
    void done(std::int64_t number);
    double duration() const { return std::max(0.15, look_.transitionTime); }
    TimingCurve motion() const { return motionCurve(look_.transitionMotion); }
    void fade(bool settle, double d);
    void slide(double d);
    void zoom(double d);
    void flip(double d);
    void cube(double d);
    void iris(double d);
    void blur(double d);

    const StageState& stage_;
    const Layer::Ptr capture_;
    const Layer::Ptr host_;
    const Layer::Ptr heldLayer_ = Layer::make();
    const Layer::Ptr heldBlur_ = Layer::make();
    const Layer::Ptr heldPicture_ = Layer::make();
    const ShapeLayer::Ptr irisRing_ = ShapeLayer::make();
    TransitionLook look_;
    std::optional<Transition> once_;
    std::int64_t holdNumber_ = 0;
    bool fading_ = false;
    bool brief_ = false;
    ElementClock clock_;
};

} // namespace vx

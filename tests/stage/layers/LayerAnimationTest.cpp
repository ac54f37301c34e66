#include "stage/layers/Layer.h"
#include "stage/layers/Transaction.h"
#include "base/Clock.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

struct Tree {
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    Layer::Ptr root = Layer::make();
    Layer::Ptr child = Layer::make();
    Tree() {
        root->setClock(clock);
        root->setFrame(QRectF(0, 0, 100, 100));
        root->addSublayer(child);
    }
    double opacity() const { return child->presented<double>(LayerProperty::opacity); }
};

TEST(LayerAnimation, ChangesOutsideAnAnimatingTransactionTakeEffectAtOnce) {
    Tree t;
    t.child->setOpacity(0.2);
    EXPECT_DOUBLE_EQ(t.opacity(), 0.2);
    withoutActions([&] { t.child->setOpacity(0.7); });
    EXPECT_DOUBLE_EQ(t.opacity(), 0.7);
    EXPECT_TRUE(t.child->animationKeys().empty());
}

TEST(LayerAnimation, AnimatingTransactionMovesFromPresentedValueAndRunsCompletionAtTheEnd) {
    Tree t;
    int done = 0;
    animateChanges(
        1.0, TimingCurve::linear(), [&] { t.child->setOpacity(0.0); }, [&] { ++done; });
    EXPECT_DOUBLE_EQ(t.child->opacity(), 0.0); // the model value changes at once
    t.clock->advance(0.25);
    EXPECT_NEAR(t.opacity(), 0.75, 1e-9);
    // A second change half-way starts from what is on screen, not from the old model value.
    animateChanges(1.0, TimingCurve::linear(), [&] { t.child->setOpacity(1.0); });
    EXPECT_EQ(done, 0); // the first animation was replaced: its completion comes at the next turn
    t.clock->runDue();
    EXPECT_EQ(done, 1);
    t.clock->advance(0.5);
    EXPECT_NEAR(t.opacity(), 0.875, 1e-9);
    t.clock->advance(0.6);
    EXPECT_DOUBLE_EQ(t.opacity(), 1.0);
    EXPECT_TRUE(t.child->animationKeys().empty());
}

TEST(LayerAnimation, CompletionWaitsForEveryAnimationOfItsTransaction) {
    Tree t;
    int done = 0;
    Transaction::begin();
    Transaction::setCompletion([&] { ++done; });
    t.child->addAnimation(Animation::basic("opacity", 1.0, 0.0, 0.5).keepingEnd(), "a");
    t.root->addAnimation(Animation::basic("opacity", 1.0, 0.0, 1.0), "b");
    Transaction::commit();
    t.clock->advance(0.6);
    EXPECT_EQ(done, 0);
    EXPECT_DOUBLE_EQ(t.opacity(), 0.0); // kept at its end value
    t.clock->advance(0.5);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(t.child->hasAnimation("a"));
    EXPECT_FALSE(t.root->hasAnimation("b"));
}

TEST(LayerAnimation, TransactionsAnimateByDefaultAndCompleteAtCommitWithoutAnimations) {
    Tree t;
    int done = 0;
    Transaction::begin();
    Transaction::setCompletion([&] { ++done; });
    t.child->setOpacity(0.5); // inherits no duration: default transactions animate...
    Transaction::commit();
    // ...so this one has an animation of the default 0.25 s.
    t.clock->advance(0.1);
    EXPECT_EQ(done, 0);
    t.clock->advance(0.2);
    EXPECT_EQ(done, 1);
    withoutActions([&] {
        Transaction::setCompletion([&] { ++done; });
        t.child->setOpacity(0.1);
    });
    EXPECT_EQ(done, 2);
}

TEST(LayerAnimation, CurvesFollowTheirControlPoints) {
    const struct {
        TimingCurve curve;
        double at, expected;
    } cases[] = {
        {TimingCurve::linear(), 0.3, 0.3},
        {TimingCurve::bezier(0.65, 0, 0.35, 1), 0.5, 0.5},    // symmetric
        {TimingCurve::bezier(0.65, 0, 0.35, 1), 0.1, 0.0089}, // slow start
        {TimingCurve::bezier(0.2, 0.9, 0.3, 1), 0.25, 0.761}, // fast start
        {TimingCurve::easeIn(), 1.0, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.curve.valueAt(c.at), c.expected, 0.01) << c.at;
}

TEST(LayerAnimation, KeyframesGroupsDelaysAndFillModes) {
    Tree t;
    t.child->setOpacity(0.0);
    auto opacity =
        Animation::keyframes("opacity", {1.0, 1.0, 0.0}, 0, TimingCurve::linear()).withKeyTimes({0, 0.25, 1});
    auto scale = Animation::keyframes("transform.scale", {1.0, 3.0}, 0, TimingCurve::linear());
    auto group = Animation::group({opacity, scale}, 1.0).withDelay(0.5).withFill(FillMode::backwards);
    t.child->addAnimation(group, "impact");
    t.clock->advance(0.25); // in the delay the first keyframe shows
    EXPECT_DOUBLE_EQ(t.opacity(), 1.0);
    t.clock->advance(0.25 + 0.625); // 0.625 into the group
    EXPECT_NEAR(t.opacity(), 0.5, 1e-9);
    EXPECT_NEAR(t.child->presented<QMatrix4x4>(LayerProperty::transform)(0, 0), 2.25, 1e-5);
    t.clock->advance(0.5);
    EXPECT_DOUBLE_EQ(t.opacity(), 0.0); // removed: back to the model
    EXPECT_FALSE(t.child->hasAnimation("impact"));
}

TEST(LayerAnimation, TransformsTurnRatherThanShrinkBetweenKeyframes) {
    Tree t;
    QMatrix4x4 turned;
    turned.rotate(90, 0, 1, 0);
    t.child->addAnimation(Animation::basic("transform", QMatrix4x4(), turned, 1.0), "turn");
    t.clock->advance(0.5);
    const QMatrix4x4 m = t.child->presented<QMatrix4x4>(LayerProperty::transform);
    EXPECT_NEAR(m(0, 0), std::cos(M_PI / 4), 1e-4);
    EXPECT_NEAR(m.map(QVector3D(1, 0, 0)).length(), 1.0, 1e-4);
}

TEST(LayerAnimation, PathsMoveElementByElementAndNewAnimationUnderSameKeyReplaces) {
    Tree t;
    QPainterPath small, big;
    small.addEllipse(QPointF(50, 50), 1, 1);
    big.addEllipse(QPointF(50, 50), 41, 41);
    t.child->addAnimation(Animation::basic("path", small, big, 1.0), "p");
    t.clock->advance(0.5);
    const auto p = t.child->presented<QPainterPath>(LayerProperty::path);
    EXPECT_NEAR(p.boundingRect().width(), 42, 0.5);
    t.child->addAnimation(Animation::basic("opacity", 0.5, 0.5, 1.0), "p");
    EXPECT_EQ(t.child->animationKeys().size(), 1u);
    EXPECT_TRUE(t.child->presented<QPainterPath>(LayerProperty::path).isEmpty());
}

TEST(LayerAnimation, DetachedLayerStartsItsAnimationsWhenItJoinsATree) {
    Tree t;
    auto loose = Layer::make();
    loose->addAnimation(Animation::basic("opacity", 0.0, 1.0, 1.0), "fade");
    t.clock->advance(5);
    t.root->addSublayer(loose);
    t.clock->advance(0.5);
    EXPECT_NEAR(loose->presented<double>(LayerProperty::opacity), 0.5, 1e-9);
}

} // namespace
} // namespace vx

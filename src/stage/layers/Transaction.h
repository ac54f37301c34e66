#pragma once
#include "stage/layers/TimingCurve.h"

#include <functional>
#include <memory>

namespace vx {

class Clock;

// Runs a transaction's completion once every animation added inside it has ended or been removed.
class TransactionCompletion {
public:
    void retain(const std::shared_ptr<Clock>& clock);
    // One animation ended; `later` dispatches the completion through the clock instead of now.
    void release(bool later);
    void commit();
    void setHandler(std::function<void()> fn) { handler_ = std::move(fn); }

private:
    void fireIfDone(bool later);
    int pending_ = 0;
    bool committed_ = false;
    bool fired_ = false;
    std::function<void()> handler_;
    std::shared_ptr<Clock> clock_;
};

// Groups layer changes, main thread only. Inside a transaction that disables actions every change
// takes effect at once. Inside one with a duration above 0 and actions enabled, every animatable
// change animates from the value on screen to the new value with the transaction's duration and
// curve. Outside any transaction, changes take effect at once. Nested transactions start with the
// enclosing one's settings. The completion runs after the transaction's animations (implicit and
// explicit ones added inside it) have ended or been removed; with none it runs at the commit.
class Transaction {
public:
    static void begin();
    static void commit();
    static bool active();

    static void setDisableActions(bool disable);
    static void setAnimationDuration(double seconds);
    static void setAnimationCurve(TimingCurve curve);
    static void setCompletion(std::function<void()> fn);

    static bool disableActions();
    static double animationDuration();
    static TimingCurve animationCurve();
    // The completion that animations added now belong to; null outside transactions.
    static std::shared_ptr<TransactionCompletion> currentCompletion();
};

// Applies `changes` at once, without animation.
void withoutActions(const std::function<void()>& changes);
// Animates every change made in `changes` over `seconds` with `curve`; `completion` runs when
// those animations have ended.
void animateChanges(double seconds, TimingCurve curve, const std::function<void()>& changes,
                    std::function<void()> completion = {});

} // namespace vx

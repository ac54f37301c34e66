#include "stage/layers/Transaction.h"

#include "base/Clock.h"

#include <QThread>
#include <QCoreApplication>
#include <vector>

namespace vx {

namespace {

struct Frame {
    bool disableActions = false;
    double duration = 0.25;
    TimingCurve curve = TimingCurve::standard();
    std::shared_ptr<TransactionCompletion> completion;
};

std::vector<Frame>& stack() {
    static std::vector<Frame> frames;
    return frames;
}

Frame& top() {
    Q_ASSERT(!stack().empty());
    return stack().back();
}

} // namespace

void TransactionCompletion::retain(const std::shared_ptr<Clock>& clock) {
    ++pending_;
    if (!clock_) clock_ = clock;
}

void TransactionCompletion::release(bool later) {
    if (pending_ > 0) --pending_;
    fireIfDone(later);
}

void TransactionCompletion::commit() {
    committed_ = true;
    fireIfDone(true);
}

void TransactionCompletion::fireIfDone(bool later) {
    if (!committed_ || pending_ > 0 || fired_) return;
    fired_ = true;
    if (!handler_) return;
    auto fn = std::move(handler_);
    if (later && clock_)
        clock_->schedule(0, std::move(fn));
    else
        fn();
}

void Transaction::begin() {
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
    Frame f = stack().empty() ? Frame{} : top();
    f.completion = std::make_shared<TransactionCompletion>();
    stack().push_back(std::move(f));
}

void Transaction::commit() {
    if (stack().empty()) return;
    auto completion = std::move(top().completion);
    stack().pop_back();
    completion->commit();
}

bool Transaction::active() {
    return !stack().empty();
}

void Transaction::setDisableActions(bool disable) {
    if (active()) top().disableActions = disable;
}
void Transaction::setAnimationDuration(double seconds) {
    if (active()) top().duration = seconds;
}
void Transaction::setAnimationCurve(TimingCurve curve) {
    if (active()) top().curve = std::move(curve);
}
void Transaction::setCompletion(std::function<void()> fn) {
    if (active()) top().completion->setHandler(std::move(fn));
}

bool Transaction::disableActions() {
    return !active() || top().disableActions;
}
double Transaction::animationDuration() {
    return active() ? top().duration : 0.0;
}
TimingCurve Transaction::animationCurve() {
    return active() ? top().curve : TimingCurve{};
}
std::shared_ptr<TransactionCompletion> Transaction::currentCompletion() {
    return active() ? top().completion : nullptr;
}

void withoutActions(const std::function<void()>& changes) {
    Transaction::begin();
    Transaction::setDisableActions(true);
    changes();
    Transaction::commit();
}

void animateChanges(double seconds, TimingCurve curve, const std::function<void()>& changes,
                    std::function<void()> completion) {
    Transaction::begin();
    Transaction::setDisableActions(false);
    Transaction::setAnimationDuration(seconds);
    Transaction::setAnimationCurve(std::move(curve));
    if (completion) Transaction::setCompletion(std::move(completion));
    changes();
    Transaction::commit();
}

} // namespace vx

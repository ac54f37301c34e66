#include "base/Clock.h"

#include <QTimer>
#include <chrono>
#include <unordered_map>

namespace vx {

struct SystemClock::Impl {
    TimerId next = 1;
    std::unordered_map<TimerId, QTimer*> timers;
};

SystemClock::SystemClock() : d(std::make_unique<Impl>()) {}

SystemClock::~SystemClock() {
    for (auto& [id, t] : d->timers)
        delete t;
}

double SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

QDateTime SystemClock::wallNow() const {
    return QDateTime::currentDateTime();
}

TimerId SystemClock::schedule(double delay, std::function<void()> fn) {
    const TimerId id = d->next++;
    auto* t = new QTimer;
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    QObject::connect(t, &QTimer::timeout, t, [this, id, fn = std::move(fn)] {
        auto it = d->timers.find(id);
        if (it == d->timers.end()) return;
        it->second->deleteLater();
        d->timers.erase(it);
        fn();
    });
    d->timers.emplace(id, t);
    t->start(std::max(0, int(std::lround(delay * 1000.0))));
    return id;
}

void SystemClock::cancel(TimerId id) {
    auto it = d->timers.find(id);
    if (it == d->timers.end()) return;
    it->second->stop();
    it->second->deleteLater();
    d->timers.erase(it);
}

SteppedClock::SteppedClock(double start, QDateTime wallStart)
    : now_(start), start_(start), wallStart_(std::move(wallStart)) {}

QDateTime SteppedClock::wallNow() const {
    return wallStart_.addMSecs(qint64(std::llround((now_ - start_) * 1000.0)));
}

TimerId SteppedClock::schedule(double delay, std::function<void()> fn) {
    const TimerId id = next_++;
    queue_.emplace(std::make_pair(now_ + std::max(0.0, delay + lag_), id), std::move(fn));
    return id;
}

void SteppedClock::cancel(TimerId id) {
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (it->first.second == id) {
            queue_.erase(it);
            return;
        }
    }
}

void SteppedClock::advance(double seconds) {
    const double target = now_ + seconds;
    while (!queue_.empty() && queue_.begin()->first.first <= target) {
        auto node = queue_.extract(queue_.begin());
        now_ = std::max(now_, node.key().first);
        node.mapped()();
    }
    now_ = target;
}

void SteppedClock::advanceInSteps(double seconds, double dt) {
    const int steps = int(std::ceil(seconds / dt - 1e-9));
    for (int i = 0; i < steps; ++i)
        advance(std::min(dt, seconds - i * dt));
}

void SteppedClock::runDue() {
    advance(0);
}

void Timer::start(double interval, bool repeating, std::function<void()> fn) {
    stop();
    interval_ = interval;
    repeating_ = repeating;
    fn_ = std::move(fn);
    arm();
}

void Timer::arm() {
    const auto alive = lifetime_.token();
    id_ = clock_->schedule(interval_, [this, alive] {
        if (!alive) return;
        id_ = 0;
        if (repeating_) arm();
        auto fn = fn_; // the callback may restart or stop this timer
        fn();
    });
}

void Timer::stop() {
    if (id_ != 0) clock_->cancel(id_);
    id_ = 0;
}

} // namespace vx

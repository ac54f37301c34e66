#include "idle/Countdown.h"

#include <algorithm>

namespace vx {

namespace {
// The tick lands this long after each whole second, so the digits have changed when it runs.
constexpr qint64 kTickLagMs = 20;
// The end timer is armed from the tick before the end, from a fresh reading of the wall clock.
constexpr qint64 kEndLeadMs = 1100;
} // namespace

Countdown::Countdown(std::shared_ptr<Clock> clock)
    : clock_(std::move(clock)), tick_(clock_), endTimer_(clock_) {}

Countdown::~Countdown() = default;

qint64 Countdown::msLeft() const {
    return end_ ? clock_->wallNow().msecsTo(*end_) : 0;
}

std::optional<QString> Countdown::digits() const {
    if (!end_) return std::nullopt;
    return countdownDigits(msLeft());
}

QString Countdown::heading(const QString& idleTitle, const QString& countdownTitle) const {
    return countdownHeading(end_.has_value(), digits().has_value(), idleTitle, countdownTitle);
}

QCoro::Task<> Countdown::start(QDateTime end, bool clearFirst) {
    const int ticket = ++generation_;
    const auto alive = lifetime_.token();
    if (clearFirst && sourceOnStage && sourceOnStage() && takeEverythingOffStage) {
        co_await takeEverythingOffStage();
        if (!alive || ticket != generation_) co_return;
    }
    // Nobody would see a countdown behind a picture.
    if (sourceOnStage && sourceOnStage()) co_return;
    commit(end);
    if (onStarted) onStarted();
}

void Countdown::commit(const QDateTime& end) {
    endTimer_.stop();
    reached_ = false;
    end_ = end;
    if (onEndChange) onEndChange();
    scheduleTick();
    armEndIfNear();
}

void Countdown::stop() {
    ++generation_;
    tick_.stop();
    endTimer_.stop();
    reached_ = false;
    if (!end_) return;
    end_.reset();
    if (onEndChange) onEndChange();
}

std::optional<QDateTime> Countdown::oneMoreMinute() const {
    if (!end_) return std::nullopt;
    return std::max(clock_->wallNow(), *end_).addSecs(60);
}

void Countdown::scheduleTick() {
    const qint64 ms = clock_->wallNow().toMSecsSinceEpoch();
    const qint64 intoSecond = ((ms % 1000) + 1000) % 1000;
    tick_.start(double(1000 - intoSecond + kTickLagMs) / 1000.0, false, [this] { ticked(); });
}

void Countdown::ticked() {
    armEndIfNear();
    const bool counting = digits().has_value();
    if (onTick) onTick();
    if (counting && end_) scheduleTick();
}

void Countdown::armEndIfNear() {
    if (!end_ || reached_ || endTimer_.isActive()) return;
    const qint64 left = msLeft();
    if (left >= kEndLeadMs) return;
    endTimer_.start(double(std::max<qint64>(0, left)) / 1000.0, false, [this] { endTimerFired(); });
}

void Countdown::endTimerFired() {
    // The wall clock moved back since the timer was armed.
    if (msLeft() > 0) {
        armEndIfNear();
        return;
    }
    reached_ = true;
    if (onZero) onZero();
}

} // namespace vx

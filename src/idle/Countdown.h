#pragma once
#include "base/Lifetime.h"
#include "base/Clock.h"
#include "stage/elements/IdleScreenText.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

// The countdown to the start of a talk: one end date, a tick just after each whole second of the
// wall clock while it counts, and a timer at its end. Each tick is measured afresh from the wall
// clock, so neither a clock change nor a suspend leaves it out of step.
class Countdown {
public:
    explicit Countdown(std::shared_ptr<Clock> clock);
    ~Countdown();
    Countdown(const Countdown&) = delete;
    Countdown& operator=(const Countdown&) = delete;

    // What the countdown needs of the stage model, set once by the owner.
    std::function<bool()> sourceOnStage;
    std::function<QCoro::Task<>()> takeEverythingOffStage;
    // After every change of end().
    std::function<void()> onEndChange;
    // Just after each whole second while digits show, and once more when they run out.
    std::function<void()> onTick;
    // A start took effect: the end is set and the timer runs.
    std::function<void()> onStarted;
    // The end has been reached.
    std::function<void()> onZero;

    const std::optional<QDateTime>& end() const { return end_; }
    // The end is set and has not been reached yet.
    bool running() const { return end_ && !reached_; }
    std::optional<QString> digits() const;
    QString heading(const QString& idleTitle, const QString& countdownTitle) const;

    // Counts down to `end`, replacing any countdown. With `clearFirst` a source on stage is taken
    // off first; a start overtaken meanwhile (a stop, a newer start, a source put on stage) gives up.
    QCoro::Task<> start(QDateTime end, bool clearFirst);
    // Ends the countdown, counting or finished, and any start still waiting.
    void stop();
    // A source went on stage: nothing counts down unseen behind it.
    void sourceWentOnStage() { stop(); }
    // One minute after the later of now and the end; none without a countdown.
    std::optional<QDateTime> oneMoreMinute() const;

private:
    void commit(const QDateTime& end);
    qint64 msLeft() const;
    void scheduleTick();
    void ticked();
    void armEndIfNear();
    void endTimerFired();

    std::shared_ptr<Clock> clock_;
    std::optional<QDateTime> end_;
    bool reached_ = false;
    int generation_ = 0;
    Timer tick_;
    Timer endTimer_;
    Lifetime lifetime_;
};

} // namespace vx

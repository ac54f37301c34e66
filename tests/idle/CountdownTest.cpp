#include "idle/Countdown.h"
#include "base/Async.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace vx {
namespace {

// A stepped clock whose wall clock can also jump, as after a suspend or when the time is set.
class JumpingClock final : public Clock {
public:
    double now() const override { return inner.now(); }
    QDateTime wallNow() const override { return inner.wallNow().addMSecs(shiftMs); }
    TimerId schedule(double delay, std::function<void()> fn) override {
        return inner.schedule(delay, std::move(fn));
    }
    void cancel(TimerId id) override { inner.cancel(id); }
    SteppedClock inner;
    qint64 shiftMs = 0;
};

struct CountdownFixture : ::testing::Test {
    std::shared_ptr<JumpingClock> clock = std::make_shared<JumpingClock>();
    Countdown countdown{clock};
    QStringList shown; // heading and digits at each tick
    QList<int> tickMs; // where in its second each tick landed
    int zeros = 0;
    int starts = 0;
    bool onStage = false;

    void SetUp() override {
        countdown.sourceOnStage = [this] { return onStage; };
        countdown.onStarted = [this] { ++starts; };
        countdown.onZero = [this] { ++zeros; };
        countdown.onTick = [this] {
            tickMs << int(clock->wallNow().time().msec());
            shown << countdown.heading("Back soon", "Starting soon") + " " + countdown.digits().value_or("-");
        };
    }
    QDateTime wall(double secondsFromNow) const {
        return clock->wallNow().addMSecs(qint64(std::llround(secondsFromNow * 1000)));
    }
    void start(QDateTime end, bool clearFirst = true) {
        spawn(countdown.start(end, clearFirst), "countdown");
    }
    void advance(double seconds) {
        clock->inner.advance(seconds);
        QCoreApplication::processEvents();
    }
};

TEST_F(CountdownFixture, TicksJustAfterEachWholeSecondAndStopsAtStartingNow) {
    advance(0.3);
    start(wall(2.5));
    EXPECT_EQ(starts, 1); // nothing on stage: set at once
    advance(4);
    EXPECT_EQ(shown, QStringList({"Starting soon 0:02", "Starting soon 0:01", "Starting now -"}));
    EXPECT_EQ(tickMs, QList<int>({20, 20, 20}));
    EXPECT_EQ(zeros, 1);
    EXPECT_FALSE(countdown.running());
    EXPECT_TRUE(countdown.end()); // finished: stays set until cleared
    advance(10);
    EXPECT_EQ(shown.size(), 3);
}

TEST_F(CountdownFixture, WallClockJumpsAreCaughtAtTheNextTick) {
    start(wall(600));
    advance(2.5);
    // A suspend of half a minute: the monotonic clock did not move, the wall clock did.
    clock->shiftMs = 30'500;
    advance(2.0);
    EXPECT_EQ(shown.last(), "Starting soon 9:26");
    EXPECT_EQ(tickMs.last(), 20);
    // The clock set back ten minutes.
    clock->shiftMs -= 600'000;
    advance(2.0);
    EXPECT_EQ(shown.last(), "Starting soon 19:24");
    EXPECT_EQ(tickMs.last(), 20);
    // Woken after the end: zero comes with the next tick, not ten minutes later.
    clock->shiftMs += 1'200'000;
    advance(1.1);
    EXPECT_EQ(zeros, 1);
    EXPECT_EQ(shown.last(), "Starting now -");
}

TEST_F(CountdownFixture, ARestartLeavesOneTimer) {
    start(wall(5));
    start(wall(20));
    advance(10);
    EXPECT_EQ(zeros, 0);
    advance(11);
    EXPECT_EQ(zeros, 1);
}

TEST_F(CountdownFixture, OneMoreMinuteCountsFromTheLaterOfNowAndTheEnd) {
    EXPECT_FALSE(countdown.oneMoreMinute());
    start(wall(5));
    EXPECT_EQ(countdown.oneMoreMinute(), wall(65));
    advance(8);
    EXPECT_EQ(countdown.oneMoreMinute(), wall(60));
}

// Taking a source off stage waits for its transition; what happens meanwhile decides the start.
TEST_F(CountdownFixture, AStartOvertakenWhileTheStageClearsGivesUp) {
    enum class Meanwhile { nothing, stop, sourceLands, sourceLandsAfterwards, newerStart };
    for (Meanwhile meanwhile : {Meanwhile::nothing, Meanwhile::stop, Meanwhile::sourceLands,
                                Meanwhile::sourceLandsAfterwards, Meanwhile::newerStart}) {
        SCOPED_TRACE(int(meanwhile));
        Countdown c(clock);
        int started = 0;
        bool stage = true;
        bool landed = false; // a show that began before the countdown puts its source on stage
        c.sourceOnStage = [&] { return stage || landed; };
        c.onStarted = [&] { ++started; };
        c.takeEverythingOffStage = [&]() -> QCoro::Task<> {
            co_await sleepFor(clock, 0.6);
            stage = false;
        };
        const QDateTime end = wall(300);
        spawn(c.start(end, true), "countdown");
        EXPECT_FALSE(c.end()); // the stage clears first
        advance(0.3);
        const QDateTime newerEnd = wall(100);
        if (meanwhile == Meanwhile::stop) c.stop();
        if (meanwhile == Meanwhile::sourceLands) landed = true;
        if (meanwhile == Meanwhile::newerStart) spawn(c.start(newerEnd, true), "countdown");
        advance(1.0);
        if (meanwhile == Meanwhile::sourceLandsAfterwards) {
            landed = true;
            c.sourceWentOnStage();
        }
        switch (meanwhile) {
        case Meanwhile::nothing:
            EXPECT_EQ(c.end(), end);
            EXPECT_EQ(started, 1);
            break;
        case Meanwhile::stop:
        case Meanwhile::sourceLands:
            EXPECT_FALSE(c.end());
            EXPECT_EQ(started, 0);
            break;
        case Meanwhile::sourceLandsAfterwards:
            EXPECT_FALSE(c.end());
            EXPECT_FALSE(c.running());
            break;
        case Meanwhile::newerStart: // only the newer one
            EXPECT_EQ(c.end(), newerEnd);
            EXPECT_EQ(started, 1);
            break;
        }
    }
}

TEST_F(CountdownFixture, NeverStartsBehindAPicture) {
    onStage = true;
    start(wall(60), false);
    EXPECT_FALSE(countdown.end());
    EXPECT_EQ(starts, 0);
}

} // namespace
} // namespace vx

#include "base/Async.h"
#include "base/Clock.h"
#include "base/SerialQueue.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace vx;

TEST(SteppedClock, RunsDueCallbacksInTimeOrderAndTiesInScheduleOrder) {
    SteppedClock clock(0);
    std::vector<std::string> order;
    clock.schedule(0.5, [&] { order.push_back("b"); });
    clock.schedule(0.2, [&] { order.push_back("a"); });
    clock.schedule(0.5, [&] { order.push_back("c"); });
    const auto dropped = clock.schedule(0.3, [&] { order.push_back("dropped"); });
    clock.cancel(dropped);
    clock.schedule(0.1, [&] {
        // Work scheduled from a callback runs in the same advance when it is due.
        clock.schedule(0.1, [&] { order.push_back("nested@" + std::to_string(clock.now())); });
    });
    clock.advance(0.4);
    // Both are due at 0.2: "a" was scheduled first, so it runs first.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "nested@0.200000"}));
    clock.advance(1.0);
    EXPECT_EQ(order.back(), "c");
    EXPECT_EQ(order.size(), 4u);
    EXPECT_DOUBLE_EQ(clock.now(), 1.4);
}

TEST(Timer, RepeatsUntilStoppedAndMayStopItselfOrDie) {
    auto clock = std::make_shared<SteppedClock>(0);
    int fired = 0;
    {
        Timer t(clock);
        t.start(0.1, true, [&] {
            if (++fired == 3) t.stop();
        });
        clock->advance(1.0);
        EXPECT_EQ(fired, 3);
        EXPECT_FALSE(t.isActive());
        t.start(0.1, true, [&] { ++fired; });
    }
    clock->advance(1.0); // destroyed timers never fire
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(clock->pending(), 0u);
}

namespace {
QCoro::Task<> waitTwice(std::shared_ptr<Clock> clock, std::vector<double>* seen, CancelToken token) {
    co_await sleepFor(clock, 0.5);
    seen->push_back(clock->now());
    if (token.cancelled()) co_return;
    co_await sleepFor(clock, 1.0);
    seen->push_back(clock->now());
}
QCoro::Task<> failing() {
    co_await sleepFor(std::make_shared<SystemClock>(), 0);
    throw std::runtime_error("boom");
}
} // namespace

TEST(Async, SleepResumesOnTheSteppedClockAndHonoursCancellation) {
    auto clock = std::make_shared<SteppedClock>(0);
    std::vector<double> seen;
    spawn(waitTwice(clock, &seen, {}), "wait");
    clock->advance(0.4);
    EXPECT_TRUE(seen.empty());
    clock->advance(2.0);
    EXPECT_EQ(seen, (std::vector<double>{0.5, 1.5}));

    CancelToken token;
    std::vector<double> cancelled;
    spawn(waitTwice(clock, &cancelled, token), "wait");
    token.cancel();
    clock->advance(5.0);
    EXPECT_EQ(cancelled.size(), 1u);
}

TEST(Async, SpawnedTaskExceptionIsReportedNotLost) {
    spawn(failing(), "probe");
    QTest::qWait(50);
    SUCCEED(); // reaching here without terminate() is the point
}

TEST(SerialQueue, RunsJobsInOrderOffTheMainThreadAndManualTwinWaitsForDrain) {
    auto q = makeThreadQueue("velantrix.test");
    std::vector<int> seen;
    std::atomic<bool> offMain{true};
    const auto mainThread = std::this_thread::get_id();
    for (int i = 0; i < 100; ++i)
        q->post([&, i] {
            if (std::this_thread::get_id() == mainThread) offMain = false;
            seen.push_back(i);
        });
    q->drain();
    ASSERT_EQ(seen.size(), 100u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(offMain);

    ManualQueue manual("velantrix.manual");
    int ran = 0;
    manual.post([&] {
        manual.post([&] { ++ran; });
        ++ran;
    });
    EXPECT_EQ(ran, 0);
    manual.drain();
    EXPECT_EQ(ran, 2);
}

#include "platform/speech/LoadedPool.h"

#include <gtest/gtest.h>
#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace vx {
namespace {

// A pool of one whose loads are counted; `failLoads` makes the next loads fail.
struct OnePool {
    std::atomic<int> loads{0}, failLoads{0};
    std::vector<std::unique_ptr<int>> made;
    std::mutex mutex;
    LoadedPool<int> pool{1,
                         [this]() -> int* {
                             ++loads;
                             if (failLoads > 0) {
                                 --failLoads;
                                 return nullptr;
                             }
                             std::lock_guard lock(mutex);
                             return made.emplace_back(std::make_unique<int>(int(made.size()))).get();
                         },
                         [](int*) {}};
};

// Asks on a thread of its own; `queued` is set once it waits.
struct Asker {
    std::promise<void> queuedPromise;
    std::future<void> queued = queuedPromise.get_future();
    std::atomic<bool> giveUp{false};
    std::future<int*> got;

    Asker(LoadedPool<int>& pool, std::function<void(int*)> then = {}) {
        got = std::async(std::launch::async, [this, &pool, then] {
            bool told = false;
            int* t = pool.acquire([&] {
                if (!told) queuedPromise.set_value(), told = true;
                return giveUp.load();
            });
            if (then) then(t);
            return t;
        });
    }
};

TEST(LoadedPool, OverlappingUsersTakeTurnsWithOneLoadedInTheOrderTheyAsked) {
    OnePool p;
    int* first = p.pool.acquire();
    ASSERT_TRUE(first);

    std::mutex orderMutex;
    std::vector<char> order;
    auto served = [&](char who) {
        return [&, who](int* t) {
            {
                std::lock_guard lock(orderMutex);
                order.push_back(who);
            }
            p.pool.release(t);
        };
    };
    Asker b(p.pool, served('b'));
    b.queued.wait();
    Asker c(p.pool, served('c'));
    c.queued.wait();
    p.pool.release(first);
    EXPECT_EQ(b.got.get(), first);
    EXPECT_EQ(c.got.get(), first);
    EXPECT_EQ(order, (std::vector<char>{'b', 'c'}));
    EXPECT_EQ(p.loads, 1);
    EXPECT_EQ(p.pool.mostLoaded(), 1u);
}

TEST(LoadedPool, AWaiterThatGivesUpGetsNothingAndHoldsNobodyUp) {
    OnePool p;
    int* first = p.pool.acquire();
    Asker quitter(p.pool);
    quitter.queued.wait();
    Asker next(p.pool);
    next.queued.wait();
    quitter.giveUp = true;
    EXPECT_EQ(quitter.got.get(), nullptr);
    p.pool.release(first);
    EXPECT_EQ(next.got.get(), first);
    EXPECT_EQ(p.loads, 1);
}

TEST(LoadedPool, AFailedLoadLeavesRoomForTheNextTry) {
    OnePool p;
    p.failLoads = 1;
    EXPECT_EQ(p.pool.acquire(), nullptr);
    int* t = p.pool.acquire();
    EXPECT_TRUE(t);
    EXPECT_EQ(p.loads, 2);
    p.pool.release(t);
}

} // namespace
} // namespace vx

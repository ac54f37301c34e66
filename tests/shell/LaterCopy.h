#pragma once
// A later copy of the program taking its turn on a stepped clock, for tests that run the first
// copy in the same process.
#include "shell/SingleInstance.h"
#include "base/Async.h"
#include "base/Clock.h"
#include "base/Lifetime.h"

#include <QCoreApplication>
#include <memory>
#include <optional>

namespace vx::test {

struct LaterCopy {
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    std::unique_ptr<SingleInstance> instance;
    std::optional<bool> stays; // its turn's answer once it is known
    double answeredAt = 0;

    explicit LaterCopy(std::unique_ptr<SingleInstance> copy = std::make_unique<SingleInstance>())
        : instance(std::move(copy)) {
        spawn(
            [](LaterCopy* self, Lifetime::Token alive) -> QCoro::Task<> {
                const bool ours = co_await self->instance->takeTurn(self->clock);
                if (!alive) co_return;
                self->stays = ours;
                self->answeredAt = self->clock->now();
            }(this, lifetime.token()),
            "turn");
    }
    LaterCopy(const LaterCopy&) = delete;
    LaterCopy& operator=(const LaterCopy&) = delete;
    // Steps the clock by tenths until the answer comes or `seconds` have passed; at each step the
    // copies hear each other before time moves on.
    void run(double seconds) {
        for (double t = 0; t < seconds && !stays; t += 0.1) {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            if (!stays) clock->advance(0.1);
        }
    }
    Lifetime lifetime; // last: ends first
};

} // namespace vx::test

#pragma once
#include "platform/sim/SimPlatform.h"

#include <QCoreApplication>

namespace vx {

// The sim platform with every queue a subsystem makes feeding one queue the test runs.
struct IdleRig {
    SimPlatform sim;
    ManualQueue work{"work"};

    Platform platform() {
        Platform p = sim.platform();
        p.makeQueue = [this](const QString& label) -> std::unique_ptr<SerialQueue> {
            return std::make_unique<Forward>(label, work);
        };
        return p;
    }
    // Queued work runs and its results reach the main thread, until nothing is left.
    void settle() {
        for (int i = 0; i < 8; ++i) {
            work.drain();
            QCoreApplication::processEvents();
        }
    }

private:
    class Forward final : public SerialQueue {
    public:
        Forward(QString label, ManualQueue& to) : label_(std::move(label)), to_(to) {}
        QString label() const override { return label_; }
        void post(std::function<void()> job) override { to_.post(std::move(job)); }
        void drain() override { to_.drain(); }

    private:
        QString label_;
        ManualQueue& to_;
    };
};

} // namespace vx

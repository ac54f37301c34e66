#pragma once
#include "base/Async.h"
#include "platform/sim/SimPlatform.h"

#include <QCoreApplication>
#include <map>

namespace vx {

// A sim platform whose queues are kept by label, so tests can run them to the end.
struct CaptionsRig {
    // Owned by the code under test, forwarding to a queue the rig keeps.
    class Forward final : public SerialQueue {
    public:
        explicit Forward(std::shared_ptr<ManualQueue> q) : q_(std::move(q)) {}
        QString label() const override { return q_->label(); }
        void post(std::function<void()> job) override { q_->post(std::move(job)); }
        void drain() override { q_->drain(); }

    private:
        std::shared_ptr<ManualQueue> q_;
    };

    SimPlatform sim;
    Platform platform;
    std::map<QString, std::shared_ptr<ManualQueue>> queues;

    CaptionsRig() : platform(sim.platform()) {
        platform.makeQueue = [this](const QString& label) -> std::unique_ptr<SerialQueue> {
            auto& q = queues[label];
            if (!q) q = std::make_shared<ManualQueue>(label);
            return std::make_unique<Forward>(q);
        };
        sim.audioInput->setMicrophones({{QStringLiteral("mic-1"), QStringLiteral("Desk microphone")}},
                                       QStringLiteral("mic-1"));
    }

    // Runs queued jobs and main-thread hand-overs until nothing moves any more.
    void settle() {
        for (int round = 0; round < 20; ++round) {
            for (auto& [_, q] : queues)
                q->drain();
            QCoreApplication::processEvents();
        }
    }
    void advance(double seconds) {
        sim.clock->advance(seconds);
        settle();
    }
    std::size_t pendingJobs(const QString& label) const {
        auto it = queues.find(label);
        return it == queues.end() ? 0 : it->second->pending();
    }
};

// 16 kHz mono sound of one constant value, so tests can tell pieces apart.
inline AudioChunk tone(double seconds, float value = 0.1f) {
    AudioChunk c;
    c.sampleRate = 16000;
    c.channels = 1;
    c.samples.assign(std::size_t(seconds * 16000), value);
    return c;
}

// The outcome of an asynchronous operation started by a test.
struct Outcome {
    bool done = false;
    std::exception_ptr error;
    QString message() const {
        if (!error) return {};
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }
};

inline QCoro::Task<> track(QCoro::Task<> task, std::shared_ptr<Outcome> out) {
    try {
        co_await std::move(task);
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

inline std::shared_ptr<Outcome> launch(QCoro::Task<> task) {
    auto out = std::make_shared<Outcome>();
    spawn(track(std::move(task), out), "test");
    return out;
}

} // namespace vx

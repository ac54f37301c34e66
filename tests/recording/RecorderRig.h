#pragma once
#include "base/Async.h"
#include "platform/sim/SimPlatform.h"
#include "recording/StageRecorder.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vx::test {

// A recorder over the sim platform, with its queue served by the test.
struct RecorderRig {
    SimPlatform sim;
    QTemporaryDir temp;
    std::unique_ptr<StageRecorder> rec = std::make_unique<StageRecorder>(sim.platform(), temp.path());
    QImage picture = [] {
        QImage i(64, 36, QImage::Format_RGB32);
        i.fill(Qt::darkCyan);
        return i;
    }();

    RecorderRig() { sim.audioInput->setMicrophones({{"mic", "Microphone"}, {"usb", "USB"}}, "mic"); }

    void serve() {
        for (int i = 0; i < 5; ++i) {
            rec->queue().drain();
            QCoreApplication::processEvents();
        }
    }

    // Runs a recorder task to its end; rethrows what it threw.
    template <class T> T run(QCoro::Task<T> task) {
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
        std::exception_ptr error;
        spawn(
            [](QCoro::Task<T> t, auto* r, std::exception_ptr* e) -> QCoro::Task<> {
                try {
                    if constexpr (std::is_void_v<T>) {
                        co_await std::move(t);
                        r->emplace(true);
                    } else {
                        r->emplace(co_await std::move(t));
                    }
                } catch (...) {
                    *e = std::current_exception();
                    r->emplace();
                }
            }(std::move(task), &result, &error),
            "test");
        for (int i = 0; i < 50 && !result; ++i)
            serve();
        if (error) std::rethrow_exception(error);
        EXPECT_TRUE(result) << "the task did not end";
        if constexpr (!std::is_void_v<T>) return result ? std::move(*result) : T{};
    }

    void start(bool voice = true, bool sound = true, int frameRate = 30, QString microphone = {}) {
        run(rec->start(QSizeF(1280, 720), 2, voice, microphone, sound, SoundChoice::all(), frameRate));
    }
    // A frame `dt` seconds after the clock's now.
    void frame(double dt = 1.0 / 30) {
        sim.clock->advance(dt);
        rec->appendFrame(picture, sim.clock->now());
        serve();
    }
    AudioChunk chunk() const {
        AudioChunk c;
        c.at = sim.clock->now();
        c.samples.assign(960 * 2, 0.1f);
        return c;
    }
    StageRecorder::Stopped stop() { return run(rec->stop()); }
    SimMovie live() const { return sim.movies->movie(sim.movies->lastPath()); }
    // The program dies with the recording running; the recorder of its next launch takes over.
    void crash() {
        rec.reset();
        rec = std::make_unique<StageRecorder>(sim.platform(), temp.path());
    }
};

} // namespace vx::test

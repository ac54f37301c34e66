#pragma once
#include "core/StagedRig.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>

namespace vx::test {

// A model with a stage view whose recordings are driven the way the record command drives them,
// with the recorder's and the file queue's work served on the test thread.
struct RecordingRig : StagedRig {
    QTemporaryDir saved;
    RecordingControl& control = model->recording();

    RecordingRig() {
        sim.filePanels->folders[UserFolder::videos] = saved.path();
        model->settings().setRecordVoice(false);
        model->settings().setRecordSound(false);
    }
    void serve() {
        for (int i = 0; i < 5; ++i) {
            model->recorder().queue().drain();
            control.fileQueue().drain();
            pump(1);
        }
    }
    // Runs a task to its end with the queues served.
    void run(QCoro::Task<> task) {
        await(std::move(task), [this] { serve(); });
    }
    void start() { run(control.start()); }
    // Lets the stage be recorded for `seconds`.
    void record(double seconds) {
        for (int i = 0; i < std::lround(seconds * 30); ++i) {
            sim.clock->advance(1.0 / 30);
            model->recorder().queue().drain();
            pump(1);
        }
        serve();
    }
    void stop(std::optional<QString> message = std::nullopt) { run(control.stop(std::move(message))); }
    QString target(const QString& name) const { return QDir(saved.path()).filePath(name); }
    std::vector<std::pair<double, QString>> chapters() const {
        std::vector<std::pair<double, QString>> out;
        for (const MovieChapter& ch : sim.movies->movie(sim.movies->lastFinished()).chapters)
            out.push_back({std::round(ch.start), QString::fromUtf8(ch.title)});
        return out;
    }
};

} // namespace vx::test

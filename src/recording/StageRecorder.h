#pragma once
#include "platform/ShareableContent.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vx {

// Which computer sound a recording takes: all of it, one application's, or none.
struct SoundChoice {
    enum class Kind { allSound, application, noApplication };
    Kind kind = Kind::allSound;
    std::optional<RunningApplication> application;

    static SoundChoice all() { return {}; }
    static SoundChoice none() { return {Kind::noApplication, std::nullopt}; }
    static SoundChoice of(RunningApplication app) { return {Kind::application, std::move(app)}; }
    bool operator==(const SoundChoice& o) const {
        return kind == o.kind && (kind != Kind::application ||
                                  (application && o.application && application->pid == o.application->pid));
    }
};

// A recorder failure with a description for the status line.
class RecorderError : public std::runtime_error {
public:
    explicit RecorderError(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    QString description() const { return description_; }

private:
    QString description_;
};

// Records the stage to a movie. Recording itself is not available in this build: starting
// fails with a clear message, and the operations the stage model calls while a recording
// runs are kept so the model is wired for it.
class StageRecorder {
public:
    struct Chapter {
        double at = 0;
        QString title;
    };
    struct Finished {
        std::optional<QString> movie;
        std::vector<Chapter> chapters;
    };

    std::function<void(const QString&)> onFailure;

    QCoro::Task<> start();
    QCoro::Task<Finished> stop();
    void markChapter(const QString& title);
    QCoro::Task<> changeSound(SoundChoice choice);

    // What the model asked for (tests).
    std::vector<QString> chapterRequests;
    std::vector<SoundChoice> soundRequests;
};

} // namespace vx

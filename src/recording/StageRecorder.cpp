#include "recording/StageRecorder.h"

namespace vx {

QCoro::Task<> StageRecorder::start() {
    throw RecorderError(
        QStringLiteral("Recording the stage is not available in this version of Velantrix yet."));
    co_return;
}

QCoro::Task<StageRecorder::Finished> StageRecorder::stop() {
    co_return Finished{};
}

void StageRecorder::markChapter(const QString& title) {
    const QString t = title.trimmed();
    if (!t.isEmpty()) chapterRequests.push_back(t);
}

QCoro::Task<> StageRecorder::changeSound(SoundChoice choice) {
    soundRequests.push_back(std::move(choice));
    co_return;
}

} // namespace vx

// Live captions, scenes and profiles, and the meeting aids in the stage model.
#include "core/AppModel.h"

#include "captions/TranscriptSavePanel.h"
#include "scenes/ProfileStore.h"
#include "scenes/SceneStore.h"

namespace vx {

void AppModel::connectCaptions() {
    const auto alive = lifetime_.token();
    captioner_->onText = [this, alive](const QString& text) {
        if (alive) captionControl_->showLiveCaption(text);
    };
    captioner_->onFailure = [this, alive](const std::exception& error) {
        if (!alive) return;
        captionControl_->failed(error);
        captionControl_->stopped();
    };
    captioner_->onOthersUnheard = [this, alive](const std::exception& error) {
        if (alive) captionControl_->othersUnheard(error);
    };
}

void AppModel::connectSetups() {
    meetingControl_->start();
    // The stores announce before they change; the handlers run on a later turn and see the change.
    connect(
        &profiles(), &ProfileStore::willChange, this,
        [this] {
            Q_EMIT willChange(Property::profiles);
            Q_EMIT changed(Property::profiles);
        },
        Qt::QueuedConnection);
    connect(
        sceneStore_.get(), &SceneStore::willChange, this, [this] { sceneControl_->followSetup(); },
        Qt::QueuedConnection);
    // What could not be read is said once, in one line: a second problem must not hide the first.
    QStringList problems;
    for (const auto& problem : {sceneStore_->takeLoadProblem(), profiles().takeLoadProblem()})
        if (problem) problems << *problem;
    if (!problems.isEmpty()) setErrorMessage(problems.join(QLatin1Char(' ')));
}

void AppModel::offerFix(const QString& label, const QString& target) {
    setErrorFix(ErrorFix{label, target});
}

bool AppModel::markSceneChapter(const QString& title) {
    if (!isRecording() || !settings_->recordChapters()) return false;
    recorder_->markChapter(title);
    return true;
}

void AppModel::keepTranscript(std::vector<CaptionLine> lines, const QDateTime& date) {
    const auto alive = lifetime_.token();
    TranscriptSavePanel::open(std::move(lines), date,
                              {[this, alive](const QString& path) {
                                   if (alive) platform_.fileViewer->reveal(path);
                               },
                               [this, alive](const QString& message) {
                                   if (alive) setErrorMessage(message);
                               }});
}

} // namespace vx

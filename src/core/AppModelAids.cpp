// Live captions, scenes and profiles, and the meeting aids in the stage model.
#include "core/AppModel.h"

#include "base/LogCategories.h"
#include "captions/TranscriptFile.h"
#include "captions/TranscriptSavePanel.h"
#include "scenes/ProfileStore.h"
#include "scenes/SceneStore.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QPromise>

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

QCoro::Task<> AppModel::keepTranscript(std::vector<CaptionLine> lines, QDateTime date) {
    const auto alive = lifetime_.token();
    const int waiting = nextUnanswered_++;
    unanswered_[waiting] = {lines, date};
    // Settled when the panel closes; a panel that goes without closing cancels it as it goes.
    auto closing = std::make_shared<QPromise<void>>();
    QFuture<void> closed = closing->future();
    closing->start();
    TranscriptSavePanel::open(std::move(lines), date, platform_.filePanels->userFolder(UserFolder::documents),
                              {[this, alive](const QString& path) {
                                   if (alive) platform_.fileViewer->reveal(path);
                               },
                               [this, alive](const QString& message) {
                                   if (alive) setErrorMessage(message);
                               },
                               [this, alive, waiting, closing = std::move(closing)] {
                                   if (alive) unanswered_.erase(waiting);
                                   closing->finish();
                               }});
    co_await closed;
}

QCoro::Task<> AppModel::finishBeforeQuit() {
    const auto alive = lifetime_.token();
    // Captions end at the quit, before the recording, so the recording still takes its share of them.
    const std::optional<CaptionControl::Transcript> transcript = captionControl_->finish();
    const int waiting = nextUnanswered_++;
    if (transcript) unanswered_[waiting] = *transcript;
    auto recording = recording_->finish();
    co_await recording;
    if (!alive) co_return;
    unanswered_.erase(waiting); // its own panel holds it from here
    if (!transcript || !captionControl_->offerTranscript) co_return;
    auto offering = captionControl_->offerTranscript(transcript->lines, transcript->date);
    co_await offering;
}

void AppModel::keepUnansweredTranscripts() {
    QString folder = platform_.filePanels->userFolder(UserFolder::documents);
    if (folder.isEmpty()) folder = QDir::homePath();
    for (const auto& [waiting, transcript] : std::exchange(unanswered_, {})) {
        try {
            const QString path = TranscriptFile::writeNew(
                folder, TranscriptFile::proposedName(transcript.date), transcript.lines);
            qCInfo(lcCaptions).noquote()
                << QStringLiteral("Velantrix: the transcript was saved as %1").arg(path);
        } catch (const TranscriptError& e) {
            qCWarning(lcCaptions).noquote()
                << QStringLiteral("Velantrix: the transcript could not be saved in %1: %2")
                       .arg(folder, e.description());
        }
    }
}

} // namespace vx

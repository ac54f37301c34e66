#include "../../platform/speech/SpeechClips.h"
#include "core/AppModel.h"
#include "platform/sim/SimFileViewer.h"
#include "stage/StageView.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {

// A microphone of the test desktop that hears what is played into the sink "vx_talk": a source of
// its own over that sink's monitor, so it counts as a microphone, made the default one.
bool addSpeakingMicrophone() {
    return succeeds("pactl", {"load-module", "module-null-sink", "sink_name=vx_talk"}) &&
           succeeds("pactl", {"load-module", "module-remap-source", "master=vx_talk.monitor",
                              "source_name=vx_speech", "source_properties=device.description=Speech"}) &&
           succeeds("pactl", {"set-default-source", "vx_speech"});
}

} // namespace

TEST(CaptionsOnTheDesktop, SpokenWordsReachTheStageAndTheSavedTranscript) {
    auto viewer = std::make_shared<SimFileViewer>();
    DesktopModel rig(/*uncoverStage=*/true, [&](Platform& p) { p.fileViewer = viewer; });
    AppModel& model = rig.model;
    if (!rig.platform.audioInput) GTEST_SKIP() << "this build has no sound-capture backend";
    const std::vector<clips::Clip> clips = clips::load();
    ASSERT_FALSE(clips.empty()) << "pocketsphinx-testdata is missing";
    ASSERT_TRUE(addSpeakingMicrophone());

    model.settings().setLiveCaptionsOn(true);
    ASSERT_TRUE(waitUntil([&] { return model.captioner().running(); }, 20000)) << rig.status();

    QStringList said;
    QSet<QString> shown;
    for (const clips::Clip& clip : clips) {
        QProcess play;
        play.start("paplay", {"--device=vx_talk", clips::kFolder + "/" + clip.name + ".wav"});
        ASSERT_TRUE(play.waitForStarted(5000));
        waitUntil(
            [&] {
                for (const QString& w : clips::words(model.stageView()->liveCaption()))
                    shown.insert(w);
                return play.state() == QProcess::NotRunning;
            },
            60000);
        said += clip.words;
        settle(1500);
    }
    int known = 0;
    for (const QString& w : shown)
        known += said.contains(w) ? 1 : 0;
    EXPECT_GE(known, 5) << "the stage showed too few words of the clips";

    // Switching captions off offers the transcript.
    model.settings().setLiveCaptionsOn(false);
    ASSERT_TRUE(waitUntil([] { return openSavePanel() != nullptr; }, 10000)) << "no save panel";
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("talk.txt");
    QFileDialog* panel = openSavePanel();
    ASSERT_TRUE(chooseInPanel(panel, path)) << panel->selectedFiles().value(0).toStdString();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); }, 5000)) << rig.status();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QStringList heard = clips::words(QString::fromUtf8(saved.readAll()));
    const double wer = double(clips::wordErrors(said, heard)) / double(said.size());
    EXPECT_EQ(viewer->revealed, QStringList{path});
    EXPECT_LT(wer, 0.40) << "word error rate " << wer << ": " << heard.join(' ').toStdString();
}

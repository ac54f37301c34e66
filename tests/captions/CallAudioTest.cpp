#include "CaptionsRig.h"
#include "captions/CallAudio.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

struct CallAudioTest : ::testing::Test {
    CaptionsRig rig;
    std::unique_ptr<SerialQueue> deliveryQueue = rig.platform.makeQueue("delivery");
    std::shared_ptr<QueueGate> delivery = std::make_shared<QueueGate>(deliveryQueue.get());
    std::shared_ptr<CallAudio> audio = std::make_shared<CallAudio>(rig.platform, delivery);
    std::vector<double> sounds;
    std::vector<bool> speech;
    std::vector<QString> stops;

    CallAudioTest() {
        audio->onSound = [this](const AudioChunk& c) { sounds.push_back(c.seconds()); };
        audio->onSpeech = [this](bool s) { speech.push_back(s); };
        audio->onStop = [this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                stops.push_back(QString::fromUtf8(x.what()));
            }
        };
    }
    ~CallAudioTest() override { delivery->close(); }
    std::shared_ptr<Outcome> run(QCoro::Task<> task) {
        auto outcome = launch(std::move(task));
        rig.settle();
        return outcome;
    }
    void play(double seconds) {
        rig.sim.audioInput->feedComputerSound(tone(seconds));
        rig.settle();
    }
};

TEST_F(CallAudioTest, StartFailures) {
    rig.sim.audioInput->failNextOpen(AudioInputError(AudioInputError::Code::NoDevice, "no sink"));
    EXPECT_EQ(run(audio->start())->message(), "There's no sound output to take the sound from.");
    rig.sim.audioInput->failNextOpen(AudioInputError(AudioInputError::Code::NoServer, "No sound server."));
    EXPECT_EQ(run(audio->start())->message(), "No sound server.");
    EXPECT_FALSE(audio->isCapturing());
}

TEST_F(CallAudioTest, SpeechIsRatedInOneSecondWindowsEveryHalfSecond) {
    ASSERT_FALSE(run(audio->start())->error);
    EXPECT_EQ(rig.sim.audioInput->computerSoundChoices(), std::vector<ComputerSound>{ComputerSound{}});
    rig.sim.speechClassifier->setConfidence(0.5); // exactly half counts as speech
    play(0.0);                                    // empty pieces are dropped
    play(1.0);
    EXPECT_EQ(speech, std::vector<bool>{true});
    rig.sim.speechClassifier->setConfidence(0.49);
    play(1.0);
    EXPECT_EQ(speech, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(sounds, (std::vector<double>{1.0, 1.0}));

    // The analyser keeps the first piece's format; other pieces are heard but not analysed.
    AudioChunk stereo;
    stereo.sampleRate = 48000;
    stereo.channels = 2;
    stereo.samples.assign(96000 * 2, 0.1f);
    rig.sim.audioInput->feedComputerSound(stereo);
    rig.settle();
    EXPECT_EQ(sounds.size(), 3u);
    EXPECT_EQ(speech.size(), 3u);
}

TEST_F(CallAudioTest, NothingIsAnalysedOnceStopped) {
    ASSERT_FALSE(run(audio->start())->error);
    rig.sim.speechClassifier->setConfidence(1.0);
    rig.sim.audioInput->feedComputerSound(tone(2.0)); // arrives, waits on the delivery queue
    auto stopping = launch(audio->stop());
    rig.settle();
    EXPECT_TRUE(stopping->done);
    EXPECT_FALSE(audio->isCapturing());
    EXPECT_EQ(rig.sim.audioInput->openStreams(), 0);
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(speech.empty());
    EXPECT_EQ(rig.sim.speechClassifier->analyzersMade(), 0);
}

TEST_F(CallAudioTest, StoppingWhatNeverStartedIsFine) {
    auto stopping = run(audio->stop());
    EXPECT_TRUE(stopping->done);
    EXPECT_FALSE(stopping->error);
}

TEST_F(CallAudioTest, AnalysisThatCannotStartEndsItButNotTheSound) {
    rig.sim.speechClassifier->failNextAnalyzer("The sound can't be analysed.");
    ASSERT_FALSE(run(audio->start())->error);
    play(1.0);
    play(1.0);
    EXPECT_EQ(stops, std::vector<QString>{"The sound can't be analysed."});
    EXPECT_EQ(sounds.size(), 2u);
    EXPECT_TRUE(speech.empty());
    EXPECT_EQ(rig.sim.speechClassifier->analyzersMade(), 0);
}

} // namespace
} // namespace vx

#include "../captions/CaptionsRig.h"
#include "core/AppModel.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using Line = CaptionLine;

// The stage model over a sim platform whose captions queue the test runs.
struct CaptionsModelTest : ::testing::Test {
    CaptionsRig rig;
    std::unique_ptr<AppModel> model = std::make_unique<AppModel>(
        rig.platform, Services::make(rig.platform), QStringList{"velantrix"}, rig.sim.defaults->standard());
    std::vector<std::pair<std::vector<Line>, QDateTime>> offered;

    CaptionsModelTest() {
        captions().offerTranscript = [this](std::vector<Line> lines, QDateTime date) {
            offered.emplace_back(std::move(lines), date);
        };
    }
    CaptionControl& captions() { return model->captionControl(); }
    StageSettings& settings() { return model->settings(); }
    SimSpeechRecognizer& speech() { return *rig.sim.speech; }
    void apply() {
        captions().update();
        rig.settle();
    }
    void switchOn() {
        settings().setLiveCaptionsOn(true);
        apply();
    }
    void say(const QString& text, double seconds) {
        rig.advance(seconds);
        speech().lastTask()->deliver({text, true, std::nullopt});
        rig.settle();
    }
    QString status() const { return model->errorMessage().value_or(QString()); }
};

TEST_F(CaptionsModelTest, ASessionKeepsEveryRunOnItsOwnClock) {
    switchOn();
    ASSERT_TRUE(model->captionsRunning());
    ASSERT_TRUE(model->captioner().running());
    say("first run", 2.0);

    rig.advance(3.0);
    settings().setCaptionOthers(true); // a new run, 5 s into the session
    apply();
    EXPECT_TRUE(model->captionsRunning());
    EXPECT_TRUE(captions().othersInUse());
    EXPECT_DOUBLE_EQ(captions().captionOffset(), 5.0);
    EXPECT_EQ(captions().earlierCaptions(),
              (std::vector<Line>{{0.0, "first run", CaptionSpeaker::presenter, 2.0}}));

    say("second run", 1.0);
    captions().saveTranscript();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].first, (std::vector<Line>{{0.0, "first run", CaptionSpeaker::presenter, 2.0},
                                                   {5.0, "second run", CaptionSpeaker::presenter, 6.0}}));
}

TEST_F(CaptionsModelTest, SwitchingOffKeepsTheLinesAndOffersThemOnTheNextTurn) {
    switchOn();
    say("hello there", 1.0);
    settings().setLiveCaptionsOn(false);
    captions().update();
    EXPECT_FALSE(model->captionsRunning());
    EXPECT_FALSE(model->captioner().running());
    EXPECT_TRUE(offered.empty()); // not inside the caller's turn
    rig.settle();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].first.size(), 1u);

    // Nothing said, or keeping transcripts off: no offer.
    offered.clear();
    switchOn();
    settings().setLiveCaptionsOn(false);
    apply();
    settings().setKeepTranscript(false);
    switchOn();
    say("unkept", 1.0);
    settings().setLiveCaptionsOn(false);
    apply();
    EXPECT_TRUE(offered.empty());
}

TEST_F(CaptionsModelTest, SavingWithNothingSaidSaysSo) {
    switchOn();
    captions().saveTranscript();
    EXPECT_EQ(status(), "Nothing has been said yet, so there's no transcript to save.");
    EXPECT_TRUE(offered.empty());
}

TEST_F(CaptionsModelTest, AFailedStartSwitchesCaptionsOffWithThePlainReason) {
    settings().setCaptionLanguage("xx-YY");
    switchOn();
    EXPECT_FALSE(model->captionsRunning());
    EXPECT_FALSE(settings().liveCaptionsOn());
    EXPECT_TRUE(status().startsWith("This computer can't recognise")) << status().toStdString();
    EXPECT_FALSE(model->errorFix());
}

TEST(CaptionsModel, WithoutASoundServerCaptionsSaySoAndGoOff) {
    CaptionsRig rig;
    rig.platform.audioInput = nullptr;
    AppModel model(rig.platform, Services::make(rig.platform), {"velantrix"}, rig.sim.defaults->standard());
    model.settings().setLiveCaptionsOn(true);
    model.captionControl().update();
    rig.settle();
    EXPECT_FALSE(model.captionsRunning());
    EXPECT_FALSE(model.settings().liveCaptionsOn());
    EXPECT_EQ(model.errorMessage(), noSoundServer().description());
}

TEST_F(CaptionsModelTest, SwitchedOffWhileStartingStaysOff) {
    speech().holdAuthorization();
    switchOn();
    settings().setLiveCaptionsOn(false);
    speech().answer(true);
    rig.settle();
    EXPECT_FALSE(model->captionsRunning());
    EXPECT_FALSE(model->captioner().running());
    EXPECT_TRUE(status().isEmpty());
}

TEST_F(CaptionsModelTest, AMissingModelWhileRunningEndsCaptionsWithTheFolderAsFix) {
    model->start();
    switchOn();
    speech().lastTask()->deliver({{}, false, SpeechError(SpeechError::Code::modelUnavailable, "gone")});
    rig.settle();
    EXPECT_FALSE(model->captionsRunning());
    EXPECT_FALSE(settings().liveCaptionsOn());
    EXPECT_EQ(status(),
              CaptionError(CaptionError::Code::dictationOff, {}, "/sim/speech-models").description());
    ASSERT_TRUE(model->errorFix());
    EXPECT_EQ(model->errorFix()->label, "Open Speech Models Folder");
    EXPECT_EQ(model->errorFix()->target, QUrl::fromLocalFile("/sim/speech-models").toString());
}

TEST_F(CaptionsModelTest, FailureTexts) {
    struct Case {
        QString description;
        bool running;
        QString message;
        bool fix;
    };
    const QString hint = " Check that a speech model for this language is installed.";
    const std::vector<Case> cases{
        {"The recogniser is busy.", true, "Live captions stopped: The recogniser is busy." + hint, true},
        {"  The recogniser broke \n", true, "Live captions stopped: The recogniser broke." + hint, true},
        {"The recogniser broke", false, "The recogniser broke", false},
    };
    for (const Case& c : cases) {
        model->setErrorMessage(std::nullopt);
        captions().failed(DescribedError(c.description), c.running);
        EXPECT_EQ(status(), c.message);
        EXPECT_EQ(model->errorFix().has_value(), c.fix) << c.description.toStdString();
    }
    EXPECT_EQ(
        CaptionControl::othersUnheardMessage(" No call sound.\n", true),
        "Live captions can't hear the others in the meeting, so only you are captioned: No call sound.");
    EXPECT_TRUE(CaptionControl::othersUnheardMessage("No call sound", false)
                    .endsWith("No call sound. Velantrix needs to record the screen and the computer's sound, "
                              "which this desktop session doesn't allow."));
}

TEST_F(CaptionsModelTest, ChoosingALanguage) {
    speech().setLocales({"en-US", "de-DE"});
    captions().setLanguage("de-DE"); // off: only stored
    EXPECT_EQ(settings().captionLanguage(), "de-DE");
    EXPECT_TRUE(speech().tasks().empty());

    switchOn();
    ASSERT_EQ(speech().tasks().size(), 1u);
    captions().setLanguage("de-DE"); // the same: nothing
    EXPECT_EQ(speech().tasks().size(), 1u);
    captions().setLanguage("en-US"); // running: a new run in that language
    rig.settle();
    EXPECT_EQ(speech().lastTask()->locale, "en-US");
    EXPECT_TRUE(speech().tasks().front()->cancelled());
    EXPECT_TRUE(model->captionsRunning());

    // A language that cannot start ends the session with the plain reason.
    captions().setLanguage("xx-YY");
    rig.settle();
    EXPECT_FALSE(model->captionsRunning());
    EXPECT_FALSE(settings().liveCaptionsOn());
    EXPECT_TRUE(status().startsWith("This computer can't recognise")) << status().toStdString();
    EXPECT_FALSE(model->errorFix());
}

TEST_F(CaptionsModelTest, ARecordingTakesOnlyTheLinesSpokenWhileItRan) {
    switchOn();
    say("before", 2.0);
    rig.advance(1.0);
    const QDateTime start = rig.sim.clock->wallNow(); // 3 s into the session
    model->setRecordingSince(start);
    say("during", 2.0);
    EXPECT_EQ(captions().takeRecordingLines(start),
              (std::vector<Line>{{0.0, "during", CaptionSpeaker::presenter, 2.0}}));

    // Captions ending during the recording keep its share for the recording's end.
    say("later", 1.0);
    settings().setLiveCaptionsOn(false);
    apply();
    EXPECT_EQ(captions().takeRecordingLines(start),
              (std::vector<Line>{{0.0, "during", CaptionSpeaker::presenter, 2.0},
                                 {2.0, "later", CaptionSpeaker::presenter, 3.0}}));
    EXPECT_TRUE(captions().takeRecordingLines(start).empty());
}

TEST_F(CaptionsModelTest, WordsHeardShowOnTheStage) {
    model->start();
    switchOn();
    rig.advance(1.0);
    speech().lastTask()->deliver({"live words", false, std::nullopt});
    rig.settle();
    EXPECT_EQ(model->stageView()->liveCaption(), "live words");
    settings().setLiveCaptionsOn(false);
    apply();
    EXPECT_EQ(model->stageView()->liveCaption(), "");
}

} // namespace
} // namespace vx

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
    bool answered = true; // the presenter has answered the transcript's panel

    CaptionsModelTest() { offerHere(); }
    void offerHere() {
        captions().offerTranscript = [this](std::vector<Line> lines, QDateTime date) {
            offered.emplace_back(std::move(lines), date);
            return answer(this);
        };
    }
    static QCoro::Task<> answer(CaptionsModelTest* test) {
        while (!test->answered)
            co_await sleepFor(test->rig.sim.clock, 0.1);
    }
    // A model of its own, as at a new launch.
    void relaunch() {
        model = std::make_unique<AppModel>(rig.platform, Services::make(rig.platform),
                                           QStringList{"velantrix"}, rig.sim.defaults->standard());
        offerHere();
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
    // Words heard over the next `seconds`: a first result as they begin, the last as they end.
    void say(const QString& text, double seconds) {
        speech().lastTask()->deliver({text, false, std::nullopt});
        rig.settle();
        rig.advance(seconds);
        speech().lastTask()->deliver({text, true, std::nullopt});
        rig.settle();
    }
    QString status() const { return model->errorMessage().value_or(QString()); }
};

QCoro::Task<> finishInto(AppModel* model, bool* done) {
    co_await model->finishBeforeQuit();
    *done = true;
}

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

// A quit with captions running offers what was said and ends once the presenter has answered;
// captions stay switched on for the next launch, and none start meanwhile.
TEST_F(CaptionsModelTest, AQuitOffersTheTranscriptFirst) {
    struct Case {
        const char* what;
        bool keep;
        const char* said;
    };
    const Case cases[] = {
        {"something said", true, "hello there"},
        {"nothing said", true, nullptr},
        {"transcripts not kept", false, "hello there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        relaunch();
        offered.clear();
        settings().setKeepTranscript(c.keep);
        switchOn();
        if (c.said) say(c.said, 1.0);
        const bool offers = c.keep && c.said;
        answered = false;
        bool done = false;
        spawn(finishInto(model.get(), &done), "quit");
        rig.advance(1.0);
        EXPECT_FALSE(model->captionsRunning());
        EXPECT_FALSE(model->captioner().running());
        ASSERT_EQ(offered.size(), offers ? 1u : 0u);
        if (offers)
            EXPECT_EQ(offered[0].first, (std::vector<Line>{{0.0, c.said, CaptionSpeaker::presenter, 1.0}}));
        EXPECT_EQ(done, !offers);
        captions().update();
        rig.settle();
        EXPECT_FALSE(model->captionsRunning());

        answered = true;
        rig.advance(0.2);
        EXPECT_TRUE(done);
        EXPECT_TRUE(settings().liveCaptionsOn());
    }
}

TEST_F(CaptionsModelTest, SavingWithNothingSaidSaysSo) {
    switchOn();
    captions().saveTranscript();
    EXPECT_EQ(status(), "Nothing has been said yet, so there's no transcript to save.");
    EXPECT_TRUE(offered.empty());
}

TEST_F(CaptionsModelTest, AFailedStartSwitchesCaptionsOffAndSaysWhy) {
    settings().setCaptionLanguage("xx-YY");
    switchOn();
    EXPECT_FALSE(model->captionsRunning());
    EXPECT_FALSE(settings().liveCaptionsOn());
    EXPECT_TRUE(status().startsWith("Live captions stopped: This computer can't recognise"))
        << status().toStdString();
    ASSERT_TRUE(model->errorFix());
    EXPECT_EQ(model->errorFix()->label, "Open Speech Models Folder");
}

TEST(CaptionsModel, WithoutASoundServerCaptionsSaySoAndGoOff) {
    CaptionsRig rig;
    rig.platform.audioInput = std::make_shared<NullAudioInput>();
    AppModel model(rig.platform, Services::make(rig.platform), {"velantrix"}, rig.sim.defaults->standard());
    model.settings().setLiveCaptionsOn(true);
    model.captionControl().update();
    rig.settle();
    EXPECT_FALSE(model.captionsRunning());
    EXPECT_FALSE(model.settings().liveCaptionsOn());
    EXPECT_EQ(model.errorMessage(), "Live captions stopped: " + noSoundServer().description());
    EXPECT_FALSE(model.errorFix());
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

// Only a missing speech model is mended in the models folder: a lost microphone is not.
TEST_F(CaptionsModelTest, AFailureWhileRunningEndsCaptionsAndOffersTheFixThatFits) {
    struct Case {
        std::function<void()> fail;
        QString message;
        bool fix;
    };
    const std::vector<Case> cases{
        {[&] {
             speech().lastTask()->deliver({{}, false, SpeechError(SpeechError::Code::modelUnavailable, "")});
         },
         CaptionError(CaptionError::Code::dictationOff, {}, "/sim/speech-models").description(), true},
        {[&] {
             rig.sim.audioInput->breakStreams(
                 {AudioInputError::Code::Failed, "The microphone was unplugged"});
         },
         "Live captions stopped: The microphone was unplugged.", false},
    };
    model->start();
    for (const Case& c : cases) {
        switchOn();
        ASSERT_TRUE(model->captioner().running());
        c.fail();
        rig.settle();
        EXPECT_FALSE(model->captionsRunning());
        EXPECT_FALSE(settings().liveCaptionsOn());
        EXPECT_EQ(status(), c.message);
        ASSERT_EQ(model->errorFix().has_value(), c.fix) << c.message.toStdString();
        if (c.fix) {
            EXPECT_EQ(model->errorFix()->label, "Open Speech Models Folder");
            EXPECT_EQ(model->errorFix()->target, QUrl::fromLocalFile("/sim/speech-models").toString());
        }
    }
}

// Every kind of failure: its status line, and whether the models folder is offered as the fix.
TEST_F(CaptionsModelTest, FailureTexts) {
    using Code = CaptionError::Code;
    const QString folder = "/sim/speech-models";
    const auto described = [&](Code code) { return CaptionError(code, "Klingon", folder).description(); };
    const QString stopped = "Live captions stopped: ";
    struct Case {
        std::function<void()> fail;
        QString message;
        bool fix;
    };
    const auto failWith = [&](auto error) { return [this, error] { captions().failed(error); }; };
    const std::vector<Case> cases{
        {failWith(CaptionError(Code::dictationOff, {}, folder)), described(Code::dictationOff), true},
        {failWith(CaptionError(Code::notOnDevice, "Klingon", folder)), stopped + described(Code::notOnDevice),
         true},
        {failWith(CaptionError(Code::speechDenied)), stopped + described(Code::speechDenied), false},
        {failWith(CaptionError(Code::microphoneDenied)), stopped + described(Code::microphoneDenied), false},
        {failWith(CaptionError(Code::noMicrophone)), stopped + "There's no microphone to listen to.", false},
        {failWith(AudioInputError(AudioInputError::Code::NoDevice, "  The microphone is gone \n")),
         stopped + "The microphone is gone.", false},
        {failWith(SpeechError(SpeechError::Code::failed, "The recogniser broke")),
         stopped + "The recogniser broke.", false},
    };
    for (const Case& c : cases) {
        model->setErrorMessage(QString("an earlier line"));
        model->setErrorFix(AppModel::ErrorFix{"Open Settings", "screen-recording"});
        c.fail();
        EXPECT_EQ(status(), c.message);
        EXPECT_EQ(model->errorFix().has_value(), c.fix) << c.message.toStdString();
        if (c.fix) EXPECT_EQ(model->errorFix()->label, "Open Speech Models Folder");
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
    say("during", 2.0);
    const std::vector<Line> during{{0.0, "during", CaptionSpeaker::presenter, 2.0}};
    EXPECT_EQ(captions().recordingLines(start), during);
    EXPECT_EQ(captions().recordingLines(start), during); // reading takes nothing away
    settings().setLiveCaptionsOn(false);
    apply();
    EXPECT_TRUE(captions().recordingLines(start).empty());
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

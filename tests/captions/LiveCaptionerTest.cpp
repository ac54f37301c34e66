#include "CaptionsRig.h"
#include "captions/LiveCaptioner.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace vx {
namespace {

using Line = LiveCaptioner::Line;

struct CaptionerTest : ::testing::Test {
    CaptionsRig rig;
    std::unique_ptr<LiveCaptioner> captioner = std::make_unique<LiveCaptioner>(rig.platform);
    std::vector<QString> texts, failures, unheard;

    CaptionerTest() {
        captioner->onText = [this](const QString& t) { texts.push_back(t); };
        captioner->onFailure = [this](const std::exception& e) {
            failures.push_back(QString::fromUtf8(e.what()));
        };
        captioner->onOthersUnheard = [this](const std::exception& e) {
            unheard.push_back(QString::fromUtf8(e.what()));
        };
    }
    SimSpeechRecognizer& speech() { return *rig.sim.speech; }
    std::shared_ptr<Outcome> start(bool others = false, QString microphone = {}, QString language = {}) {
        auto outcome = launch(captioner->start(microphone, language, others));
        rig.settle();
        return outcome;
    }
    std::shared_ptr<SimSpeechRecognizer::Task> task() { return speech().lastTask(); }
    void deliver(const QString& text, bool final = false, std::optional<SpeechError> error = std::nullopt) {
        task()->deliver({text, final, error});
        rig.settle();
    }
    void failQuickly() {
        rig.advance(0.5);
        deliver({}, false, SpeechError(SpeechError::Code::failed, "The recogniser is busy."));
    }
    std::size_t taskCount() { return speech().tasks().size(); }
    // The microphone's sound, heard from `at` (Clock seconds) on.
    void hear(AudioChunk sound, double at) {
        sound.at = at;
        rig.sim.audioInput->feedMicrophone(sound);
        rig.settle();
    }
};

TEST_F(CaptionerTest, HearingsTurnIntoLinesAndFollowEachOther) {
    auto outcome = start();
    ASSERT_TRUE(outcome->done);
    ASSERT_FALSE(outcome->error) << outcome->message().toStdString();
    ASSERT_TRUE(captioner->running());
    ASSERT_EQ(taskCount(), 1u);
    EXPECT_EQ(task()->locale, "en-US");

    rig.sim.audioInput->feedMicrophone(tone(0.5));
    rig.settle();
    EXPECT_EQ(task()->request->take(0).samples.size(), 8000u);

    rig.advance(2.0);
    deliver("hello");
    EXPECT_EQ(texts, std::vector<QString>{"hello"});
    rig.advance(1.0);
    deliver("hello world", true);
    EXPECT_EQ(captioner->lines(), (std::vector<Line>{{2.0, "hello world", CaptionSpeaker::presenter, 3.0}}));
    EXPECT_EQ(taskCount(), 2u); // a fresh hearing follows

    rig.advance(1.0);
    deliver("again ");
    const std::vector<Line> lines = captioner->stop();
    EXPECT_EQ(lines, (std::vector<Line>{{2.0, "hello world", CaptionSpeaker::presenter, 3.0},
                                        {4.0, "again", CaptionSpeaker::presenter, 4.0}}));
    EXPECT_TRUE(task()->cancelled());
    EXPECT_EQ(texts.back(), "");
    EXPECT_FALSE(captioner->running());
    rig.settle();
    EXPECT_EQ(rig.sim.audioInput->openStreams(), 0);

    // Stopping again changes nothing; a new start empties the lines.
    EXPECT_EQ(captioner->stop(), lines);
    start();
    EXPECT_TRUE(captioner->lines().empty());
}

TEST_F(CaptionerTest, StartWhileRunningDoesNothing) {
    start();
    auto second = start();
    EXPECT_TRUE(second->done);
    EXPECT_FALSE(second->error);
    EXPECT_EQ(taskCount(), 1u);
    EXPECT_EQ(rig.sim.audioInput->openStreams(), 1);
}

TEST_F(CaptionerTest, StopWhileWaitingForPermission) {
    speech().holdAuthorization();
    auto allowedLater = start();
    EXPECT_FALSE(allowedLater->done);
    captioner->stop();
    speech().answer(true);
    rig.settle();
    EXPECT_TRUE(allowedLater->done);
    EXPECT_FALSE(allowedLater->error);
    EXPECT_FALSE(captioner->running());
    EXPECT_EQ(taskCount(), 0u);
    EXPECT_EQ(rig.sim.audioInput->openStreams(), 0);
    EXPECT_TRUE(texts.empty() && failures.empty());

    speech().holdAuthorization();
    auto refused = start();
    captioner->stop();
    speech().answer(false);
    rig.settle();
    EXPECT_EQ(refused->message(), CaptionError(CaptionError::Code::speechDenied).description());
}

TEST_F(CaptionerTest, LaterStartOvertakesOneWaitingForPermission) {
    speech().holdAuthorization();
    auto first = start();
    auto second = start();
    speech().answer(true);
    rig.settle();
    EXPECT_TRUE(first->done && second->done);
    EXPECT_FALSE(first->error || second->error);
    EXPECT_TRUE(captioner->running());
    EXPECT_EQ(taskCount(), 1u);
    EXPECT_EQ(rig.sim.audioInput->openStreams(), 1);
}

TEST_F(CaptionerTest, LanguagesAndMicrophones) {
    speech().setLocales({"fr-FR", "en-US", "de-DE"});
    const auto german = start(false, {}, "de-AT");
    try {
        std::rethrow_exception(german->error);
    } catch (const CaptionError& e) {
        EXPECT_EQ(e.code(), CaptionError::Code::notOnDevice);
        EXPECT_TRUE(
            e.description().startsWith("This computer can't recognise Deutsch (Österreich) on its own"));
        EXPECT_TRUE(e.description().endsWith("put a speech model for this one in /sim/speech-models."));
    }
    EXPECT_EQ(captioner->onDeviceLanguages(),
              (std::vector<std::pair<QString, QString>>{{"en-US", "English (United States)"},
                                                        {"fr-FR", "French (France)"},
                                                        {"de-DE", "German (Germany)"}}));
    EXPECT_EQ(captioner->dictationSettingsURL(), QUrl::fromLocalFile("/sim/speech-models"));

    // A microphone that is gone falls back to the default one.
    EXPECT_FALSE(start(false, "unplugged", "fr-FR")->error);
    EXPECT_EQ(task()->locale, "fr-FR");
    EXPECT_EQ(rig.sim.audioInput->openStreams(), 1);
    captioner->stop();
    rig.settle();

    rig.sim.audioInput->setMicrophones({}, {});
    EXPECT_EQ(start()->message(), "There's no microphone to listen to.");
    EXPECT_FALSE(captioner->running());
}

TEST_F(CaptionerTest, EmptyLanguageMeansThisComputersLanguage) {
    const QLocale system = QLocale::system();
    if (system.language() != QLocale::C && system.name() != "en_US")
        GTEST_SKIP() << "runs in a US or C locale";
    EXPECT_FALSE(start()->error);
    EXPECT_EQ(task()->locale, "en-US");
}

TEST_F(CaptionerTest, EmptyResultsChangeNothing) {
    start();
    deliver("");
    EXPECT_TRUE(texts.empty());
    deliver("", true);
    EXPECT_TRUE(captioner->lines().empty());
    EXPECT_EQ(taskCount(), 2u);
}

// A hearing begins as soon as the one before ends, long before anyone speaks after a pause: its
// line starts with its words.
TEST_F(CaptionerTest, LinesStartWithTheirWordsNotWithTheirHearing) {
    start();
    const double began = rig.sim.clock->now();
    rig.advance(10.5); // ten seconds of silence, then words the recogniser does not time
    deliver("good");
    rig.advance(1.0);
    deliver("good morning", true);
    EXPECT_EQ(texts, (std::vector<QString>{"good", "good morning"}));

    // The next hearing begins at once. Its sound, heard from 12 s on, has words the recogniser
    // times in it; the final result's time wins.
    hear(tone(6.0, 0.0f), began + 12.0);
    rig.advance(6.0);
    task()->deliver({"next", false, {}, 5.25});
    rig.settle();
    EXPECT_EQ(captioner->linesSoFar().back().at, 17.25);
    rig.advance(1.0);
    task()->deliver({"next slide", true, {}, 5.0});
    rig.settle();
    EXPECT_EQ(captioner->lines(), (std::vector<Line>{{10.5, "good morning", CaptionSpeaker::presenter, 11.5},
                                                     {17.0, "next slide", CaptionSpeaker::presenter, 18.5}}));

    // A word time past the sound heard so far is taken as now.
    hear(tone(2.0, 0.0f), began + 18.5);
    rig.advance(2.0);
    task()->deliver({"later", false, {}, 30.0});
    rig.settle();
    EXPECT_EQ(captioner->stop().back(), (Line{20.5, "later", CaptionSpeaker::presenter, 20.5}));
}

TEST_F(CaptionerTest, CaptionClearsFourSecondsAfterTheLastWords) {
    start();
    deliver("one");
    rig.advance(3.0);
    deliver("one two");
    rig.advance(3.9);
    EXPECT_EQ(texts, (std::vector<QString>{"one", "one two"}));
    rig.advance(0.2);
    EXPECT_EQ(texts, (std::vector<QString>{"one", "one two", ""}));
}

TEST_F(CaptionerTest, RequestsAreReplacedAfter45Seconds) {
    start();
    auto first = task();
    deliver("still talking");
    rig.advance(44.9);
    EXPECT_EQ(taskCount(), 1u);
    rig.advance(0.2);
    ASSERT_EQ(taskCount(), 2u);
    EXPECT_TRUE(first->request->audioEnded());
    // The speaker goes on while the old hearing finishes: the new request keeps the sound until its
    // recogniser is free to take it.
    rig.sim.audioInput->feedMicrophone(tone(0.5));
    rig.settle();
    EXPECT_EQ(task()->request->waiting(), 8000u);
    first->deliver({"still talking here", true, {}});
    rig.settle();
    EXPECT_EQ(captioner->lines().size(), 1u);
    EXPECT_EQ(captioner->lines()[0].text, "still talking here");
    EXPECT_EQ(taskCount(), 2u); // an overtaken hearing asks for nothing more
    rig.advance(45.0);
    EXPECT_EQ(taskCount(), 3u);
}

TEST_F(CaptionerTest, FiveQuickFailuresStopCaptions) {
    start();
    for (int i = 0; i < 4; ++i)
        failQuickly();
    EXPECT_TRUE(captioner->running());
    EXPECT_EQ(taskCount(), 5u);
    failQuickly();
    EXPECT_FALSE(captioner->running());
    EXPECT_EQ(failures, std::vector<QString>{"The recogniser is busy."});
}

TEST_F(CaptionerTest, QuickFailureCountResets) {
    start();
    for (int i = 0; i < 4; ++i)
        failQuickly();
    deliver("fine", true); // a final result resets the count
    for (int i = 0; i < 4; ++i)
        failQuickly();
    rig.advance(1.0); // a failure a second or more after the hearing began resets it too
    deliver({}, false, SpeechError(SpeechError::Code::failed, "late"));
    for (int i = 0; i < 4; ++i)
        failQuickly();
    EXPECT_TRUE(captioner->running());
    EXPECT_TRUE(failures.empty());
}

TEST_F(CaptionerTest, MissingModelStopsCaptionsWithTheFix) {
    start();
    deliver("partial words");
    deliver({}, false, SpeechError(SpeechError::Code::modelUnavailable, "gone"));
    EXPECT_FALSE(captioner->running());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0],
              CaptionError(CaptionError::Code::dictationOff, {}, "/sim/speech-models").description());
    EXPECT_EQ(captioner->lines().size(), 1u); // what was heard is kept
}

TEST_F(CaptionerTest, BrokenMicrophoneStopsCaptions) {
    start();
    rig.sim.audioInput->breakStreams(
        AudioInputError(AudioInputError::Code::NoDevice, "The microphone went away."));
    rig.settle();
    EXPECT_FALSE(captioner->running());
    EXPECT_EQ(failures, std::vector<QString>{"The microphone went away."});
}

TEST_F(CaptionerTest, OthersSpeakingGetTheirOwnLinesDatedBackByTheReplay) {
    start(true);
    EXPECT_EQ(rig.sim.audioInput->openStreams(), 2);
    rig.advance(3.0);
    rig.sim.speechClassifier->setConfidence(0.9);
    rig.sim.audioInput->feedComputerSound(tone(0.5, 0.2f));
    rig.sim.audioInput->feedComputerSound(tone(0.5, 0.3f)); // completes the first 1 s window: speech
    rig.settle();
    ASSERT_EQ(taskCount(), 2u);
    EXPECT_EQ(task()->request->take(0).samples.size(), 16000u);
    deliver("Hi there", true);
    EXPECT_EQ(captioner->lines(), (std::vector<Line>{{2.0, "Hi there", CaptionSpeaker::others, 3.0}}));
}

TEST_F(CaptionerTest, ReplayNeverDatesALineBeforeTheStart) {
    start(true);
    rig.advance(0.5);
    rig.sim.speechClassifier->setConfidence(0.9);
    rig.sim.audioInput->feedComputerSound(tone(1.0));
    rig.settle();
    deliver("Early", true);
    ASSERT_EQ(captioner->lines().size(), 1u);
    EXPECT_EQ(captioner->lines()[0].at, 0.0);
}

// Word times count from the request's first sound, the replayed sound included; the line still
// never starts before captions began.
struct ReplayedWordTimes {
    double speechAt, wordsFrom, at;
};
void PrintTo(const ReplayedWordTimes& c, std::ostream* out) {
    *out << "speech at " << c.speechAt << " s, words " << c.wordsFrom << " s into the request";
}
struct CaptionerReplayTest : CaptionerTest, ::testing::WithParamInterface<ReplayedWordTimes> {};

TEST_P(CaptionerReplayTest, WordTimesCountFromTheReplayedSound) {
    const ReplayedWordTimes c = GetParam();
    start(true);
    rig.advance(c.speechAt);
    rig.sim.speechClassifier->setConfidence(0.9);
    AudioChunk call = tone(1.0); // held, then replayed for the others
    call.at = rig.sim.clock->now() - 1.0;
    rig.sim.audioInput->feedComputerSound(call);
    rig.settle();
    ASSERT_EQ(taskCount(), 2u);
    task()->deliver({"Hi there", true, {}, c.wordsFrom});
    rig.settle();
    ASSERT_EQ(captioner->lines().size(), 1u);
    EXPECT_EQ(captioner->lines()[0].at, c.at);
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptionerReplayTest,
                         ::testing::Values(ReplayedWordTimes{3.0, 0.25, 2.25},
                                           ReplayedWordTimes{0.5, 0.75, 0.25},
                                           ReplayedWordTimes{0.5, 0.25, 0.0}));

TEST_F(CaptionerTest, ThreeQuickFailuresOfTheOthersLeaveThePresenter) {
    start(true);
    rig.sim.speechClassifier->setConfidence(0.9);
    for (int i = 0; i < 3; ++i) {
        rig.sim.audioInput->feedComputerSound(tone(1.0));
        rig.settle();
        failQuickly();
    }
    EXPECT_EQ(unheard, std::vector<QString>{"The recogniser is busy."});
    EXPECT_TRUE(captioner->running());
    EXPECT_EQ(rig.sim.audioInput->openStreams(), 1);
}

TEST_F(CaptionerTest, CallSoundThatCannotStartLeavesThePresenter) {
    auto outcome = launch(captioner->start({}, {}, true));
    rig.queues.at("velantrix.captions")->drain(); // the microphone opens
    rig.sim.audioInput->failNextOpen(AudioInputError(AudioInputError::Code::NoDevice, "no sink"));
    rig.settle();
    EXPECT_FALSE(outcome->error);
    EXPECT_TRUE(captioner->running());
    EXPECT_EQ(unheard, std::vector<QString>{"There's no sound output to take the sound from."});
}

TEST_F(CaptionerTest, CallSoundThatStopsLeavesThePresenter) {
    rig.sim.speechClassifier->failNextAnalyzer("The sound can't be analysed.");
    start(true);
    rig.sim.audioInput->feedComputerSound(tone(0.5));
    rig.settle();
    EXPECT_EQ(unheard, std::vector<QString>{"The sound can't be analysed."});
    EXPECT_TRUE(captioner->running());
    EXPECT_EQ(rig.sim.audioInput->openStreams(), 1);
}

} // namespace
} // namespace vx

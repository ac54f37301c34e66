#include "platform/Platform.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace vx;

// A platform assembled without its optional services still answers, as a missing one did.
TEST(NullServices, ABarePlatformAnswersNothingThere) {
    Platform p;
    EXPECT_FALSE(p.workspace->frontmostApplication().has_value());
    EXPECT_TRUE(p.workspace->runningApplications().empty());
    EXPECT_TRUE(p.windowList->onScreenWindows().empty());
    EXPECT_EQ(p.windowList->lookUp(7).status, WindowLookup::Status::unreadable);
    EXPECT_FALSE(p.pointer->start());
    EXPECT_FALSE(p.pointer->query().has_value());
    EXPECT_FALSE(p.keyTap->start());
    EXPECT_EQ(p.hotkeys->grab({38, 0}), GrabResult::unavailable);
    EXPECT_EQ(grabResultText(GrabResult::unavailable), "no keyboard service");
    EXPECT_TRUE(p.permissions->screenRecordingAllowed());
    EXPECT_TRUE(p.permissions->inputMonitoringAllowed());
    EXPECT_FALSE(p.microphoneUse->inUse());
    EXPECT_FALSE(p.vision->makeAnalyser());
    EXPECT_TRUE(p.paths->mediaFolder().isEmpty());
    EXPECT_TRUE(p.audioInput->microphones().isEmpty());
    try {
        p.audioInput->openMicrophone({}, 16000, 1, {}, {});
        ADD_FAILURE() << "a microphone opened without a sound server";
    } catch (const AudioInputError& e) {
        EXPECT_EQ(e.description(), noSoundServer().description());
    }
    EXPECT_THROW(p.audioInput->openComputerSound({}, 16000, 1, {}, {}), AudioInputError);
    EXPECT_THROW(p.audioOutput->play({}, nullptr, {}, {}), MediaError);
    EXPECT_THROW(p.soundDecoder->open("a.m4a", {}), MediaError);
    EXPECT_THROW(p.videoDecoder->firstFrame("a.mp4", {64, 36}), MediaError);
    EXPECT_TRUE(p.videoDecoder->loop("a.mp4", {64, 36}, {}, {}));
}

namespace {
// Awaits a task that must finish without the event loop; returns its error text, if any.
template <typename T>
std::optional<QString> failureOf(QCoro::Task<T> task) {
    std::optional<QString> failure;
    bool done = false;
    auto run = [](QCoro::Task<T> t, std::optional<QString>* f, bool* d) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (const CaptureError& e) {
            *f = e.description();
        }
        *d = true;
    }(std::move(task), &failure, &done);
    EXPECT_TRUE(done);
    return failure;
}
} // namespace

// The services every real platform has answer "nothing there" too, and fail loudly where a caller
// needs them to work.
TEST(NullServices, TheOtherSlotsAnswerNothingThereOrFailWithTheirReason) {
    Platform p;
    EXPECT_GT(p.clock->now(), 0);
    p.defaults->standard()->set("kept", QStringLiteral("in memory"));
    EXPECT_EQ(p.defaults->standard()->stringValue("kept"), QStringLiteral("in memory"));
    EXPECT_EQ(p.colorScheme->appearance(), Appearance::light);
    EXPECT_FALSE(p.reduceMotion->isOn());
    EXPECT_FALSE(p.keyNames->layoutName(38));
    EXPECT_TRUE(p.appIcon(42).isNull());

    const QString noCapture = "No screen capture is available.";
    EXPECT_EQ(failureOf(p.screenCapture->shareableContent({})), noCapture);
    auto stream = p.screenCapture->makeStream(ContentFilter::display(CaptureDisplay{}, {}), {}, {});
    EXPECT_EQ(failureOf(stream->startCapture()), noCapture);
    EXPECT_FALSE(failureOf(stream->stopCapture()));

    bool listed = false;
    p.camera->whenListed([&] { listed = true; });
    EXPECT_TRUE(listed) << "at once, so a start fails without waiting";
    EXPECT_TRUE(p.camera->devices().isEmpty());
    EXPECT_TRUE(p.camera->defaultDevice().isEmpty());
    EXPECT_FALSE(p.camera->makeSession({}, {})->addInput("cam"));

    EXPECT_THROW(p.movies->createWriter("a.mov", {}), MovieError);
    EXPECT_THROW(p.movies->rewrite("a.mov", "b.mov", {}), MovieError);
    EXPECT_FALSE(p.movies->inspect("a.mov"));
    EXPECT_FALSE(p.movies->keepWholeFragments("a.mov"));
    EXPECT_FALSE(p.speech->recognizer("en_US"));
    EXPECT_TRUE(p.speech->supportedLocales().isEmpty());
    EXPECT_THROW(p.speechClassifier->makeAnalyzer(16000, 1, 1.0, 0.5, {}), SoundAnalysisError);
    bool answered = false;
    auto posting = [](std::shared_ptr<HttpClient> http, bool* a) -> QCoro::Task<> {
        const HttpAnswer answer = co_await http->post({});
        *a = !answer.status && !answer.error.isEmpty();
    }(p.http, &answered);
    EXPECT_TRUE(answered);
    p.crashDiagnostics->subscribe("1", [](std::vector<CrashReport>) { ADD_FAILURE() << "a crash reported"; });
}

#include "platform/Platform.h"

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
    std::optional<GrabResult> grabbed;
    p.hotkeys->grab({38, 0}, [&](GrabResult r) { grabbed = r; });
    EXPECT_EQ(grabbed, GrabResult::unavailable) << "answered at once";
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

#include "platform/SoundTimeline.h"

#include <gtest/gtest.h>

using namespace vx;

TEST(SoundTimeline, SumsSourcesByPositionWithSilenceBetween) {
    SoundTimeline t(1, 100, 1000);
    const float a[] = {0.5f, 0.5f, 0.5f};
    const float b[] = {0.25f, 0.75f};
    t.add(90, a, 3);  // wholly before the start: dropped
    t.add(101, a, 3); // frames 101..103
    t.add(102, b, 2); // overlaps 102..103
    t.add(106, b, 2); // after a gap
    EXPECT_EQ(t.end(), 108);
    EXPECT_EQ(t.take(109), (std::vector<float>{0, 0.5f, 0.75f, 1.0f, 0, 0, 0.25f, 0.75f, 0}));
    EXPECT_EQ(t.start(), 109);
    EXPECT_TRUE(t.take(100).empty()); // never backwards
    // Sums are clipped, and sound too far ahead is not held.
    t.add(109, a, 1);
    t.add(109, a, 1);
    t.add(109, a, 1);
    t.add(5000, a, 3);
    EXPECT_EQ(t.take(110), std::vector<float>{1.0f});
    EXPECT_EQ(t.end(), 110);
}

TEST(SoundPlacement, FollowsTheSourceClockOnlyBeyondTheTolerance) {
    SoundPlacement p(1000, 0.04);
    EXPECT_EQ(p.place(1.0, 100), 1000);
    EXPECT_EQ(p.place(1.13, 100), 1100); // 30 ms of jitter: back to back
    EXPECT_EQ(p.place(1.16, 100), 1200); // -40 ms: still within
    EXPECT_EQ(p.place(1.5, 100), 1500);  // a real gap
    EXPECT_EQ(p.place(1.5, 100), 1500);  // and a step back in time
}

// A microphone's chunks as a sound server hands them over, and when each was really heard: the
// time given to each is within a frame of it, and never after the chunk arrived, whatever the
// server says of their age.
TEST(HeardTiming, TimesAMicrophoneWithinAFrameWhateverTheServerSays) {
    constexpr int kRate = 48000;
    constexpr double kBegan = 100.0; // when the stream's first frame was heard
    struct Case {
        const char* what;
        double chunk;                                 // seconds of sound per chunk
        std::function<double(int, double)> delivered; // chunk n, heard at t: how long until it arrives
        std::function<double(int, double)> saidAge;   // how much older than it is the server says it is
        double settles;                               // from here on the time is within a frame
    };
    const Case cases[] = {
        {"a steady server and a prompt reader", 0.02, [](int, double) { return 0.021; },
         [](int n, double) { return 0.002 * (n % 3) - 0.002; }, 0},
        {"a server that claims too much at the start", 0.02, [](int, double) { return 0.02; },
         [](int, double t) { return std::max(0.0, 0.67 - 0.4 * (t - kBegan)); }, 0},
        {"a source whose age the server has wrong throughout", 0.01, [](int, double) { return 0.011; },
         [](int, double t) { return t < kBegan + 6 ? 7.0 * std::sin(t) : 0.12 + 0.06 * std::sin(3 * t); }, 0},
        {"a busy reader that comes late but now and then on time", 0.02,
         [](int n, double) { return n % 5 == 4 ? 0.021 : 0.02 + 0.03 * (n % 5); },
         [](int, double) { return 0.0; }, 0},
        {"a device that holds its sound back", 0.02, [](int, double) { return 0.16; },
         [](int, double) { return 0.0; }, 1.0},
        {"sound handed over in blocks of two seconds", 2.0, [](int, double) { return 2.003; },
         [](int, double) { return 0.0; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeardTiming timing(kRate);
        const qint64 frames = qint64(c.chunk * kRate);
        for (int n = 0; n < int(20 / c.chunk); ++n) {
            const double heard = kBegan + n * c.chunk;
            const double arrival = heard + c.delivered(n, heard);
            const double at = timing.heard(arrival, frames, heard - c.saidAge(n, heard));
            ASSERT_LE(at + c.chunk, arrival + 1e-9) << "chunk " << n;
            if (heard >= kBegan + c.settles) ASSERT_NEAR(at, heard, 1.0 / 30) << "chunk " << n;
        }
    }
}

// The recorder's pure rules: picture size, chapter ranges, chapter text.
#include "recording/StageRecorder.h"

#include <gtest/gtest.h>

using namespace vx;
using Range = StageRecorder::ChapterRange;

TEST(RecordingRules, PictureSizeIsAtMost1920WideWithEvenSides) {
    struct Case {
        QSizeF points;
        double scale;
        QSize pixels;
    };
    const Case cases[] = {
        {{1280, 720}, 2, {1920, 1080}},  {{1280, 720}, 1, {1280, 720}},  {{1000, 563}, 1, {1000, 564}},
        {{1921, 1081}, 1, {1920, 1080}}, {{3000, 1000}, 1, {1920, 640}}, {{101, 51}, 1, {102, 52}},
        {{1, 1}, 0.5, {2, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StageRecorder::pictureSize(c.points, c.scale), c.pixels)
            << c.points.width() << "x" << c.points.height() << "@" << c.scale;
    EXPECT_EQ(StageRecorder::bitRate({1920, 1080}), 8294400);
}

TEST(RecordingRules, ChapterSamples) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<StageRecorder::Chapter> marks;
        double duration;
        std::vector<Range> ranges;
    };
    const Case cases[] = {
        {"an early first mark starts at 0", {{0.2, "A"}, {5, "B"}}, 10, {{0, 3000, "A"}, {3000, 3000, "B"}}},
        {"a late first mark gets a Start before it",
         {{2, "A"}, {5, "B"}},
         10,
         {{0, 1200, "Start"}, {1200, 1800, "A"}, {3000, 3000, "B"}}},
        {"quick switches: the last title at the first time",
         {{3.0, "A"}, {3.3, "B"}},
         10,
         {{0, 1800, "Start"}, {1800, 4200, "B"}}},
        {"the same title again is no new chapter",
         {{3, "A"}, {8, "A"}},
         10,
         {{0, 1800, "Start"}, {1800, 4200, "A"}}},
        {"sorted, equal times in marking order",
         {{6, "C"}, {2, "A"}, {2, "B"}},
         10,
         {{0, 1200, "Start"}, {1200, 2400, "B"}, {3600, 2400, "C"}}},
        {"blank titles, marks at or after the end, negative and unknown times",
         {{nan, " X\n"}, {4, "  "}, {10, "Late"}, {12, "Later"}, {-3, "Y"}},
         10,
         {{0, 6000, "Y"}}},
        {"no duration, no chapters", {{1, "A"}}, 0, {}},
        {"a duration that failed to load", {{1, "A"}}, nan, {}},
        {"no marks", {}, 10, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StageRecorder::chapterSamples(c.marks, c.duration), c.ranges) << c.what;
}

TEST(RecordingRules, ChapterTextFitsItsSixteenBitLength) {
    EXPECT_EQ(StageRecorder::chapterText("Über"), QByteArray("\xC3\x9C"
                                                             "ber"));
    EXPECT_TRUE(StageRecorder::chapterText(QString(0xFFFF, 'a')));
    EXPECT_FALSE(StageRecorder::chapterText(QString(0x10000, 'a')));
    EXPECT_FALSE(StageRecorder::chapterText(QString(0x8000, QChar(0xE9)))); // two bytes each
}

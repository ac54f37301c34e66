#include "captions/LiveCaptioner.h"
#include "captions/TranscriptFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vx {
namespace {

using Line = LiveCaptioner::Line;
constexpr auto presenter = CaptionSpeaker::presenter;
constexpr auto others = CaptionSpeaker::others;

std::vector<Line> morning() {
    return {{1.0, "Good morning everyone", presenter, 4.0}, {3.0, "Hi", others, 3.2}};
}

TEST(Transcripts, TwoSpeakersInSubRipAndPlainText) {
    EXPECT_EQ(LiveCaptioner::srtTranscript(morning(), std::nullopt),
              "1\n00:00:01,000 --> 00:00:02,950\nPresenter: Good morning everyone\n\n"
              "2\n00:00:03,000 --> 00:00:04,500\nOthers: Hi\n");
    EXPECT_EQ(LiveCaptioner::textTranscript(morning()),
              "[00:00:01] Presenter: Good morning everyone\n[00:00:03] Others: Hi\n");
}

TEST(Transcripts, PresenterAloneIsNotNamed) {
    std::vector<Line> lines = morning();
    lines[1].speaker = presenter;
    EXPECT_EQ(LiveCaptioner::textTranscript(lines), "[00:00:01] Good morning everyone\n[00:00:03] Hi\n");
    EXPECT_EQ(
        LiveCaptioner::srtTranscript(lines, std::nullopt),
        "1\n00:00:01,000 --> 00:00:02,950\nGood morning everyone\n\n2\n00:00:03,000 --> 00:00:04,500\nHi\n");
}

TEST(Transcripts, EmptyListAndWhitespaceLines) {
    EXPECT_EQ(LiveCaptioner::srtTranscript({}, std::nullopt), "");
    EXPECT_EQ(LiveCaptioner::textTranscript({}), "\n");
    const std::vector<Line> lines{{0.0, " \t\n", presenter, 1.0},
                                  {2.0, "  Hello  ", presenter, std::nullopt}};
    EXPECT_EQ(LiveCaptioner::srtTranscript(lines, std::nullopt), "1\n00:00:02,000 --> 00:00:03,500\nHello\n");
    // The plain text keeps every line as it is.
    EXPECT_EQ(LiveCaptioner::textTranscript(lines), "[00:00:00]  \t\n\n[00:00:02]   Hello  \n");
    EXPECT_TRUE(LiveCaptioner::captionsForRecording(lines, 0, 10).size() == 1);
}

TEST(Transcripts, LongTimes) {
    const std::vector<Line> late{{3725.5, "Later", presenter, 3727.0}};
    EXPECT_EQ(LiveCaptioner::textTranscript(late), "[01:02:05] Later\n");
    EXPECT_TRUE(
        LiveCaptioner::srtTranscript(late, std::nullopt).startsWith("1\n01:02:05,500 --> 01:02:07,000\n"));
    EXPECT_EQ(LiveCaptioner::textTranscript({{360000.9, "x", presenter, {}}}), "[100:00:00] x\n");
    EXPECT_EQ(LiveCaptioner::srtTime(360000.0), "100:00:00,000");
}

TEST(Transcripts, SubRipTimes) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "00:00:00,000"},    {-3.0, "00:00:00,000"},    {0.0005, "00:00:00,001"},
        {0.0004, "00:00:00,000"}, {59.9996, "00:01:00,000"}, {86400.25, "24:00:00,250"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(LiveCaptioner::srtTime(seconds), text) << seconds;
}

TEST(Transcripts, SpokenLength) {
    const std::pair<const char*, double> cases[] = {
        {"", 1.5},
        {"one two three", 1.5},
        {"one two three four", 1.68},
        {" one\ttwo\nthree\u2003four  ", 1.68},
        {"a b c d e f g h i j k l m n", 5.88},
        {"a b c d e f g h i j k l m n o", 6.0},
        {"a b c d e f g h i j k l m n o p q r", 6.0},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_NEAR(LiveCaptioner::spokenLength(QString::fromUtf8(text)), seconds, 1e-9) << text;
}

// How the next line's start and the recording's length cut a line at 1.0 s that says one word
// and has no end of its own (so it would last 1.5 s).
TEST(Transcripts, SubRipEnds) {
    struct Case {
        std::optional<double> next;
        std::optional<double> length;
        const char* end;
    } cases[] = {
        {std::nullopt, std::nullopt, "00:00:02,500"},
        {1.25, std::nullopt, "00:00:02,500"}, // 0.25 s later: not cut
        {1.3, std::nullopt, "00:00:01,500"},  // cut, but never below half a second
        {2.0, std::nullopt, "00:00:01,950"},
        {std::nullopt, 2.0, "00:00:02,000"},
        {std::nullopt, 1.2, "00:00:01,500"},
        {std::nullopt, 0.5, "00:00:02,500"}, // starts after the end: the length does not apply
    };
    for (const Case& c : cases) {
        std::vector<Line> lines{{1.0, "Word", presenter, std::nullopt}};
        if (c.next) lines.push_back({*c.next, "Next", presenter, std::nullopt});
        const QString srt = LiveCaptioner::srtTranscript(lines, c.length);
        EXPECT_TRUE(srt.startsWith(QStringLiteral("1\n00:00:01,000 --> ") + c.end + '\n'))
            << srt.toStdString();
    }
}

TEST(Transcripts, SubRipSortsAndUsesOwnEndsWhenLongEnough) {
    const std::vector<Line> lines{{5.0, "Second", presenter, 9.0}, {1.0, "First", presenter, 1.2}};
    EXPECT_EQ(LiveCaptioner::srtTranscript(lines, std::nullopt),
              "1\n00:00:01,000 --> 00:00:02,500\nFirst\n\n2\n00:00:05,000 --> 00:00:09,000\nSecond\n");
}

TEST(Transcripts, CaptionsForRecording) {
    const std::vector<Line> lines{
        {2.0, "Before and into", presenter, 12.0},                // kept at 0
        {15.0, "Into and past", others, 40.0},                    // ends at the duration
        {1.0, "Long before", presenter, 3.0},                     // ended before the start
        {31.0, "After", presenter, 32.0},                         // starts after the end
        {8.0, "Nothing came to end it", presenter, std::nullopt}, // 2.1 s of speech reaches 10
        {7.0, "Nor this one", presenter, std::nullopt},           // 1.5 s does not
        {20.0, "   ", presenter, 21.0},
    };
    const std::vector<Line> got = LiveCaptioner::captionsForRecording(lines, 10.0, 30.0);
    const std::vector<Line> want{
        {0.0, "Before and into", presenter, 2.0},
        {0.0, "Nothing came to end it", presenter, std::nullopt},
        {5.0, "Into and past", others, 20.0},
    };
    EXPECT_EQ(got, want);
    EXPECT_TRUE(LiveCaptioner::captionsForRecording(lines, 30.0, 10.0).empty());
}

TEST(TranscriptFile, NameAndFormat) {
    EXPECT_EQ(TranscriptFile::proposedName(QDateTime(QDate(2025, 3, 3), QTime(14, 5))),
              "Velantrix transcript 2025-03-03 at 14.05.txt");
    const std::tuple<bool, const char*, TranscriptFile::Format> cases[] = {
        {false, "/tmp/a.txt", TranscriptFile::Format::plainText},
        {false, "/tmp/a.SRT", TranscriptFile::Format::subRip},
        {false, "/tmp/a.Srt", TranscriptFile::Format::subRip},
        {false, "/tmp/srt", TranscriptFile::Format::plainText},
        {true, "/tmp/a.txt", TranscriptFile::Format::subRip},
    };
    for (const auto& [chosen, path, format] : cases)
        EXPECT_EQ(TranscriptFile::chooseFormat(chosen, path), format) << path;
}

TEST(TranscriptFile, WritesUtf8AndReportsFailures) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("t.srt");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents that are longer than the new ones by quite a lot indeed");
    old.close();
    const std::vector<Line> lines{{1.0, QString::fromUtf8("Grüße"), presenter, 2.0}};
    TranscriptFile::write(path, lines, TranscriptFile::Format::subRip);
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("1\n00:00:01,000 --> 00:00:02,000\nGr\xc3\xbc\xc3\x9f"
                                       "e\n"));

    try {
        TranscriptFile::write(QDir(dir.path()).filePath("missing/t.txt"), lines,
                              TranscriptFile::Format::plainText);
        FAIL() << "wrote into a missing folder";
    } catch (const TranscriptError& e) {
        EXPECT_FALSE(e.description().isEmpty());
    }
}

} // namespace
} // namespace vx

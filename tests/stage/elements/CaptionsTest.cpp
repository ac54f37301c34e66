#include "stage/elements/Captions.h"
#include "stage/elements/ElementStage.h"
#include "stage/elements/Keycaps.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace vx {
namespace {

const QString kLong = QStringLiteral(
    "so the first thing we did this quarter was move every build onto the shared cache and then we "
    "measured how long a clean checkout takes on the smallest machine we still support today");

double lineHeight(const QFont& font) {
    const QFontMetricsF m = TextLayer::metrics(font);
    return m.ascent() + m.descent() + m.leading();
}

struct CaptionStage : ElementStage {
    Captions captions{state};
    explicit CaptionStage(double height = 720) : ElementStage(QSizeF(height * 16 / 9, height)) {
        add({captions.captionBox(), captions.liveBox()});
    }
    // Lays the boxes out as the stage does after each change; gives the height above them.
    double live(const QString& text) {
        captions.setLiveCaption(text);
        return *captions.layout();
    }
    double line(const QString& text, bool on = true) {
        captions.apply({.caption = text, .captionOn = on});
        return *captions.layout();
    }
};

TEST(Captions, MeasureWithTheInterFont) {
    // Every size below depends on real metrics; a fallback font would pass for the wrong reason.
    EXPECT_EQ(QFontInfo(TextLayer::systemFont(28.8, QFont::Medium)).family(), QStringLiteral("Inter"));
}

TEST(Captions, LastWordsThatFitKeepTheEndOfWhatWasSaid) {
    const QFont font = TextLayer::systemFont(28.8, QFont::Medium);
    const double width = 0.8 * 1280 - 2 * 0.8 * 28.8;
    const double limit = 2 * lineHeight(font) + 1;
    const QString shown = Captions::lastWordsThatFit(kLong, font, 2, width);
    EXPECT_TRUE(kLong.endsWith(shown));
    EXPECT_LT(shown.size(), kLong.size());
    EXPECT_LE(TextLayer::wrappedSize(font, shown, width).height(), limit);
    // One word more would not fit.
    const QString before = kLong.left(kLong.size() - shown.size()).trimmed();
    const QString more = before.section(' ', -1) + ' ' + shown;
    EXPECT_GT(TextLayer::wrappedSize(font, more, width).height(), limit);

    struct Case {
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("  hello   there "), QStringLiteral("hello there")},
        {QString(300, 'w'), QString(300, 'w')}, // one word too long is shown whole
        {QStringLiteral("   "), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Captions::lastWordsThatFit(c.text, font, 2, width), c.expected);
}

TEST(Captions, SizesFollowTheStageDownToTheirMinimums) {
    struct Case {
        double height, live, line, keys;
    };
    for (const Case& c : {Case{720, 28.8, 32.4, 36}, Case{200, 12, 13, 14}}) {
        SCOPED_TRACE(c.height);
        CaptionStage s(c.height);
        s.live("hello");
        s.line("Quarterly review");
        Keycaps keys(s.state, s.sim.clock);
        keys.show(QStringLiteral("⌘K"));
        EXPECT_NEAR(s.captions.liveLabel()->font().pointSizeF(), c.live, 1e-9);
        EXPECT_NEAR(s.captions.captionLabel()->font().pointSizeF(), c.line, 1e-9);
        EXPECT_NEAR(keys.keysLabel()->font().pointSizeF(), c.keys, 1e-9);
    }
}

TEST(Captions, LiveBoxHoldsOneOrTwoLinesOfTheLastWords) {
    CaptionStage s;
    const double f = 28.8, pad = 0.8 * f;
    const double above = s.live("  hello  ");
    EXPECT_NEAR(s.captions.liveBox()->frame().height(), pad + 1.3 * f, 1e-9);
    EXPECT_NEAR(s.captions.liveBox()->frame().y(), 0.07 * 720, 1e-9);
    EXPECT_NEAR(above, s.captions.liveBox()->frame().bottom() + 0.02 * 720, 1e-9);
    EXPECT_EQ(s.captions.liveLabel()->string(), "hello");
    // A short word still gets a box four font sizes wide.
    EXPECT_NEAR(s.captions.liveBox()->frame().width(), 4 * f + 2 * pad + 4, 1e-9);
    s.live(kLong);
    EXPECT_NEAR(s.captions.liveBox()->frame().height(), pad + 2.6 * f, 1e-9);
    EXPECT_LE(s.captions.liveBox()->frame().width(), 0.8 * 1280 + 1e-9);
    EXPECT_NEAR(s.captions.liveBox()->frame().center().x(), 640, 1e-9);
    EXPECT_TRUE(kLong.endsWith(s.captions.liveLabel()->string()));
}

TEST(Captions, ALiveCaptionOfOneAndAHalfLinesGetsATwoLineBox) {
    const QFont font = TextLayer::systemFont(28.8, QFont::Medium);
    const double line = lineHeight(font);
    for (const auto& [lines, box] : {std::pair{1.0, 1}, {1.4, 1}, {1.5, 2}, {2.0, 2}, {3.0, 2}})
        EXPECT_EQ(Captions::liveCaptionLines(lines * line, font), box) << lines;
}

TEST(Captions, LiveBoxFadesInQuicklyAndOutSlowlyKeepingItsLastText) {
    CaptionStage s;
    s.live("hello there");
    EXPECT_DOUBLE_EQ(s.captions.liveBox()->opacity(), 1.0);
    s.advance(0.1);
    EXPECT_GT(s.captions.liveBox()->presented<double>(LayerProperty::opacity), 0.0);
    s.advance(0.06);
    EXPECT_DOUBLE_EQ(s.captions.liveBox()->presented<double>(LayerProperty::opacity), 1.0);
    s.live("   ");
    s.advance(0.3);
    EXPECT_GT(s.captions.liveBox()->presented<double>(LayerProperty::opacity), 0.0);
    s.advance(0.11);
    EXPECT_DOUBLE_EQ(s.captions.liveBox()->presented<double>(LayerProperty::opacity), 0.0);
    EXPECT_EQ(s.captions.liveLabel()->string(), "hello there");
}

TEST(Captions, TheLineSitsAboveTheLiveBoxAndShowsOnlyWithText) {
    const double h = 720, base = 0.07 * h, gap = 0.02 * h;
    CaptionStage s;
    EXPECT_NEAR(s.line("  Quarterly review "), base + 2.1 * 32.4 + gap, 1e-9);
    EXPECT_NEAR(s.captions.captionBox()->frame().y(), base, 1e-9);
    EXPECT_NEAR(s.captions.captionBox()->frame().height(), 2.1 * 32.4, 1e-9);
    EXPECT_EQ(s.captions.captionLabel()->string(), "Quarterly review");
    s.live("hello");
    EXPECT_NEAR(s.captions.captionBox()->frame().y(), s.captions.liveBox()->frame().bottom() + gap, 1e-9);
    // A line of spaces, or one switched off, stays hidden and takes no room.
    EXPECT_NEAR(s.line("    "), s.captions.liveBox()->frame().bottom() + gap, 1e-9);
    EXPECT_TRUE(s.captions.captionBox()->isHidden());
    s.line("Quarterly review", false);
    EXPECT_TRUE(s.captions.captionBox()->isHidden());
    // A stage of no height lays out nothing.
    s.state.size = QSizeF(1280, 0);
    EXPECT_FALSE(s.captions.layout());
}

TEST(Captions, TextIsDrawnAsPlainText) {
    CaptionStage s;
    s.live("<b>bold</b> &amp;");
    EXPECT_EQ(s.captions.liveLabel()->string(), "<b>bold</b> &amp;");
}

} // namespace
} // namespace vx

#include "StageFixture.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using namespace vx;

namespace {

const QString kLong = QStringLiteral(
    "so the first thing we did this quarter was move every build onto the shared cache and then we "
    "measured how long a clean checkout takes on the smallest machine we still support today");

double lineHeight(const QFont& font) {
    const QFontMetricsF m = TextLayer::metrics(font);
    return m.ascent() + m.descent() + m.leading();
}

struct Captions : StageFixture {
    explicit Captions(double height = 720) : StageFixture(QSizeF(height * 16 / 9, height)) {}
    void live(const QString& text) { view.setLiveCaption(text); }
    void line(const QString& text, bool on = true) {
        tune([&](StageView::Settings& s) {
            s.caption = text;
            s.captionOn = on;
        });
    }
};

} // namespace

TEST(StageCaptions, MeasuresWithTheInterFont) {
    // Every size below depends on real metrics; a fallback font would pass for the wrong reason.
    EXPECT_EQ(QFontInfo(TextLayer::systemFont(28.8, QFont::Medium)).family(), QStringLiteral("Inter"));
}

TEST(StageCaptions, LastWordsThatFitKeepTheEndOfWhatWasSaid) {
    const QFont font = TextLayer::systemFont(28.8, QFont::Medium);
    const double width = 0.8 * 1280 - 2 * 0.8 * 28.8;
    const double limit = 2 * lineHeight(font) + 1;
    const QString shown = StageView::lastWordsThatFit(kLong, font, 2, width);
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
        EXPECT_EQ(StageView::lastWordsThatFit(c.text, font, 2, width), c.expected);
}

TEST(StageCaptions, SizesFollowTheStageDownToTheirMinimums) {
    struct Case {
        double height, live, line, keys, name;
    };
    for (const Case& c : {Case{720, 28.8, 32.4, 36, 32.4}, Case{200, 12, 13, 14, 12}}) {
        SCOPED_TRACE(c.height);
        Captions s(c.height);
        s.live("hello");
        s.line("Quarterly review");
        s.view.showKeys(QStringLiteral("⌘K"));
        s.view.setNameTagNow(QImage(), "Editor");
        EXPECT_NEAR(s.view.liveLabel->font().pointSizeF(), c.live, 1e-9);
        EXPECT_NEAR(s.view.captionLabel->font().pointSizeF(), c.line, 1e-9);
        EXPECT_NEAR(s.view.keysLabel->font().pointSizeF(), c.keys, 1e-9);
        EXPECT_NEAR(s.view.nameLabel->font().pointSizeF(), c.name, 1e-9);
    }
}

TEST(StageCaptions, LiveBoxHoldsOneOrTwoLinesOfTheLastWords) {
    Captions s;
    const double f = 28.8, pad = 0.8 * f;
    s.live("  hello  ");
    EXPECT_NEAR(s.view.liveBox->frame().height(), pad + 1.3 * f, 1e-9);
    EXPECT_NEAR(s.view.liveBox->frame().y(), 0.07 * 720, 1e-9);
    EXPECT_EQ(s.view.liveLabel->string(), "hello");
    // A short word still gets a box four font sizes wide.
    EXPECT_NEAR(s.view.liveBox->frame().width(), 4 * f + 2 * pad + 4, 1e-9);
    s.live(kLong);
    EXPECT_NEAR(s.view.liveBox->frame().height(), pad + 2.6 * f, 1e-9);
    EXPECT_LE(s.view.liveBox->frame().width(), 0.8 * 1280 + 1e-9);
    EXPECT_NEAR(s.view.liveBox->frame().center().x(), 640, 1e-9);
    EXPECT_TRUE(kLong.endsWith(s.view.liveLabel->string()));
}

TEST(StageCaptions, ALiveCaptionOfOneAndAHalfLinesGetsATwoLineBox) {
    const QFont font = TextLayer::systemFont(28.8, QFont::Medium);
    const double line = lineHeight(font);
    for (const auto& [lines, box] : {std::pair{1.0, 1}, {1.4, 1}, {1.5, 2}, {2.0, 2}, {3.0, 2}})
        EXPECT_EQ(StageView::liveCaptionLines(lines * line, font), box) << lines;
}

TEST(StageCaptions, LiveBoxFadesInQuicklyAndOutSlowlyKeepingItsLastText) {
    Captions s;
    s.live("hello there");
    EXPECT_DOUBLE_EQ(s.view.liveBox->opacity(), 1.0);
    s.advance(0.1);
    EXPECT_GT(s.view.liveBox->presented<double>(LayerProperty::opacity), 0.0);
    s.advance(0.06);
    EXPECT_DOUBLE_EQ(s.view.liveBox->presented<double>(LayerProperty::opacity), 1.0);
    s.live("   ");
    s.advance(0.3);
    EXPECT_GT(s.view.liveBox->presented<double>(LayerProperty::opacity), 0.0);
    s.advance(0.11);
    EXPECT_DOUBLE_EQ(s.view.liveBox->presented<double>(LayerProperty::opacity), 0.0);
    EXPECT_EQ(s.view.liveLabel->string(), "hello there");
}

TEST(StageCaptions, StackPutsTheLineAboveTheLiveBoxAndTheKeycapsOnTop) {
    const double h = 720, base = 0.07 * h, gap = 0.02 * h;
    {
        SCOPED_TRACE("nothing: the keycaps sit at the base");
        Captions s;
        s.view.showKeys(QStringLiteral("⌘K"));
        EXPECT_NEAR(s.view.keysBox->frame().y(), base, 1e-9);
    }
    {
        SCOPED_TRACE("a line of spaces stays hidden; the keycaps sit one gap above the live box");
        Captions s;
        s.live("hello");
        s.line("    ");
        s.view.showKeys(QStringLiteral("⌘K"));
        EXPECT_TRUE(s.view.captionBox->isHidden());
        EXPECT_NEAR(s.view.keysBox->frame().y(), s.view.liveBox->frame().bottom() + gap, 1e-9);
    }
    {
        SCOPED_TRACE("a line alone sits at the base, the keycaps above it");
        Captions s;
        s.line("  Quarterly review ");
        s.view.showKeys(QStringLiteral("⌘K"));
        EXPECT_NEAR(s.view.captionBox->frame().y(), base, 1e-9);
        EXPECT_NEAR(s.view.captionBox->frame().height(), 2.1 * 32.4, 1e-9);
        EXPECT_EQ(s.view.captionLabel->string(), "Quarterly review");
        EXPECT_NEAR(s.view.keysBox->frame().y(), s.view.captionBox->frame().bottom() + gap, 1e-9);
    }
    {
        SCOPED_TRACE("a line over a live caption");
        Captions s;
        s.live("hello");
        s.line("Quarterly review");
        EXPECT_NEAR(s.view.captionBox->frame().y(), s.view.liveBox->frame().bottom() + gap, 1e-9);
        s.line("Quarterly review", false);
        EXPECT_TRUE(s.view.captionBox->isHidden());
    }
}

TEST(StageCaptions, NameTagAtLowerMovesAboveTheLineOnlyWhenItMeetsIt) {
    const double h = 720, m = 0.04 * h;
    Captions s;
    s.live(kLong);
    s.view.setNameTagNow(QImage(), "Editor");
    const QRectF alone = s.view.nameBox->frame();
    EXPECT_NEAR(alone.y(), h / 3 - alone.height() / 2, 1e-9);
    s.line("Quarterly review");
    s.view.setNameTagNow(QImage(), "Editor");
    EXPECT_NEAR(s.view.nameBox->frame().y(), s.view.captionBox->frame().bottom() + m / 2, 1e-9);
}

TEST(StageCaptions, TextIsDrawnAsPlainText) {
    Captions s;
    s.live("<b>bold</b> &amp;");
    s.view.showKeys(QStringLiteral("<i>K</i>"));
    EXPECT_EQ(s.view.liveLabel->string(), "<b>bold</b> &amp;");
    EXPECT_EQ(s.view.keysLabel->string(), "<i>K</i>");
    // A rich-text reading would measure the markup away and make the box narrower.
    EXPECT_NEAR(s.view.keysBox->frame().width(),
                TextLayer::lineWidth(s.view.keysLabel->font(), "<i>K</i>") + 2 * 0.7 * 36 + 4, 1e-9);
}

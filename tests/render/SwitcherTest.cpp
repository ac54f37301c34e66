#include "render/SwitcherState.h"
#include "render/SwitcherView.h"

#include <QAccessible>
#include <QImage>
#include <gtest/gtest.h>

namespace vx {
namespace {

StageSource source(const char* id, const char* title, const char* detail, bool display = false) {
    StageSource s = StageSource::sample(QString::fromUtf8(title), QString::fromUtf8(detail), display);
    s.id = QString::fromLatin1(id);
    return s;
}

QList<StageSource> samples() {
    return {source("w1", "Launch plan", "Notes"), source("w2", "Team offsite", "Calendar"),
            source("w3", "Meeting notes", "Notes"), source("w4", "Café menu", "Maps"),
            source("d1", "Screen 1", "3024 x 1964", true)};
}

QStringList ids(const QList<StageSource>& sources) {
    QStringList out;
    for (const StageSource& s : sources)
        out << s.id;
    return out;
}

TEST(SwitcherState, MatchesEveryWordInTitleOrDetail) {
    struct Case {
        const char* query;
        QStringList expected;
    };
    const Case cases[] = {
        {"", {"w1", "w2", "w3", "w4", "d1"}},
        {"   ", {"w1", "w2", "w3", "w4", "d1"}},
        {"PLAN", {"w1"}},
        {"plan Notes", {"w1"}},
        {"notes  plan", {"w1"}},
        {"notes", {"w1", "w3"}}, // order kept, title or detail
        {"cafe", {"w4"}},        // accents ignored either way
        {"CAFÉ MAPS", {"w4"}},
        {"plan\tNotes", {}}, // only the plain space separates words
        {"1964", {"d1"}},
        {"zzz", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(SwitcherState::matching(samples(), QString::fromUtf8(c.query))), c.expected) << c.query;
}

TEST(SwitcherState, QueryKeepsOrMovesTheSelection) {
    struct Case {
        const char* current;
        const char* selection;
        const char* query;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"w1", "w2", "plan", "w1"},  // the only match is on stage: it is selected
        {"w1", "w3", "notes", "w3"}, // still matches: kept
        {"w1", "w2", "notes", "w3"}, // the first match not on stage
        {"w1", "w2", "zzz", std::nullopt}, {"w1", "w2", "  ", "w2"},
    };
    for (const Case& c : cases) {
        SwitcherState state;
        state.setAll(samples());
        state.setCurrent(QString::fromLatin1(c.current));
        state.setSelection(QString::fromLatin1(c.selection));
        state.setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(state.selection(), c.expected) << c.query;
    }
    // Setting the selection directly runs nothing.
    SwitcherState state;
    state.setAll(samples());
    state.setSelection(QStringLiteral("gone"));
    EXPECT_EQ(state.selection(), QStringLiteral("gone"));
    EXPECT_EQ(SwitcherState::firstSelectable({}, QStringLiteral("w1")), std::nullopt);
    EXPECT_EQ(SwitcherState::firstSelectable({source("w1", "a", "b")}, QStringLiteral("w1")), "w1");
}

struct SwitcherFixture : ::testing::Test {
    SwitcherState state;
    QStringList chosen;
    std::unique_ptr<SwitcherView> view;

    void SetUp() override {
        state.setAll(samples());
        state.setCurrent(QStringLiteral("w1"));
        state.setSelection(QStringLiteral("w2"));
        view = std::make_unique<SwitcherView>(
            state, [this](const QString& id) { chosen << id; }, true);
        view->resize(view->sizeHint());
    }
    QImage grab() const { return view->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
};

TEST_F(SwitcherFixture, TilesSpeakAndTapAsOneButtonEach) {
    EXPECT_EQ(view->sizeHint(), QSize(676, 180));
    const auto tiles = view->tiles();
    ASSERT_EQ(tiles.size(), 5);
    const char* names[] = {"Launch plan, Notes", "Team offsite, Calendar", "Meeting notes, Notes",
                           "Café menu, Maps", "Screen 1"};
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(tiles[i]);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(names[i]));
        EXPECT_EQ(a->role(), QAccessible::Button);
        EXPECT_EQ(a->text(QAccessible::Value), i == 0 ? "On stage now" : "");
        EXPECT_EQ(bool(a->state().selected), i == 1) << i;
    }
    tiles[3]->click();
    EXPECT_EQ(chosen, QStringList{"w4"});
}

TEST_F(SwitcherFixture, NothingMatchingSaysSoAndSpacesMatchEverything) {
    state.setQuery(QStringLiteral("zzz"));
    EXPECT_TRUE(view->tiles().isEmpty());
    EXPECT_EQ(view->emptyMessage(), QString::fromUtf8("Nothing matches “zzz”"));
    // The message is drawn in the middle of the card.
    const QImage image = grab();
    bool text = false;
    for (int x = 250; x < 426 && !text; ++x)
        text = image.pixelColor(x, 90).lightness() > 100;
    EXPECT_TRUE(text);
    state.setQuery(QStringLiteral("   "));
    EXPECT_EQ(view->tiles().size(), 5);
    EXPECT_TRUE(view->emptyMessage().isEmpty());
}

TEST_F(SwitcherFixture, CaptionsHangFromTheOuterEdgesOfTheRow) {
    using P = SwitcherView::Placement;
    EXPECT_EQ(SwitcherView::placement(0, 1), P::centre);
    EXPECT_EQ(SwitcherView::placement(0, 3), P::leading);
    EXPECT_EQ(SwitcherView::placement(1, 3), P::centre);
    EXPECT_EQ(SwitcherView::placement(2, 3), P::trailing);
    const QRectF column(100, 16, 124, 156);
    const QRectF leading = view->captionRect(column, 300, P::leading);
    const QRectF trailing = view->captionRect(column, 300, P::trailing);
    const QRectF centre = view->captionRect(column, 300, P::centre);
    EXPECT_DOUBLE_EQ(leading.left(), 100);
    EXPECT_DOUBLE_EQ(trailing.right(), 224);
    EXPECT_DOUBLE_EQ(centre.center().x(), 162);
    EXPECT_DOUBLE_EQ(centre.top(), 16 + 124 + 4); // 4 below the tile proper
}

TEST_F(SwitcherFixture, OnlyTheSelectedTileIsLitAndCaptioned) {
    // Tile columns start at 16 + 130 i; the highlight fills the tile proper outside its icon.
    const auto lit = [](const QImage& image, int column) {
        return image.pixelColor(16 + 130 * column + 62, 137).lightness();
    };
    const auto captioned = [](const QImage& image, int column) {
        int brightest = 0;
        for (int x = 16 + 130 * column; x < 16 + 130 * column + 124; ++x)
            brightest = std::max(brightest, image.pixelColor(x, 150).lightness());
        return brightest > 150;
    };
    const QImage image = grab();
    EXPECT_GT(lit(image, 1), lit(image, 2) + 10);
    EXPECT_NEAR(lit(image, 2), lit(image, 0), 2);
    EXPECT_TRUE(captioned(image, 1));
    EXPECT_FALSE(captioned(image, 0));
    EXPECT_FALSE(captioned(image, 2));
}

TEST(ResizedIcon, SmallIconsAreScaledUpLargeOnesKept) {
    QImage small(32, 32, QImage::Format_ARGB32_Premultiplied),
        large(256, 256, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::red);
    large.fill(Qt::blue);
    const QImage up = resizedIcon(small, 104, 2);
    EXPECT_EQ(up.size(), QSize(208, 208));
    EXPECT_EQ(up.devicePixelRatio(), 2);
    EXPECT_EQ(resizedIcon(large, 104).cacheKey(), large.cacheKey());
}

} // namespace
} // namespace vx

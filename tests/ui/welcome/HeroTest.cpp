#include "WelcomeRig.h"

#include "controls/Palette.h"
#include "ui/welcome/HeroParts.h"
#include "ui/welcome/MenuBarHero.h"
#include "ui/welcome/PermissionHero.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScreen>

using namespace vx;
using namespace vx::test;

namespace {

// Counts the paint events a widget gets and the area they cover.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;
    qint64 area = 0;
    void reset() { paints = 0, area = 0; }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                area += qint64(r.width()) * r.height();
        }
        return false;
    }
};

// The illustrations on the test's theme, outside any guide.
class HeroTest : public PanelTest {
protected:
    template <class H> H& show(std::unique_ptr<H>& hero) {
        theme->attach(hero.get());
        hero->show();
        return *hero;
    }
    // Time passing frame by frame, each frame repainted as a window would. Every tick and change
    // falls on a frame of the test's 60 Hz screen, so the window is up to date after each step.
    void play(double seconds) {
        const int frames = int(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) {
            clock->advance(1.0 / 60);
            pump(2);
        }
    }
    // Pixels where what the window shows differs from the picture drawn whole now.
    static int stale(QWidget& w) {
        const QImage shown =
            w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage whole = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (shown.size() != whole.size()) return -1;
        int differ = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                differ += !near(shown.pixelColor(x, y), whole.pixelColor(x, y), 2);
        return differ;
    }
    int litKeys(const KeycapsHero& hero) {
        int n = 0;
        for (int i = 0; i < hero.keys().size(); ++i)
            n += hero.keyLit(i);
        return n;
    }
    void tick(double seconds) { clock->advance(seconds); }
};

} // namespace

TEST_F(HeroTest, KeyCapsLightOneAfterAnotherThenHoldAndGoDark) {
    auto hero = std::make_unique<KeycapsHero>(QStringList{"Ctrl", "Alt", "Tab"}, "caption", false);
    show(hero);
    QList<int> lit;
    for (int i = 0; i < 8; ++i) {
        lit << litKeys(*hero);
        tick(KeycapsHero::kTick);
    }
    EXPECT_EQ(lit, (QList<int>{0, 1, 2, 3, 3, 3, 0, 0}));
    // Done: every key lit at once and the cycle stands still.
    hero->setDone(true);
    const int at = hero->step();
    tick(3 * KeycapsHero::kTick);
    EXPECT_EQ(litKeys(*hero), 3);
    EXPECT_EQ(hero->step(), at);
    EXPECT_EQ(hero->accessibleName(), "Picture: the shortcut Control Alt Tab. caption");
}

TEST_F(HeroTest, UnderReduceMotionNothingMoves) {
    reduceMotion->setOn(true);
    auto keys = std::make_unique<KeycapsHero>(QStringList{"Super", "K"}, "c", false);
    auto menu = std::make_unique<MenuBarHero>();
    auto meeting = std::make_unique<MeetingHero>();
    show(keys);
    show(menu);
    show(meeting);
    tick(10);
    EXPECT_EQ(litKeys(*keys), 2);
    EXPECT_EQ(keys->step(), 0);
    EXPECT_EQ(menu->picked(), 0);
    EXPECT_EQ(meeting->picked(), 0);
}

TEST_F(HeroTest, TheMenuAndTheCallMoveOnWithTheirTicks) {
    auto menu = std::make_unique<MenuBarHero>();
    auto meeting = std::make_unique<MeetingHero>();
    show(menu);
    show(meeting);
    tick(MenuBarHero::kTick);
    EXPECT_EQ(menu->picked(), 1);
    tick(2 * MenuBarHero::kTick + 0.01);
    EXPECT_EQ(menu->picked(), 0);
    EXPECT_EQ(meeting->picked(), 2); // 6.6 s: two ticks of 2.4 s
    // Shown anew, a picture starts again at its first item.
    menu->hide();
    tick(MenuBarHero::kTick);
    menu->show();
    EXPECT_EQ(menu->picked(), 0);
    // An empty key list draws only its caption and cycles over four steps.
    auto none = std::make_unique<KeycapsHero>(QStringList{}, "c", false);
    show(none);
    tick(4 * KeycapsHero::kTick + 0.01);
    EXPECT_EQ(none->step(), 0);
}

TEST_F(HeroTest, BuildingBlocksPickTheirFaceFromTheirFields) {
    EXPECT_EQ(MiniWindow::picture(0), MiniWindow::Picture::slide);
    EXPECT_EQ(MiniWindow::picture(1), MiniWindow::Picture::chart);
    for (int kind : {2, 3, -1})
        EXPECT_EQ(MiniWindow::picture(kind), MiniWindow::Picture::desktop) << kind;

    const struct {
        const char* label;
        bool modifier;
        double points;
    } keys[] = {{"Ctrl", true, 0},    {"Alt", true, 0},     {"Shift", true, 0},     {"Super", true, 0},
                {"←", false, 22},     {"F1", false, 22},    {"F12", false, 15},     {"Space", false, 15},
                {"Tab", false, 15},   {"Backspace", false, 15}};
    for (const auto& k : keys) {
        const QString label = QString::fromUtf8(k.label);
        EXPECT_EQ(HeroKey::isModifier(label), k.modifier) << k.label;
        if (k.modifier) {
            EXPECT_EQ(HeroKey{label}.size(), QSizeF(74, 54));
        } else {
            EXPECT_EQ(HeroKey::plainPoints(label), k.points) << k.label;
            // Long labels get 10 more points on each side.
            EXPECT_GE(HeroKey{label}.size().width(), k.points == 15 ? 74 : 54) << k.label;
        }
    }

    QWidget w;
    theme->attach(&w);
    const QColor offTrack = Palette::primaryInk().in(&w, 0.18);
    EXPECT_EQ((MockSwitch{0, true}.trackColor(&w)), offTrack); // muted off looks like off
    EXPECT_EQ((MockSwitch{0, false}.trackColor(&w)), offTrack);
    EXPECT_EQ((MockSwitch{1, false}.trackColor(&w)), Palette::successGreen());
    EXPECT_EQ((MockSwitch{1, true}.trackColor(&w)), Palette::primaryInk().in(&w, 0.40));
    EXPECT_GT((MockSwitch{1, true}.knobLeft()), (MockSwitch{0, true}.knobLeft()));
}

TEST_F(HeroTest, ThePermissionPictureSpringsToItsAllowedState) {
    auto hero = std::make_unique<PermissionHero>(false);
    show(hero);
    EXPECT_EQ(hero->accessibleName(),
              "Picture: in your desktop's settings, switch on Velantrix under Screen Recording.");
    const QImage before = hero->grab().toImage();
    hero->setAllowed(true);
    tick(1.0);
    EXPECT_EQ(hero->accessibleName(), "Picture: Velantrix is switched on under Screen Recording.");
    const QImage after = hero->grab().toImage();
    // The badge pops in at the card's top trailing corner.
    // Below the check mark, on the green disc.
    const QPointF badge = hero->cardRect().topRight() + QPointF(-10 - 13, 10 + 13 + 9);
    EXPECT_TRUE(near(after.pixelColor(badge.toPoint()), Palette::successGreen(), 40));
    EXPECT_FALSE(near(before.pixelColor(badge.toPoint()), Palette::successGreen(), 40));
}

// A frame repaints only what moves, and the frames add up to the picture drawn whole: mid-way
// through each change and once it has ended.
TEST_F(HeroTest, FramesRepaintWhatMovesAndAddUpToTheWholePicture) {
    auto menu = std::make_unique<MenuBarHero>();
    show(menu);
    play(0.3);
    PaintCount menuPaints(menu.get());
    play(MenuBarHero::kTick - 0.3 + 0.15); // mid-way through the first turn
    EXPECT_EQ(stale(*menu), 0);
    play(0.5);
    EXPECT_EQ(stale(*menu), 0);
    // Between turns only the ring around the icon moves.
    menuPaints.reset();
    play(1.0);
    EXPECT_GT(menuPaints.paints, 30);
    EXPECT_LE(menuPaints.area, menuPaints.paints * qint64(menu->ringRect().toAlignedRect().width() *
                                                          menu->ringRect().toAlignedRect().height()));
    EXPECT_EQ(stale(*menu), 0);

    auto meeting = std::make_unique<MeetingHero>();
    show(meeting);
    PaintCount meetingPaints(meeting.get());
    play(MeetingHero::kTick + 0.2);
    EXPECT_EQ(stale(*meeting), 0);
    play(0.5);
    EXPECT_EQ(stale(*meeting), 0);
    meetingPaints.reset();
    play(1.0); // nothing moves until the next tick
    EXPECT_EQ(meetingPaints.paints, 0);

    auto permission = std::make_unique<PermissionHero>(false);
    show(permission);
    play(0.35); // the nudge half-way out
    EXPECT_EQ(stale(*permission), 0);
    permission->setAllowed(true);
    play(0.2);
    EXPECT_EQ(stale(*permission), 0);
    play(1.0);
    EXPECT_EQ(stale(*permission), 0);
    // Allowed, the nudge swings on but nothing it moves shows: nothing is repainted.
    PaintCount permissionPaints(permission.get());
    play(2.0);
    EXPECT_EQ(permissionPaints.paints, 0);
    EXPECT_FALSE(permission->animationRunning());

    auto keys = std::make_unique<KeycapsHero>(QStringList{"Ctrl", "Alt", "Tab"}, "caption", false);
    show(keys);
    play(KeycapsHero::kTick + 0.05); // the first key half-way down
    EXPECT_EQ(stale(*keys), 0);
    play(3 * KeycapsHero::kTick);
    EXPECT_EQ(stale(*keys), 0);
    keys->setDone(true);
    play(0.2);
    EXPECT_EQ(stale(*keys), 0);
    play(1.0);
    EXPECT_EQ(stale(*keys), 0);
    PaintCount keyPaints(keys.get());
    play(2.0);
    EXPECT_EQ(keyPaints.paints, 0);
}

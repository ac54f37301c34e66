#include "ui/panel/PanelRig.h"
#include "ui/panel/MenuItems.h"
#include "controls/CollapsibleSection.h"
#include "controls/Keycap.h"
#include "model/ShortcutStore.h"
#include "scenes/SceneStore.h"
#include "ui/panel/ScenesSection.h"

#include <QMenu>
#include <QTextDocument>

using namespace vx;
using namespace vx::test;

namespace {

class ScenesSectionTest : public PanelRigTest {
protected:
    ScenesSection* section() { return panel->content()->findChild<ScenesSection*>(); }
    QList<SceneRow*> rows() { return section()->rows(); }
    QStringList rowNames() {
        QStringList names;
        for (SceneRow* r : rows())
            names << QString::number(r->index() + 1) + ":" + r->scene().name;
        return names;
    }
    QStringList menuOf(int row) {
        std::unique_ptr<QMenu> menu(rows()[row]->buildMenu());
        return menuItems(*menu);
    }
    // Chooses an item of the row's menu as the presenter would.
    void choose(int row, const QString& title) {
        std::unique_ptr<QMenu> menu(rows()[row]->buildMenu());
        QAction* a = menuItem(*menu, title);
        ASSERT_TRUE(a) << title.toStdString();
        a->trigger();
        pump();
    }
    void save(const QStringList& names) {
        for (const QString& n : names)
            model().saveScene(n);
        pump();
    }
    StageScene stored(int i) { return model().scenes().scenes()[i]; }
};

TEST_F(ScenesSectionTest, AbsentUntilASceneIsSavedThenOneRowEach) {
    open();
    ASSERT_TRUE(section());
    EXPECT_FALSE(section()->isVisible());

    save({"Intro"});
    ASSERT_TRUE(section()->isVisible());
    EXPECT_EQ(section()->section()->summary(), "1");
    EXPECT_EQ(rowNames(), QStringList({"1:Intro"}));
    // One scene moves nowhere.
    EXPECT_EQ(menuOf(0), QStringList({"Transition", "-", "Add Presenter Notes…",
                                      "Update to the Stage as It Is Now", "-", "Delete “Intro”"}));
    // It stands after the Sources section.
    EXPECT_GT(section()->geometry().top(), sources().geometry().bottom());

    // Deleting the last scene takes the whole section away again.
    choose(0, "Delete “Intro”");
    EXPECT_TRUE(model().scenes().scenes().isEmpty());
    EXPECT_FALSE(section()->isVisible());
}

TEST_F(ScenesSectionTest, MovesFollowThePositionAndKeysStayWithIt) {
    save({"A", "B", "C", "D"});
    open();
    ASSERT_EQ(rows().size(), 4);
    EXPECT_EQ(section()->section()->summary(), "4");
    const struct {
        int row;
        bool up, down;
    } cases[] = {{0, false, true}, {1, true, true}, {2, true, true}, {3, true, false}};
    for (const auto& c : cases) {
        const QStringList menu = menuOf(c.row);
        EXPECT_EQ(menu.contains("Move Up"), c.up) << c.row;
        EXPECT_EQ(menu.contains("Move Down"), c.down) << c.row;
    }
    const QString firstKeys = rows()[0]->keys();
    EXPECT_FALSE(firstKeys.isEmpty());

    choose(0, "Move Down");
    EXPECT_EQ(rowNames(), QStringList({"1:B", "2:A", "3:C", "4:D"}));
    choose(3, "Move Up");
    EXPECT_EQ(rowNames(), QStringList({"1:B", "2:A", "3:D", "4:C"}));

    // Deleting renumbers the rows below; the shortcut shown belongs to the position.
    choose(0, "Delete “B”");
    EXPECT_EQ(rowNames(), QStringList({"1:A", "2:D", "3:C"}));
    EXPECT_EQ(rows()[0]->keys(), firstKeys);
    EXPECT_EQ(section()->section()->summary(), "3");
}

TEST_F(ScenesSectionTest, RowTextsKeysNotesAndTransition) {
    save({"Intro", "<i>Q&A</i>", QString(300, 'n')});
    open();
    SceneRow* intro = rows()[0];
    EXPECT_EQ(axName(intro->switchButton()), "Switch to scene 1, Intro");
    EXPECT_EQ(axHelp(intro->switchButton()), "Idle stage");
    EXPECT_EQ(intro->switchButton()->toolTip(), "Switch to Intro");
    EXPECT_EQ(axName(intro->menuButton()), "Intro options, transition Fade");
    // Names are plain text: "&" is a letter, never a menu mnemonic, and markup shows as typed.
    EXPECT_EQ(menuOf(1).last(), "Delete “<i>Q&&A</i>”");
    // A long name is cut as the tray menu cuts its items: the menu stays narrower than the screen.
    EXPECT_EQ(menuOf(2).last(), "Delete “" + QString(49, 'n') + "...");
    QTextDocument tip;
    tip.setHtml(rows()[1]->switchButton()->toolTip());
    EXPECT_EQ(tip.toPlainText(), "Switch to <i>Q&A</i>");

    // The key cap shows the binding of the row's position, and only when there is one.
    model().shortcuts().setCombo(KeyCombo{19, KeyCombo::control | KeyCombo::option}, StageAction::scene2);
    model().shortcuts().setCombo(std::nullopt, StageAction::scene1);
    pump();
    EXPECT_FALSE(rows()[0]->switchButton()->keycap()->isVisible());
    EXPECT_TRUE(rows()[1]->switchButton()->keycap()->isVisible());
    EXPECT_EQ(rows()[1]->switchButton()->keycap()->text(), "Ctrl+Alt+2");
    EXPECT_EQ(axName(rows()[1]->switchButton()->keycap()), "Control Alt 2");

    // Notes: present and not empty show the mark and the menu offers them.
    model().saveSceneNotes(stored(0).id, "Say hello");
    pump();
    EXPECT_TRUE(rows()[0]->hasNotes());
    EXPECT_FALSE(rows()[0]->switchButton()->notesRect().isEmpty());
    EXPECT_EQ(menuOf(0)[2], "Presenter Notes…");
    StageScene blank = stored(0);
    blank.notes = QString();
    // A transition text that names none shows and picks fade.
    blank.transition = "warp";
    model().scenes().update(blank);
    pump();
    EXPECT_FALSE(rows()[0]->hasNotes());
    EXPECT_TRUE(rows()[0]->switchButton()->notesRect().isEmpty());
    EXPECT_EQ(menuOf(0)[2], "Add Presenter Notes…");
    EXPECT_EQ(axName(rows()[0]->menuButton()), "Intro options, transition Fade");
    std::unique_ptr<QMenu> menu(rows()[0]->buildMenu());
    QMenu* transitions = menu->actions()[0]->menu();
    ASSERT_TRUE(transitions);
    QStringList checked, all;
    for (QAction* a : transitions->actions()) {
        all << a->text();
        if (a->isChecked()) checked << a->text();
    }
    EXPECT_EQ(all, QStringList({"Cut", "Fade", "Slide", "Zoom", "Flip", "Cube", "Iris", "Blur"}));
    EXPECT_EQ(checked, QStringList({"Fade"}));
}

TEST_F(ScenesSectionTest, RowActionsReachTheModel) {
    const auto doc = rig->window(rig->editor, "Deck");
    rig->reload();
    await(model().show(rig->source(doc)));
    model().settings().setSpotlightOn(true);
    save({"Demo"});
    model().settings().setSpotlightOn(false);
    await(model().takeEverythingOffStage());
    open();

    // A click switches to the scene: its look at once, its window on stage.
    rows()[0]->switchButton()->click();
    EXPECT_TRUE(model().settings().spotlightOn());
    EXPECT_TRUE(settle([&] { return model().current() && model().current()->title == "Deck"; }));

    choose(0, "Cube");
    EXPECT_EQ(stored(0).transition, "cube");
    EXPECT_EQ(axName(rows()[0]->menuButton()), "Demo options, transition Cube");

    model().settings().setZoomOn(true);
    choose(0, "Update to the Stage as It Is Now");
    EXPECT_TRUE(stored(0).zoomOn);
    EXPECT_EQ(stored(0).transition, "cube");

    choose(0, "Add Presenter Notes…");
    NotesWindow& notes = model().meetingControl().notes();
    ASSERT_TRUE(notes.panel());
    EXPECT_TRUE(notes.panel()->isVisible());
    EXPECT_EQ(notes.state().sceneID(), stored(0).id);
}

TEST_F(ScenesSectionTest, RowsAsAPresenterSeesThem) {
    save({"Intro", "A scene with a rather long name that cannot fit"});
    model().saveSceneNotes(stored(0).id, "Welcome everyone");
    pump();
    open(true);
    panel->resize(400, 1000);
    pump();
    SceneRow* row = rows()[0];
    const QRect r(row->mapTo(panel.get(), QPoint(0, 0)), row->size());
    EXPECT_EQ(r.left(), 16);
    // 8 above and below the tallest item; 8 between rows.
    EXPECT_EQ(row->switchButton()->geometry().top(), 8);
    EXPECT_EQ(rows()[1]->geometry().top(), row->geometry().bottom() + 1 + 8);
    // The badge sits 10 in from the trailing edge.
    EXPECT_EQ(row->menuButton()->geometry().right(), row->width() - 1 - 10);
    EXPECT_LT(row->switchButton()->keycap()->geometry().right(), row->menuButton()->geometry().left());
    // The notes mark and the texts keep clear of the key cap also where the panel is drawn
    // without being shown (the render modes).
    panel->hide();
    EXPECT_LT(row->switchButton()->notesRect().right(), row->switchButton()->keycap()->geometry().left());
    panel->show();
    pump();

    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        theme->setAppearance(appearance);
        const QImage img = grabPanel(appearance == Appearance::dark ? "scenes-section-dark.png"
                                                                    : "scenes-section-light.png");
        const qreal dpr = panel->devicePixelRatioF();
        const QColor window = Palette::windowBackground().resolve(appearance);
        // The card's fill between the number badge and the card's edge.
        EXPECT_TRUE(near(img.pixelColor(QPoint(r.left() + 5, r.center().y()) * dpr),
                         over(Palette::cardFill().resolve(appearance), window), 6));
        // The number badge in the brand colours.
        const QPoint badge =
            row->switchButton()->mapTo(panel.get(), QPoint(3, row->switchButton()->height() / 2));
        const QColor b = img.pixelColor(badge * dpr);
        EXPECT_GT(b.red(), 200) << b.name().toStdString();
        EXPECT_LT(b.blue(), 120) << b.name().toStdString();
        // The name is drawn in ink somewhere on its line, which the long name does not overrun.
        const QPoint nameLine =
            row->switchButton()->mapTo(panel.get(), QPoint(32, row->switchButton()->height() / 2 - 6));
        bool inked = false;
        for (int x = 0; x < 30 && !inked; ++x) {
            const QColor c = img.pixelColor((nameLine + QPoint(x, 0)) * dpr);
            inked = std::abs(qGray(c.rgb()) - qGray(window.rgb())) > 60;
        }
        EXPECT_TRUE(inked);
    }
}

} // namespace

#include "ui/panel/PanelRig.h"
#include "model/ShortcutStore.h"
#include "ui/panel/StageCommands.h"

#include <QMenu>
#include <QMenuBar>

using namespace vx;
using namespace vx::test;

namespace {

class StageCommandsTest : public PanelRigTest {
protected:
    StageCommands::Hooks hooks;
    std::unique_ptr<StageCommands> commands() { return std::make_unique<StageCommands>(model(), hooks); }
    // Titles as shown ("-" for a separator, "[x]" before a checked item, "(off)" after a disabled
    // one), with the key hint after a tab.
    QStringList titles(void (StageCommands::*fill)(QMenu&) const) {
        QMenu menu;
        (commands().get()->*fill)(menu);
        QStringList out;
        for (QAction* a : menu.actions()) {
            if (a->isSeparator()) {
                out << "-";
                continue;
            }
            out << (a->isChecked() ? "[x] " : "") + a->text() + (a->isEnabled() ? "" : " (off)");
        }
        return out;
    }
    void choose(void (StageCommands::*fill)(QMenu&) const, const QString& title) {
        QMenu menu;
        auto c = commands();
        (c.get()->*fill)(menu);
        for (QAction* a : menu.actions())
            if (a->text().section('\t', 0, 0) == title) return a->trigger();
        ADD_FAILURE() << "no item " << title.toStdString();
    }
    void unbindAll() { model().shortcuts().setBindings({}); }
};

TEST_F(StageCommandsTest, StageMenuFollowsWhatIsOnStage) {
    unbindAll();
    const auto doc = rig->window(rig->editor, "Slides");
    rig->reload();
    // Nothing on stage, no scenes: freeze and off stage are disabled and nothing follows them.
    EXPECT_EQ(
        titles(&StageCommands::fillStage),
        QStringList({"Share This Screen", "Follow the Window I Switch To", "Next Source", "Previous Source",
                     "-", "Freeze Picture (off)", "Take Everything Off Stage (off)"}));
    await(model().show(rig->source(doc)));
    model().setFrozen(true);
    EXPECT_EQ(titles(&StageCommands::fillStage).mid(5),
              QStringList({"Unfreeze Picture", "Take Everything Off Stage"}));

    // Following turns over whatever the check mark says.
    model().setFollowing(true);
    EXPECT_EQ(titles(&StageCommands::fillStage)[1], "[x] Follow the Window I Switch To");
    choose(&StageCommands::fillStage, "Follow the Window I Switch To");
    EXPECT_FALSE(model().following());

    choose(&StageCommands::fillStage, "Take Everything Off Stage");
    EXPECT_TRUE(settle([&] { return !model().current(); }));
}

TEST_F(StageCommandsTest, GlobalShortcutsShowAsHints) {
    unbindAll();
    ShortcutStore& keys = model().shortcuts();
    keys.setCombo(KeyCombo{0, KeyCombo::command | KeyCombo::shift}, StageAction::shareScreen); // A
    keys.setCombo(KeyCombo{96, KeyCombo::control | KeyCombo::option}, StageAction::next);      // F5
    const QStringList shown = titles(&StageCommands::fillStage);
    EXPECT_EQ(shown[0], "Share This Screen\tShift+Super+A");
    EXPECT_EQ(shown[2], "Next Source");     // a function key gives no key equivalent
    EXPECT_EQ(shown[3], "Previous Source"); // unbound
}

// Long names are cut as the tray menu cuts its items (more than 60 characters: the first 57 and
// "..."), so the menu stays narrow and its key hints on screen; a hint is never cut.
TEST_F(StageCommandsTest, LongNamesAreCutSoTheKeyHintsStayInSight) {
    unbindAll();
    model().addProfile(QString(300, 'p'), false);
    model().shortcuts().setCombo(KeyCombo{0, KeyCombo::command | KeyCombo::shift}, StageAction::scene2); // A
    const QString sixty = QStringLiteral("Scene: ") + QString(53, 'a');
    const QString ampersands = QStringLiteral("Q&A ").repeated(75);
    // The halves of the emoji fall on the 57th and 58th places: it is left out whole.
    const QString halves = QString(49, 'b') + QStringLiteral("😀") + QString(10, 'c');
    const struct {
        QString name, shown;
    } cases[] = {
        {QString(53, 'a'), sixty},
        {QString(54, 'a'), QStringLiteral("Scene: ") + QString(50, 'a') + "...\tShift+Super+A"},
        {ampersands, QStringLiteral("Scene: ") + QStringLiteral("Q&&A ").repeated(12) + "Q&&..."},
        {halves, QStringLiteral("Scene: ") + QString(49, 'b') + "..."},
    };
    for (const auto& c : cases)
        model().saveScene(c.name);
    QMenu menu;
    auto c = commands();
    c->fillStage(menu);
    QStringList scenes, profiles;
    for (QAction* a : menu.actions()) {
        if (a->text().startsWith("Scene: ")) scenes << a->text();
        if (a->menu()) {
            profiles << a->text();
            for (QAction* entry : a->menu()->actions())
                profiles << entry->text();
        }
    }
    QStringList shown;
    for (const auto& row : cases)
        shown << row.shown;
    EXPECT_EQ(scenes, shown);
    EXPECT_EQ(profiles,
              QStringList({"Profile: " + QString(48, 'p') + "...", "Default", QString(57, 'p') + "..."}));
}

TEST_F(StageCommandsTest, EffectsAndWindowTitlesFollowTheSettings) {
    unbindAll();
    StageSettings& s = model().settings();
    s.setSoloOn(false);
    s.setSpotlightOn(true);
    s.setHaloOn(false);
    s.setTextOn(false);
    s.setLiveCaptionsOn(false);
    s.setKeysOn(false);
    s.setQuietOn(false);
    s.setCameraOn(false);
    EXPECT_EQ(titles(&StageCommands::fillEffects),
              QStringList({"Camera", "Just Me", "Camera to the Next Corner", "Next Camera Shape", "-",
                           "[x] Spotlight", "Click Highlight", "Text on Stage", "Live Captions", "Show Keys",
                           "Quiet Mode", "-", "Clear Effects"}));
    choose(&StageCommands::fillEffects, "Click Highlight");
    EXPECT_TRUE(s.haloOn());
    // Just me needs the camera.
    s.setCameraOn(true);
    s.setSoloOn(true);
    EXPECT_EQ(titles(&StageCommands::fillEffects)[1], "Back to the Picture");

    s.setStageHidden(true);
    EXPECT_EQ(titles(&StageCommands::fillWindow),
              QStringList({"Show My View of the Stage", "Put Stage Window First in Share List"}));
    choose(&StageCommands::fillWindow, "Show My View of the Stage");
    EXPECT_FALSE(s.stageHidden());
    EXPECT_EQ(titles(&StageCommands::fillWindow)[0], "Cover My View of the Stage");
}

TEST_F(StageCommandsTest, HelpApplicationAndTheMenuBar) {
    int welcomes = 0;
    QString opened;
    hooks.showWelcome = [&] { ++welcomes; };
    hooks.openAddress = [&](const QString& address) { opened = address; };
    EXPECT_EQ(titles(&StageCommands::fillHelp), QStringList({"Show the Welcome Guide", "Velantrix Support"}));
    choose(&StageCommands::fillHelp, "Show the Welcome Guide");
    choose(&StageCommands::fillHelp, "Velantrix Support");
    EXPECT_EQ(welcomes, 1);
    EXPECT_EQ(opened, StageCommands::kSupportAddress);
    // An address that is no URL leaves the item out.
    hooks.supportAddress = "not an address";
    EXPECT_EQ(titles(&StageCommands::fillHelp), QStringList({"Show the Welcome Guide"}));
    // An item without its part of the program is disabled.
    EXPECT_EQ(titles(&StageCommands::fillApplication),
              QStringList({"About Velantrix (off)", "Check for Updates… (off)", "-", "Settings… (off)", "-",
                           "Quit Velantrix (off)"}));

    auto c = commands();
    std::unique_ptr<QMenuBar> bar(c->makeMenuBar(nullptr));
    QStringList menus;
    for (QAction* a : bar->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"Velantrix", "Stage", "Effects", "Window", "Help"}));
}

} // namespace

#include "controls/PanelTestSupport.h"
#include "core/AppModelFixture.h"
#include "model/ShortcutStore.h"
#include "model/StageSettingsEnums.h"
#include "ui/settings/LookTab.h"
#include "ui/settings/PrivacyTab.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/ShortcutRow.h"
#include "ui/settings/ShortcutsTab.h"
#include "controls/InkText.h"
#include "controls/PillButton.h"
#include "scenes/ProfileStore.h"
#include "scenes/SceneStore.h"
#include "platform/KeyPositions.h"
#include <QAbstractButton>
#include <QKeyEvent>

#include <QScrollArea>
#include <QScrollBar>
#include <QLayout>
#include <QTabWidget>
#include <QTest>

namespace vx::test {

class SettingsViewTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        rig = std::make_unique<ModelRig>();
    }
    void TearDown() override {
        view.reset();
        rig.reset();
        PanelTest::TearDown();
    }
    SettingsView& openView() {
        view = std::make_unique<SettingsView>(*rig->model, defaults);
        view->show();
        pump();
        return *view;
    }
    std::unique_ptr<ModelRig> rig;
    std::unique_ptr<SettingsView> view;
};

TEST_F(SettingsViewTest, OpensOnTheStoredTabAndStoresTheChoice) {
    // Nothing stored, or a tag that names no tab: the Look tab.
    for (const QVariant& stored : {QVariant(), QVariant(QStringLiteral("colours"))}) {
        if (stored.isValid()) defaults->set(SettingsView::kTabKey, stored);
        EXPECT_EQ(openView().currentTag(), "look") << stored.toString().toStdString();
    }
    EXPECT_EQ(view->tabs()->tabText(0), "Look");
    EXPECT_EQ(view->tabs()->tabText(1), "Privacy");
    EXPECT_EQ(view->tabs()->tabText(2), "Shortcuts");

    view->tabs()->setCurrentIndex(2);
    EXPECT_EQ(defaults->stringValue(SettingsView::kTabKey), "shortcuts");
    view.reset();
    EXPECT_EQ(openView().currentTag(), "shortcuts");

    // A privacy link stores its tab and opens the window there, whatever was stored.
    view->hide();
    view->open(QStringLiteral("privacy"));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->currentTag(), "privacy");
    EXPECT_EQ(defaults->stringValue(SettingsView::kTabKey), "privacy");
}

TEST_F(SettingsViewTest, KeepsItsTitleAndSize) {
    openView();
    EXPECT_EQ(view->windowTitle(), SettingsView::kTitle);
    view->setWindowTitle(QStringLiteral("Something else"));
    EXPECT_EQ(view->windowTitle(), SettingsView::kTitle);
    view->resize(800, 300);
    EXPECT_EQ(view->size(), QSize(SettingsView::kWidth, SettingsView::kHeight));
    for (int i = 0; i < 3; ++i) {
        view->tabs()->setCurrentIndex(i);
        pump();
        EXPECT_EQ(view->size(), QSize(SettingsView::kWidth, SettingsView::kHeight));
    }
}

TEST_F(SettingsViewTest, TabsScrollWithTheirMarginsAndUnbuiltOnesSaySo) {
    openView();
    for (int i = 0; i < 3; ++i) {
        auto* page = view->tabs()->widget(i);
        EXPECT_EQ(page->findChild<LookTab*>() != nullptr, i == 0) << i;
        EXPECT_EQ(page->findChild<PrivacyTab*>() != nullptr, i == 1) << i;
        EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("notBuilt")), nullptr) << i;
        auto* scroll = qobject_cast<QScrollArea*>(page);
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(scroll->widget()->layout()->contentsMargins(),
                  QMargins(SettingsView::kPadding, SettingsView::kPadding, SettingsView::kPadding,
                           SettingsView::kPadding));
    }
}

TEST_F(SettingsViewTest, GrabsInBothAppearances) {
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        rig->model->services().theme->setAppearance(appearance);
        openView();
        for (int i = 0; i < 3; ++i) {
            view->tabs()->setCurrentIndex(i);
            pump();
            const QImage img = view->grab().toImage();
            img.save(QDir(outputFolder())
                         .filePath(QStringLiteral("settings-%1-%2.png")
                                       .arg(SettingsView::tags().at(i),
                                            appearance == Appearance::dark ? "dark" : "light")));
            // The window background shows below the notice and beside the tabs.
            const QRgb background = Palette::windowBackground().resolve(appearance).rgb();
            EXPECT_EQ(img.pixelColor(5, img.height() - 5).rgb(), background) << i;
            EXPECT_EQ(img.pixelColor(img.width() - 30, 8).rgb(), background) << i;
        }
    }
}

// The shortcuts tab of an open settings window.
class ShortcutsTest : public SettingsViewTest {
protected:
    // Opens the window on the shortcuts tab the first time.
    ShortcutsTab& tab() {
        if (!view) {
            defaults->set(SettingsView::kTabKey, QStringLiteral("shortcuts"));
            openView();
        }
        return *view->findChild<ShortcutsTab*>();
    }
    ShortcutRow* row(StageAction a) {
        for (auto* r : tab().rows())
            if (r->action() == a) return r;
        return nullptr;
    }
    // What each row of a numbered group says its number stands for; "-" for nothing.
    QStringList details(std::span<const StageAction> group) {
        QStringList out;
        for (StageAction a : group)
            out << row(a)->detail().value_or("-");
        return out;
    }
    ShortcutStore& store() { return rig->model->shortcuts(); }
    std::optional<KeyCombo> bound(StageAction a) {
        const auto it = store().bindings().constFind(rawValue(a));
        return it == store().bindings().constEnd() ? std::nullopt : std::optional<KeyCombo>(*it);
    }
    // A key-down as the X server delivers it to the focused window.
    static void press(QWidget* target, int keyCode, Qt::KeyboardModifiers mods, int qtKey = Qt::Key_unknown) {
        QKeyEvent e(QEvent::KeyPress, qtKey, mods, quint32(*KeyPositions::xKeycode(keyCode)), 0, 0);
        QCoreApplication::sendEvent(target, &e);
    }
};

TEST_F(ShortcutsTest, RecordsAcceptedCombinationsAndUsesUpTheRest) {
    constexpr int K = 40, nine = 25, F5 = 96, del = 51, esc = 53;
    const auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        std::optional<KeyCombo> stored; // nullopt: still recording, nothing stored
    } cases[] = {
        {K, ctrlAlt, KeyCombo{K, KeyCombo::control | KeyCombo::option}},
        {nine, Qt::MetaModifier | Qt::ShiftModifier, KeyCombo{nine, KeyCombo::command | KeyCombo::shift}},
        {F5, Qt::NoModifier, KeyCombo{F5, 0}},
        {F5, Qt::ShiftModifier, KeyCombo{F5, KeyCombo::shift}},
        {del, Qt::AltModifier, KeyCombo{del, KeyCombo::option}},
        {K, Qt::NoModifier, std::nullopt},
        {K, Qt::ShiftModifier, std::nullopt},
    };
    ShortcutRow* zoom = row(StageAction::zoom);
    ASSERT_TRUE(zoom);
    for (const Case& c : cases) {
        zoom->keyCap()->click();
        ASSERT_TRUE(store().suspended()) << "every hot key is off while recording";
        EXPECT_EQ(zoom->keyCap()->text(), "Press keys");
        // The modifiers' own key-downs come first and only start the combination.
        press(view.get(), 59, Qt::ControlModifier, Qt::Key_Control);
        press(view.get(), 58, ctrlAlt, Qt::Key_Alt);
        ASSERT_TRUE(zoom->recording());
        press(view.get(), c.key, c.mods);
        EXPECT_EQ(zoom->recording(), !c.stored) << c.key;
        if (c.stored) {
            EXPECT_EQ(bound(StageAction::zoom), c.stored) << c.key;
            EXPECT_FALSE(store().suspended());
        } else {
            zoom->keyCap()->click(); // a second click cancels
            EXPECT_FALSE(store().suspended());
        }
    }
    // Escape, with or without a modifier, cancels; Delete alone clears.
    const auto before = bound(StageAction::zoom);
    for (auto mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::MetaModifier)}) {
        zoom->keyCap()->click();
        press(view.get(), esc, mods);
        EXPECT_FALSE(zoom->recording());
        EXPECT_EQ(bound(StageAction::zoom), before);
    }
    zoom->keyCap()->click();
    press(view.get(), del, Qt::NoModifier);
    EXPECT_FALSE(bound(StageAction::zoom));
    EXPECT_EQ(zoom->keyCap()->text(), "None");
    EXPECT_FALSE(store().suspended());
}

TEST_F(ShortcutsTest, ACombinationMovesFromAnotherActionAndOneRowRecordsAtATime) {
    const KeyCombo v{9, KeyCombo::control | KeyCombo::option};
    store().setCombo(v, StageAction::camera);
    ShortcutRow* camera = row(StageAction::camera);
    ShortcutRow* solo = row(StageAction::solo);
    camera->keyCap()->click();
    solo->keyCap()->click();
    EXPECT_FALSE(camera->recording()) << "starting a second row ends the first";
    EXPECT_TRUE(store().suspended());
    press(view.get(), v.keyCode, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(bound(StageAction::solo), v);
    EXPECT_EQ(solo->keyCap()->text(), "Ctrl+Alt+V");
    EXPECT_FALSE(bound(StageAction::camera));
    EXPECT_EQ(camera->keyCap()->text(), "None");
    EXPECT_FALSE(store().suspended());

    // Leaving the tab or closing the window ends a recording and the hot keys come back.
    solo->keyCap()->click();
    view->tabs()->setCurrentIndex(0);
    pump();
    EXPECT_FALSE(solo->recording());
    EXPECT_FALSE(store().suspended());
    view->tabs()->setCurrentIndex(2);
    solo->keyCap()->click();
    view->close();
    EXPECT_FALSE(store().suspended());
}

TEST_F(ShortcutsTest, TheHintNamesTheKeysOfThisKeyboard) {
    const QList<InkText*> texts = tab().findChildren<InkText*>();
    const auto hint = std::find_if(texts.begin(), texts.end(),
                                   [](InkText* t) { return t->text().startsWith("Click a shortcut"); });
    ASSERT_NE(hint, texts.end());
    EXPECT_EQ((*hint)->text(), "Click a shortcut, then press the keys you want. Include Ctrl, Alt or Super. Esc "
                               "cancels, Backspace removes it.");
    EXPECT_EQ((*hint)->accessibleName(), "Click a shortcut, then press the keys you want. Include Control, Alt "
                                         "or Super. Escape cancels, Backspace removes it.");
}

TEST_F(ShortcutsTest, SlotRowsNameTheirPinsAndTheButtonsRestore) {
    PinSlots pins;
    pins[1] = PinnedSource{.displayID = {}, .windowID = 7, .app = "Editor", .title = "Draft", .appId = {}};
    rig->model->setPins(pins);
    tab();
    EXPECT_EQ(row(StageAction::slot2)->keyCap()->accessibleName(), "Shortcut for Pinned source 2, Draft");
    EXPECT_EQ(row(StageAction::slot1)->keyCap()->accessibleName(), "Shortcut for Pinned source 1");

    store().setCombo(std::nullopt, StageAction::stop);
    tab().findChild<PillButton*>()->click();
    EXPECT_EQ(store().bindings(), ShortcutStore::defaultBindings());
    tab().findChildren<PillButton*>().at(1)->click();
    pump();
    EXPECT_FALSE(rig->model->pins()[1]);
    EXPECT_EQ(row(StageAction::slot2)->keyCap()->accessibleName(), "Shortcut for Pinned source 2");
}

TEST_F(ShortcutsTest, SceneAndProfileRowsSayWhatTheirNumbersStandForAndFollowChanges) {
    tab();
    EXPECT_EQ(details(StageActions::sceneActions()), QStringList({"-", "-", "-", "-"}));
    EXPECT_EQ(details(StageActions::profileActions()), QStringList({"Default", "-", "-", "-"}));

    // A recording in progress goes on while the details change.
    ShortcutRow* scene1 = row(StageAction::scene1);
    scene1->keyCap()->click();
    rig->model->saveScene("Intro");
    rig->model->saveScene("Demo");
    rig->model->addProfile("Rehearsal", true);
    pump();
    EXPECT_TRUE(scene1->recording());
    scene1->keyCap()->click();
    EXPECT_EQ(details(StageActions::sceneActions()), QStringList({"Intro", "Demo", "-", "-"}));
    EXPECT_EQ(details(StageActions::profileActions()), QStringList({"Default", "Rehearsal", "-", "-"}));
    EXPECT_EQ(scene1->keyCap()->accessibleName(), "Shortcut for Scene 1, Intro");
    EXPECT_EQ(row(StageAction::scene3)->keyCap()->accessibleName(), "Shortcut for Scene 3");

    // Renames, removals and reorders show at once.
    const ProfileStore& profiles = rig->model->profiles();
    rig->model->profiles().rename(profiles.profiles()[1].id, "Dry run");
    rig->model->scenes().move(rig->model->scenes().scenes()[0], +1);
    pump();
    EXPECT_EQ(details(StageActions::sceneActions()), QStringList({"Demo", "Intro", "-", "-"}));
    EXPECT_EQ(details(StageActions::profileActions()), QStringList({"Default", "Dry run", "-", "-"}));
    rig->model->scenes().setAll({});
    pump();
    EXPECT_EQ(details(StageActions::sceneActions()), QStringList({"-", "-", "-", "-"}));
}

TEST_F(ShortcutsTest, ASceneThatCannotBeReadLeavesItsNumberToNoOtherScene) {
    auto stored = rig->sim.defaults->standard();
    QJsonArray scenes;
    for (const QString name : {"One", "", "Three"})
        scenes.append(name.isEmpty() ? QJsonValue(QJsonObject{{"name", "no id"}})
                                     : StageScene::capture(name, rig->model->settings(), std::nullopt).toJson());
    stored->set(SceneStore::key(), QJsonDocument(scenes).toJson(QJsonDocument::Compact));
    rig->model = std::make_unique<AppModel>(rig->sim.platform(), Services::make(rig->sim.platform()),
                                            QStringList{"velantrix"}, stored);
    EXPECT_EQ(details(StageActions::sceneActions()), QStringList({"One", "-", "Three", "-"}));
}

TEST_F(ShortcutsTest, TheKeyCapSpeaksForTheRowWithTheKeysReadOut) {
    constexpr int tabKey = 48;
    store().setCombo(KeyCombo{tabKey, KeyCombo::control | KeyCombo::option}, StageAction::zoom);
    store().setCombo(std::nullopt, StageAction::spotlight);
    ShortcutRow* zoom = row(StageAction::zoom);
    EXPECT_EQ(zoom->keyCap()->text(), "Ctrl+Alt+Tab");
    EXPECT_EQ(axValue(zoom->keyCap()), "Control Alt Tab");
    EXPECT_EQ(axValue(row(StageAction::spotlight)->keyCap()), "None");
    EXPECT_EQ(axHelp(zoom->keyCap()), "Press to record a new shortcut");
    zoom->keyCap()->click();
    EXPECT_EQ(axValue(zoom->keyCap()), "Waiting for keys");
    zoom->keyCap()->click();
    EXPECT_EQ(axValue(zoom->keyCap()), "Control Alt Tab");

    // The title and the detail are not read a second time.
    PinSlots pins;
    pins[0] = PinnedSource{.displayID = 1, .windowID = {}, .app = "", .title = "Screen 1", .appId = {}};
    rig->model->setPins(pins);
    for (ShortcutRow* r : {zoom, row(StageAction::slot1)}) {
        const QList<InkText*> texts = r->findChildren<InkText*>();
        ASSERT_FALSE(texts.isEmpty());
        for (InkText* text : texts)
            EXPECT_TRUE(ax(text)->state().invisible) << text->text().toStdString();
        EXPECT_FALSE(ax(r->keyCap())->state().invisible);
    }
}

} // namespace vx::test

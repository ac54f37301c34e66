#include "core/AppModel.h"
#include "ui/panel/ControlPanelView.h"
#include "controls/PanelLook.h"
#include "ui/panel/SourcesSection.h"
#include "ui/panel/CountdownButton.h"
#include "privacy/PrivacyList.h"
#include "ui/panel/PrivacySection.h"
#include "ui/panel/ProfileBar.h"
#include "ui/panel/SaveSceneButton.h"
#include "ui/panel/ScenesSection.h"
#include "ui/panel/StageCommands.h"
#include "scenes/ProfileStore.h"
#include "ui/panel/TransportRow.h"
#include "scenes/SceneStore.h"
#include "controls/PillButton.h"
#include "controls/BrandField.h"
#include "controls/Keycap.h"
#include "platform/desktop/LinuxPlatform.h"
#include "stage/StageWindowController.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QMenu>
#include <algorithm>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {

SourceRow* rowTitled(ControlPanelView& panel, const QString& title) {
    if (!panel.content()) return nullptr;
    for (SourceRow* r : panel.content()->sources()->rows())
        if (r->source().title == title) return r;
    return nullptr;
}

QString outputFile(const QString& name) {
    const QByteArray bin = qgetenv("VX_BINARY_DIR");
    QDir dir(bin.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(bin));
    dir.mkpath("test-output/panel");
    return dir.filePath("test-output/panel/" + name);
}

// The panel as the controls window shows it, beside the stage window; false when it never shows.
bool showBesideTheStage(ControlPanelView& panel, int height = 900) {
    panel.resize(ControlPanelView::kWidth, height);
    panel.move(1150, 40);
    panel.show();
    return QTest::qWaitForWindowExposed(&panel);
}

} // namespace

TEST(PanelOnTheDesktop, ClickingAWindowRowPutsThatWindowOnStage) {
    // Right of the stage window and the panel, so neither covers the other.
    Xterm alpha("Panel Alpha", {.geometry = "32x14+1610+40", .colour = "red"});
    Xterm beta("Panel Beta", {.geometry = "32x14+1610+420", .colour = "blue"});

    DesktopModel rig(/*uncoverStage=*/true);
    AppModel& model = rig.model;
    ASSERT_TRUE(model.stage());
    model.stage()->window->move(0, 0);
    ASSERT_TRUE(waitUntil([&] {
        await(model.reloadSources());
        const auto titles = [&] {
            QStringList t;
            for (const auto& s : model.sources())
                t << s.title;
            return t;
        }();
        return titles.contains("Panel Alpha") && titles.contains("Panel Beta");
    })) << "the xterms never appeared in the source list";

    // The panel as the controls window shows it.
    ControlPanelView panel(model, {}, true);
    panel.setWindowTitle("Velantrix Controls");
    ASSERT_TRUE(showBesideTheStage(panel));
    ASSERT_TRUE(panel.content()) << "the panel shows the access prompt on a desktop that allows capture";

    SourceRow* alphaRow = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (alphaRow = rowTitled(panel, "Panel Alpha")) != nullptr; }));
    EXPECT_TRUE(alphaRow->badge().isEmpty());
    EXPECT_EQ(alphaRow->mainButton()->accessibleName().left(13), "Panel Alpha, ");

    QTest::mouseClick(alphaRow->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return model.current() && model.current()->title == "Panel Alpha"; }))
        << "the click never put the window on stage";
    ASSERT_TRUE(waitUntil([&] {
        SourceRow* r = rowTitled(panel, "Panel Alpha");
        return r && r->badge() == "ON STAGE";
    }));
    alphaRow = rowTitled(panel, "Panel Alpha");
    EXPECT_TRUE(rowTitled(panel, "Panel Beta")->badge().isEmpty());
    EXPECT_EQ(alphaRow->mainButton()->accessibleName().left(13), "Panel Alpha, ");

    // What the audience gets: the window's red in the stage window.
    const WId stageWindow = model.stage()->window->winId();
    EXPECT_TRUE(waitUntil([&] {
        return colourShare(model.stage()->window->screen()->grabWindow(stageWindow).toImage(), Qt::red) > 0.5;
    })) << "red never reached the stage window";

    // The panel on the screen: the row's badge on its brand capsule.
    panel.raise();
    QTest::qWait(200);
    const qreal dpr = panel.devicePixelRatioF();
    const QImage shot = panel.screen()->grabWindow(panel.winId()).toImage();
    shot.save(outputFile("panel-desktop.png"));
    const QRect rowRect(alphaRow->mapTo(&panel, QPoint(0, 0)), alphaRow->size());
    ASSERT_TRUE(QRect(QPoint(0, 0), panel.size()).contains(rowRect)) << "the row is scrolled out of view";
    // The capsule sits at the trailing edge, 10 in; its leading padding is plain brand colour.
    const double badgeWidth = PanelLook::badgeSize("ON STAGE").width();
    const QPoint badgeProbe(int(rowRect.right() + 1 - 10 - badgeWidth + 4), rowRect.center().y());
    const QColor badge = shot.pixelColor(badgeProbe * dpr);
    EXPECT_GT(badge.red(), 180) << badge.name().toStdString();
    EXPECT_LT(badge.blue(), 120) << badge.name().toStdString();

    // Another click moves the stage and the badge.
    QTest::mouseClick(rowTitled(panel, "Panel Beta")->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        SourceRow* b = rowTitled(panel, "Panel Beta");
        SourceRow* a = rowTitled(panel, "Panel Alpha");
        return model.current() && model.current()->title == "Panel Beta" && b && b->badge() == "ON STAGE" &&
               a && a->badge().isEmpty();
    }));
}

namespace {

// One path through the transport row: off stage, the countdown popover and the save-scene popover.
TEST(PanelOnTheDesktop, TheTransportRowTakesThingsOffStageAndItsPopoversOpen) {
    Xterm gamma("Panel Gamma", {.geometry = "32x14+1610+40", .colour = "green"});
    DesktopModel rig(/*uncoverStage=*/true);
    AppModel& model = rig.model;
    ASSERT_TRUE(model.stage());
    ASSERT_TRUE(waitUntil([&] {
        await(model.reloadSources());
        for (const auto& s : model.sources())
            if (s.title == "Panel Gamma") return true;
        return false;
    }));
    ControlPanelView panel(model, {}, true);
    ASSERT_TRUE(showBesideTheStage(panel));
    ASSERT_TRUE(waitUntil([&] { return rowTitled(panel, "Panel Gamma") != nullptr; }));
    QTest::mouseClick(rowTitled(panel, "Panel Gamma")->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return model.current().has_value(); }));

    TransportRow* row = panel.content()->transport();
    EXPECT_FALSE(row->offStage()->active());
    QTest::mouseClick(row->offStage(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !model.current() && row->offStage()->active(); }));

    // The countdown popover opens under its button; starting it sets the model's countdown.
    QTest::mouseClick(row->countdown(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return row->countdown()->open(); }));
    TransportPopover* pop = row->countdown()->popover();
    EXPECT_EQ(pop->geometry().top(),
              row->countdown()->mapToGlobal(QPoint(0, row->countdown()->height())).y());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pop));
    QTest::qWait(200);
    pop->screen()
        ->grabWindow(0, pop->x(), pop->y(), pop->width(), pop->height())
        .save(outputFile("countdown-desktop.png"));
    PillButton* start = nullptr;
    for (auto* p : pop->findChildren<PillButton*>())
        if (p->title() == "Start the countdown") start = p;
    ASSERT_TRUE(start);
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !row->countdown()->open(); }));
    ASSERT_TRUE(waitUntil([&] { return model.countdownEnd().has_value(); }))
        << model.errorMessage().value_or("").toStdString();
    EXPECT_GT(*model.countdownEnd(), QDateTime::currentDateTime());

    // Save scene: type a name and press Return.
    QTest::mouseClick(row->saveScene(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return row->saveScene()->naming(); }));
    QTest::keyClicks(row->saveScene()->field(), "Demo");
    QTest::keyClick(row->saveScene()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !row->saveScene()->naming(); }));
    ASSERT_TRUE(waitUntil([&] {
        const auto& all = model.scenes().scenes();
        return std::any_of(all.begin(), all.end(), [](const StageScene& s) { return s.name == "Demo"; });
    })) << model.errorMessage().value_or("").toStdString();
}

} // namespace

namespace {

// Whether the freshly reloaded source list holds that window.
bool listed(AppModel& model, const QString& title) {
    await(model.reloadSources());
    return findSource(model, title) != nullptr;
}

// The stage window's picture as the audience gets it.
QImage stagePicture(AppModel& model) {
    return model.stage()->window->screen()->grabWindow(model.stage()->window->winId()).toImage();
}

// How bright the stage is beside a narrow picture: the backdrop at the leading edge, halfway down.
int backdropGrey(const QImage& stage) {
    return qGray(stage.pixel(stage.width() / 40, stage.height() / 2));
}

// One path through the scenes and profiles: a scene row switches the stage to its scene, and the
// profile bar's menu brings back the profile that scene belongs to, with its look.
TEST(PanelOnTheDesktop, ASceneRowSwitchesTheStageAndTheProfileBarSwitchesBack) {
    // Narrower than the stage, so the backdrop shows on both sides.
    Xterm delta("Scene Delta", {.geometry = "32x14+1610+40", .colour = "red"});
    DesktopModel rig(/*uncoverStage=*/true);
    AppModel& model = rig.model;
    ASSERT_TRUE(model.stage());
    model.stage()->window->move(0, 0);
    ASSERT_TRUE(waitUntil([&] { return listed(model, "Scene Delta"); }));
    model.settings().setBackdrop(StageSettings::Backdrop::white);
    await(model.show(*findSource(model, "Scene Delta"), std::nullopt, false));
    model.saveScene("Delta");
    await(model.takeEverythingOffStage());
    ASSERT_FALSE(model.current());

    ControlPanelView panel(model, {}, true);
    ASSERT_TRUE(showBesideTheStage(panel));
    auto* scenes = panel.content()->findChild<ScenesSection*>();
    ASSERT_TRUE(scenes && scenes->isVisible());
    ASSERT_EQ(scenes->rows().size(), 1);
    QTest::mouseClick(scenes->rows()[0]->switchButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return rig.onStage("Scene Delta"); })) << rig.status();
    EXPECT_TRUE(waitUntil([&] {
        const QImage stage = stagePicture(model);
        return colourShare(stage, Qt::red) > 0.3 && backdropGrey(stage) > 200;
    })) << "the scene's window never reached the stage on its white backdrop";
    panel.raise();
    QTest::qWait(200);
    panel.screen()->grabWindow(panel.winId()).toImage().save(outputFile("scenes-desktop.png"));

    // The row's transition badge opens its menu under it.
    SceneMenuButton* badge = scenes->rows()[0]->menuButton();
    QTest::mouseClick(badge, Qt::LeftButton);
    QMenu* rowMenu = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (rowMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rowMenu));
    EXPECT_EQ(rowMenu->actions().value(0)->text(), "Transition");
    const QPoint under = badge->mapToGlobal(QPoint(badge->width(), badge->height()));
    EXPECT_EQ(rowMenu->geometry().top(), under.y());
    EXPECT_EQ(rowMenu->geometry().right() + 1, under.x());
    QTest::qWait(200);
    panel.screen()->grabWindow(0, 1150, 40, 420, 900).save(outputFile("scene-menu-desktop.png"));
    QTest::keyClick(rowMenu, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !QApplication::activePopupWidget(); }));

    // A second profile starts fresh: no scenes, the black backdrop; the bar appears for it.
    model.addProfile("Second", false);
    auto* bar = panel.content()->findChild<ProfileBar*>();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible() && bar->menuButton()->name() == "Second"; }));
    EXPECT_TRUE(waitUntil([&] { return !scenes->isVisible() && backdropGrey(stagePicture(model)) < 60; }));

    // The bar's menu switches back: the scene's row and the white backdrop return.
    QTest::mouseClick(bar->menuButton(), Qt::LeftButton);
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* first = menu->actions().value(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), "Default");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(first).center());
    ASSERT_TRUE(waitUntil([&] { return model.profiles().active().name == "Default"; }));
    EXPECT_TRUE(waitUntil([&] { return bar->menuButton()->name() == "Default" && scenes->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return backdropGrey(stagePicture(model)) > 200; }))
        << "the profile's white backdrop never came back to the stage";
    EXPECT_TRUE(rig.onStage("Scene Delta"));
}

} // namespace

namespace {

// Scenes stored by an outside edit: the second cannot be read and the fifth is one too many. Each
// puts its name on stage as the stage text.
QByteArray scenesWithAHole() {
    QJsonArray stored;
    for (const char* name : {"One", "", "Three", "Four", "Five"}) {
        StageScene s =
            StageScene::capture(name, StageSettings(Defaults::inMemory("scene"), nullptr), std::nullopt);
        s.stageText = name;
        s.textOn = true;
        QJsonObject o = s.toJson();
        if (!*name) o.remove("stageText");
        stored.append(o);
    }
    return QJsonDocument(stored).toJson(QJsonDocument::Compact);
}

// A presenter who rehearsed Ctrl+Alt+Super+3 for the third scene gets it, with the second one
// unreadable: the rows show each scene's own number and key cap, and the real shortcut agrees.
TEST(PanelOnTheDesktop, AnUnreadableSceneMovesNoOtherSceneToItsShortcut) {
    DesktopModel rig(/*uncoverStage=*/true,
                     [](Platform& p) { p.defaults->standard()->set(SceneStore::key(), scenesWithAHole()); });
    AppModel& model = rig.model;
    ASSERT_TRUE(model.hotkeysRegistered()) << rig.status();
    EXPECT_EQ(rig.status(), "Some saved scenes couldn't be loaded, so Velantrix kept them aside. Only four "
                            "scenes are kept, so Velantrix put the rest aside.");

    ControlPanelView panel(model, {}, true);
    ASSERT_TRUE(showBesideTheStage(panel, 1000));
    auto* section = panel.content()->findChild<ScenesSection*>();
    ASSERT_TRUE(section && section->isVisible());
    QStringList rows;
    for (SceneRow* row : section->rows())
        rows << QString("%1 %2 %3 | %4")
                    .arg(row->number())
                    .arg(row->scene().name, row->switchButton()->keycap()->text(),
                         row->switchButton()->accessibleName());
    EXPECT_EQ(rows, (QStringList{"1 One Ctrl+Alt+Super+1 | Switch to scene 1, One",
                                 "3 Three Ctrl+Alt+Super+3 | Switch to scene 3, Three",
                                 "4 Four Ctrl+Alt+Super+4 | Switch to scene 4, Four"}));
    panel.scrollArea()->ensureWidgetVisible(section->rows().last());
    QTest::qWait(200);
    panel.screen()->grabWindow(panel.winId()).toImage().save(outputFile("scene-numbers-desktop.png"));

    // The Stage menu's items stand for the same numbers.
    QMenu menu;
    StageCommands(model, {}).fillStage(menu);
    QStringList items;
    for (QAction* a : menu.actions())
        if (a->text().startsWith("Scene: ")) items << a->text();
    EXPECT_EQ(items, (QStringList{"Scene: One\tCtrl+Alt+Super+1", "Scene: Three\tCtrl+Alt+Super+3",
                                  "Scene: Four\tCtrl+Alt+Super+4"}))
        << items.join(", ").toStdString();

    const struct {
        const char* keys;
        const char* onStage;
    } presses[] = {{"ctrl+alt+super+3", "Three"},
                   {"ctrl+alt+super+2", "Three"},
                   {"ctrl+alt+super+4", "Four"},
                   {"ctrl+alt+super+1", "One"}};
    for (const auto& p : presses) {
        xdotool({"key", p.keys});
        if (QString(p.keys).endsWith('2')) settle(1000); // nothing answers to 2: nothing may change
        EXPECT_TRUE(waitUntil([&] { return model.settings().stageText() == p.onStage; }))
            << p.keys << " gave " << model.settings().stageText().toStdString();
    }
}

} // namespace

// Letting a guarded application on stage lists its window among the sources above the privacy
// card; the chip stays under the pointer, so a second click at the same place keeps it off again.
TEST(PanelOnTheDesktop, APrivacyChipStaysUnderThePointerWhileItsWindowJoinsTheSources) {
    Xterm guarded("Chip Term", {.geometry = "40x12+1500+700", .colour = "red", .windowClass = "GuardedTerm"});
    ASSERT_TRUE(guarded.ok());
    DesktopModel rig(/*uncoverStage=*/true);
    AppModel& model = rig.model;
    model.stage()->window->setGeometry(0, 0, 640, 360);
    ASSERT_TRUE(waitForSource(model, "Chip Term"));
    model.guarded().addApp("GuardedTerm", "Guarded Term");
    ASSERT_TRUE(waitUntil([&] {
        await(model.reloadSources());
        return !findSource(model, "Chip Term");
    })) << "a guarded window is not offered";
    ASSERT_FALSE(model.displaySources().isEmpty());
    await(model.show(model.displaySources().front()));

    ControlPanelView panel(model, {}, true);
    ASSERT_TRUE(showBesideTheStage(panel, ControlPanelView::kMenuHeight));
    auto* section = panel.content()->findChild<PrivacySection*>();
    ASSERT_TRUE(section && section->chips().size() == 1);
    PrivacyChip* chip = section->chips().front();
    // The card is the panel's last: scrolled to the bottom, as the presenter reaches it.
    QScrollBar* bar = panel.scrollArea()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] {
        bar->setValue(bar->maximum());
        return chip->visibleRegion().boundingRect() == chip->rect();
    }));
    const QPoint at = chip->mapToGlobal(chip->rect().center());

    pointerTo(at);
    xdotool({"click", "1"});
    ASSERT_TRUE(waitUntil([&] { return model.isMuted("app:GuardedTerm") && rowTitled(panel, "Chip Term"); }))
        << "the click never listed the window";
    settle(300);
    EXPECT_EQ(chip->mapToGlobal(chip->rect().center()), at) << "the chip moved under the pointer";

    xdotool({"click", "1"});
    EXPECT_TRUE(waitUntil([&] { return !model.isMuted("app:GuardedTerm") && !rowTitled(panel, "Chip Term"); }))
        << "the second click missed the chip";
    settle(300);
    EXPECT_EQ(chip->mapToGlobal(chip->rect().center()), at);
}

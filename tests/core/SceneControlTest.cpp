#include "core/RecordingRig.h"

#include "privacy/PrivacyList.h"
#include "scenes/ProfileStore.h"
#include "scenes/SceneStore.h"

#include <QDir>
#include <QFile>

namespace vx {
namespace {

using test::await;
using test::pump;

struct SceneRig : test::RecordingRig {
    AppModel& m() { return *model; }
    StageScene scene(const QString& name, std::optional<StageSource> source = std::nullopt) {
        StageScene s = StageScene::capture(
            name, m().settings(), source ? std::optional(PinnedSource::fromSource(*source)) : std::nullopt);
        s.cameraOn = true;
        s.transition = QStringLiteral("cut");
        return s;
    }
    std::uint32_t openWindow(const QString& title) {
        const auto w = window(editor, title);
        reload();
        return w;
    }
    QString status() const { return model->errorMessage().value_or(QString()); }
};

// --- switching to a scene -----------------------------------------------------------------------------

TEST(Scenes, ASceneWithAnotherWindowSwitchesTheSourceAndTheLook) {
    SceneRig rig;
    const auto doc = rig.openWindow("Budget sheet");
    const StageScene s = rig.scene("Demo", rig.source(doc));
    // The window was closed and opened again under a new number.
    rig.sim.desktop->removeWindow(doc);
    const auto again = rig.openWindow("Budget sheet");

    rig.m().applyScene(s);
    EXPECT_TRUE(rig.m().settings().cameraOn()) << "the look changes at once";
    pump(20);
    ASSERT_TRUE(rig.m().current());
    EXPECT_EQ(rig.m().current()->id, rig.source(again).id);
    EXPECT_TRUE(rig.status().isEmpty());
}

TEST(Scenes, ASceneWhoseWindowIsGoneKeepsTheStageAndSaysSo) {
    SceneRig rig;
    rig.showWindow();
    const auto before = rig.m().current();
    StageScene s = rig.scene("Demo");
    s.source = PinnedSource{std::nullopt, 4711, "Sheets", "Budget sheet"};
    rig.m().applyScene(s);
    pump(20);
    EXPECT_EQ(rig.status(), "Demo: Budget sheet isn't open right now.");
    EXPECT_TRUE(rig.m().settings().cameraOn());
    EXPECT_EQ(rig.m().current()->id, before->id);
}

TEST(Scenes, TheSameSourceChangesTheLookUnderAHeldPicture) {
    SceneRig rig;
    const auto w = rig.showWindow();
    rig.reload();
    StageScene s = rig.scene("Demo", rig.source(w));
    s.transition = QStringLiteral("fade");
    const auto holds = rig.view.transitions().holdNumber();
    rig.m().applyScene(s);
    EXPECT_GT(rig.view.transitions().holdNumber(), holds) << "the picture is held while the look changes";
    EXPECT_TRUE(rig.m().settings().cameraOn());
    rig.sim.clock->advance(0.05);
    pump();
    EXPECT_EQ(rig.m().current()->id, rig.source(w).id);
    EXPECT_TRUE(rig.status().isEmpty()) << rig.status().toStdString();
}

TEST(Scenes, ASceneSwitchWhileRecordingIsOneChapterAndAFailedOneSwallowsNone) {
    SceneRig scenes;
    test::RecordingRig& rig = scenes;
    scenes.showWindow();
    const auto slides = scenes.openWindow("Slides");
    rig.start();
    rig.record(1);
    scenes.m().applyScene(scenes.scene("Intro", rig.source(slides)));
    pump(20);
    rig.record(1);

    // A switch to a window of a guarded application is refused; the next change still counts.
    const auto secret = rig.window(rig.mail, "Inbox");
    rig.reload();
    scenes.m().guarded().addApp("org.mail", "Mail");
    scenes.m().applyScene(scenes.scene("Mail", rig.source(secret)));
    pump(20);
    EXPECT_EQ(scenes.m().current()->id, rig.source(slides).id);
    rig.record(1);
    scenes.m().setCurrent(std::nullopt);
    rig.record(1);
    rig.sim.filePanels->locations = {rig.target("scenes.mov")};
    rig.stop();
    QStringList titles;
    for (const auto& [at, title] : rig.chapters())
        titles << title;
    EXPECT_EQ(titles, (QStringList{"Doc", "Intro", "Mail", "Idle screen"}));
}

TEST(Scenes, SavingAndUpdating) {
    SceneRig rig;
    SceneStore& store = rig.m().scenes();
    rig.m().saveScene("  Demo \t");
    rig.m().saveScene("   ");
    ASSERT_EQ(store.scenes().size(), 2);
    EXPECT_EQ(store.scenes()[0].name, "Demo");
    EXPECT_EQ(store.scenes()[1].name, "Scene 2");
    EXPECT_FALSE(store.scenes()[0].source) << "nothing on stage";

    StageScene first = store.scenes()[0];
    first.transition = QStringLiteral("cube");
    first.notes = QStringLiteral("Say hello");
    store.update(first);
    const auto w = rig.showWindow();
    rig.reload();
    rig.m().settings().setTransition(StageSettings::Transition::fade);
    rig.m().updateScene(first);
    const StageScene updated = store.scenes()[0];
    EXPECT_EQ(updated.id, first.id);
    EXPECT_EQ(updated.transition, "cube");
    EXPECT_EQ(updated.notes, "Say hello");
    ASSERT_TRUE(updated.source);
    EXPECT_EQ(updated.source->windowID, w);

    rig.m().saveScene("Three");
    rig.m().saveScene("Four");
    rig.m().saveScene("Five");
    EXPECT_EQ(store.scenes().size(), 4);
    rig.m().perform(StageAction::scene4);
    rig.m().perform(StageAction::profile3); // one profile: nothing
    EXPECT_TRUE(rig.status().isEmpty()) << rig.status().toStdString();
}

// --- demo profiles -----------------------------------------------------------------------------------------

TEST(Profiles, AddingSwitchingAndDeleting) {
    SceneRig rig;
    AppModel& m = rig.m();
    m.guarded().addApp("org.mail", "Mail");
    m.settings().setStageText("Keynote");
    m.saveScene("Intro");
    PinSlots pins;
    pins[0] = PinnedSource{std::nullopt, 7, "Editor", "Doc"};
    m.setPins(pins);
    ProfileStore& store = m.profiles();
    const QUuid first = store.activeID();

    m.addProfile("", false);
    EXPECT_EQ(store.profiles().size(), 2);
    EXPECT_EQ(store.active().name, "Profile 2");
    EXPECT_TRUE(m.scenes().scenes().isEmpty());
    EXPECT_FALSE(m.pins()[0]);
    EXPECT_EQ(m.guarded().apps().size(), 1) << "a fresh profile keeps the privacy list";
    EXPECT_EQ(m.settings().stageText(), QString());
    EXPECT_EQ(store.profiles()[0].stageText, "Keynote") << "the profile left keeps its set-up";

    m.addProfile("profile 2", true);
    EXPECT_EQ(store.active().name, "profile 2 2");
    m.switchProfile(first);
    EXPECT_EQ(m.settings().stageText(), "Keynote");
    EXPECT_EQ(m.scenes().scenes().size(), 1);
    EXPECT_EQ(m.pins()[0], pins[0]);
    EXPECT_FALSE(m.switchingProfile());

    m.deleteProfile(first);
    EXPECT_EQ(store.profiles().size(), 2);
    EXPECT_EQ(store.activeID(), store.profiles()[0].id) << "the first remaining one takes over";
    EXPECT_TRUE(m.scenes().scenes().isEmpty());
    m.deleteProfile(store.profiles()[1].id);
    m.deleteProfile(store.activeID()); // the last one stays
    EXPECT_EQ(store.profiles().size(), 1);
}

TEST(Profiles, TheActiveProfileFollowsChangesButNotAnApply) {
    SceneRig rig;
    AppModel& m = rig.m();
    m.start();
    ProfileStore& store = m.profiles();
    m.saveScene("Intro");
    m.settings().setStageText("Live");
    pump(5);
    EXPECT_EQ(store.active().stageText, "Live");

    m.addProfile("Other", false);
    pump(5);
    // The scene store's notice comes after the whole apply: the settings are the new profile's.
    QString seen;
    QObject::connect(&m.scenes(), &SceneStore::changed, [&] { seen = m.settings().stageText(); });
    m.switchProfile(store.profiles()[0].id);
    EXPECT_EQ(seen, "Live");
    pump(5);
    EXPECT_EQ(store.profiles()[1].stageText, QString());
}

TEST(Profiles, DeletingRemovesOnlyFilesNothingElseUses) {
    SceneRig rig;
    AppModel& m = rig.m();
    const QDir media(rig.sim.mediaFolder());
    for (const char* name : {"mine.png", "shared.png"}) {
        QFile f(media.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    m.settings().setIdleImageName("mine.png");
    m.settings().setIdleBackgroundName("shared.png");
    m.profiles();
    m.addProfile("Copy", true);
    m.settings().setIdleImageName("");
    m.switchProfile(m.profiles().profiles()[0].id); // the first has both files
    m.switchProfile(m.profiles().profiles()[1].id); // the copy: now only the shared one
    m.deleteProfile(m.profiles().profiles()[0].id);
    EXPECT_FALSE(media.exists("mine.png"));
    EXPECT_TRUE(media.exists("shared.png"));
}

TEST(Profiles, TheSampleModelNeverWritesProfiles) {
    test::ModelRig rig({"velantrix", "--render-panel"}, AppModel::Kind::sample);
    rig.model->settings().setStageText("Sample");
    rig.model->settingsChanged();
    rig.model->profiles();
    EXPECT_FALSE(rig.sim.defaults->standard()->dataValue(ProfileStore::key()));
}

// Stored lists as an outside edit or another version may leave them.
QByteArray storedList(const QList<QJsonValue>& entries) {
    QJsonArray a;
    for (const QJsonValue& e : entries)
        a.append(e);
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}
// A scene that puts its name on stage as the stage text.
QJsonValue namedScene(const QString& name) {
    StageScene s =
        StageScene::capture(name, StageSettings(Defaults::inMemory("scene"), nullptr), std::nullopt);
    s.stageText = name;
    return s.toJson();
}
const QJsonValue kUnreadable = QJsonObject{{"name", "no id"}};

TEST(Profiles, WhatCouldNotBeReadIsSaidOnceAtStart) {
    const QString scenes = "Some saved scenes couldn't be loaded, so Velantrix kept them aside.";
    const QString profiles = "Some demo profiles couldn't be loaded, so Velantrix kept them aside.";
    const QString beyond = "Only four scenes are kept, so Velantrix put the rest aside.";
    const QJsonValue profile = DemoProfile::fresh("P", {}, {}).toJson();
    const struct {
        const char* name;
        QByteArray scenes, profiles;
        QString said;
    } cases[] = {
        {"an unreadable scene", storedList({namedScene("A"), kUnreadable}), {}, scenes},
        {"a readable list of five scenes",
         storedList({namedScene("A"), namedScene("B"), namedScene("C"), namedScene("D"), namedScene("E")}),
         {},
         beyond},
        {"an unreadable scene and a fifth",
         storedList({namedScene("A"), kUnreadable, namedScene("C"), namedScene("D"), namedScene("E")}),
         {},
         scenes + " " + beyond},
        {"a scene and a profile", storedList({kUnreadable}), storedList({profile, kUnreadable}),
         scenes + " " + profiles},
    };
    for (const auto& c : cases) {
        SimPlatform sim;
        auto defaults = sim.defaults->standard();
        defaults->set(SceneStore::key(), c.scenes);
        if (!c.profiles.isEmpty()) defaults->set(ProfileStore::key(), c.profiles);
        AppModel m(sim.platform(), Services::make(sim.platform()), {"velantrix"}, defaults);
        m.start();
        EXPECT_EQ(m.errorMessage(), c.said) << c.name;
        EXPECT_TRUE(defaults->arrayValue(SceneStore::key() + ".unreadable")) << c.name;
    }
}

// An unreadable scene or profile takes no other's number: the shortcuts put on stage what they
// were rehearsed with. A profile with more than four scenes keeps the rest aside, and says so
// without calling them unreadable.
TEST(Profiles, ShortcutsAnswerWithTheStoredNumbers) {
    SimPlatform sim;
    auto defaults = sim.defaults->standard();
    defaults->set(SceneStore::key(),
                  storedList({namedScene("One"), kUnreadable, namedScene("Three"), namedScene("Four")}));
    DemoProfile six = DemoProfile::fresh("Six", {}, {});
    for (const char* n : {"1", "2", "3", "4", "5", "6"})
        six.scenes << *StageScene::fromJson(namedScene(n));
    defaults->set(ProfileStore::key(), storedList({DemoProfile::fresh("First", {}, {}).toJson(),
                                                   QJsonObject{{"name", "Bad"}}, six.toJson()}));
    AppModel m(sim.platform(), Services::make(sim.platform()), {"velantrix"}, defaults);
    m.start();
    m.setErrorMessage(std::nullopt);

    const struct {
        StageAction key;
        QString onStage;
    } scenes[] = {{StageAction::scene3, "Three"},
                  {StageAction::scene2, "Three"},
                  {StageAction::scene4, "Four"},
                  {StageAction::scene1, "One"}};
    for (const auto& c : scenes) {
        m.perform(c.key);
        EXPECT_EQ(m.settings().stageText(), c.onStage) << title(c.key).toStdString();
    }
    EXPECT_FALSE(m.errorMessage());

    m.perform(StageAction::profile2); // no profile answers to 2
    EXPECT_EQ(m.profiles().active().name, "First");
    m.perform(StageAction::profile3);
    EXPECT_EQ(m.profiles().active().name, "Six");
    EXPECT_EQ(m.scenes().scenes().size(), 4);
    EXPECT_EQ(m.errorMessage(), "Only four scenes are kept, so Velantrix put the rest aside.");
    EXPECT_EQ(defaults->arrayValue(SceneStore::key() + ".unreadable").value_or(QVariantList()).size(), 3)
        << "the unreadable scene and the profile's fifth and sixth";
}

// --- the last setup
// -----------------------------------------------------------------------------------------

TEST(LastSetup, RestoringPutsBackTheCameraAndTheSourceOrNamesWhatIsGone) {
    SceneRig rig;
    AppModel& m = rig.m();
    const auto doc = rig.openWindow("Doc");
    m.setLastSetup(LastSetup{PinnedSource::fromSource(rig.source(doc)), true});
    await(m.restoreLastSetup());
    EXPECT_FALSE(m.lastSetup());
    EXPECT_TRUE(m.settings().cameraOn());
    ASSERT_TRUE(m.current());
    EXPECT_EQ(m.current()->id, rig.source(doc).id);

    m.setLastSetup(LastSetup{PinnedSource{std::nullopt, 99, "Gone", "Old notes"}, false});
    await(m.restoreLastSetup());
    EXPECT_EQ(rig.status(), "Old notes isn't open right now.");
    EXPECT_TRUE(m.settings().cameraOn()) << "a setup without the camera leaves it on";
    await(m.restoreLastSetup()); // nothing on offer
}

// A window of an application put on the privacy list since is open but not listed: it stays off
// stage, unveiled, and the line says why instead of calling it closed. Let on stage for now, or
// with the guard paused, it goes on stage.
TEST(LastSetup, AWindowOfAnAppOnThePrivacyListIsNamedAsKeptOffStage) {
    struct Case {
        const char* what;
        std::function<void(AppModel&)> guard;
        bool stored;   // a pin stored with the application's id, else an older one by name only
        bool onStage;
        QString status;
    };
    const auto list = [](AppModel& m) { m.guarded().addApp("org.editor", "Editor"); };
    const std::vector<Case> cases = {
        {"on the list", list, true, false, "Editor is on your privacy list, so it stays off stage."},
        {"an older pin", list, false, false, "Editor is on your privacy list, so it stays off stage."},
        {"another app on the list", [](AppModel& m) { m.guarded().addApp("org.mail", "Mail"); }, true, true, ""},
        {"the guard paused",
         [&](AppModel& m) {
             list(m);
             m.setGuardPaused(true);
         },
         true, true, ""},
    };
    for (const Case& c : cases) {
        SceneRig rig;
        AppModel& m = rig.m();
        const auto doc = rig.openWindow("Doc");
        PinnedSource pin = PinnedSource::fromSource(rig.source(doc));
        if (!c.stored) pin.appId.clear();
        c.guard(m);
        m.setErrorMessage(std::nullopt);
        m.setLastSetup(LastSetup{pin, false});
        await(m.restoreLastSetup());
        EXPECT_EQ(m.current().has_value(), c.onStage) << c.what;
        EXPECT_EQ(rig.status(), c.status) << c.what;
        EXPECT_FALSE(m.privacyGuard().veiled()) << c.what;
    }
}

} // namespace
} // namespace vx

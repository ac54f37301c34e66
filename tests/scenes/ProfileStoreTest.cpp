#include "SetupFixture.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace vx {
namespace {

using S = StageSettings;

class ProfileStoreTest : public SetupFixture {
protected:
    static QByteArray array(const QList<QJsonObject>& objects) {
        QJsonArray a;
        for (const auto& o : objects)
            a.append(o);
        return QJsonDocument(a).toJson(QJsonDocument::Compact);
    }
    static QJsonObject profileObject(const QString& name,
                                     const std::function<void(QJsonObject&)>& edit = {}) {
        QJsonObject o = DemoProfile::fresh(name, {}, {}).toJson();
        if (edit) edit(o);
        return o;
    }
    static QStringList names(const ProfileStore& store) {
        QStringList out;
        for (const auto& p : store.profiles())
            out << p.name;
        return out;
    }
    // Every carried setting away from its default.
    void changeEverySetting(StageSettings& s) {
        s.setIdleTitle("Welcome");
        s.setIdleSubtitle("Coffee first");
        s.setIdleImageName("idle-1.png");
        s.setIdleLogo(S::IdleLogo::own);
        s.setIdleBackgroundName("builtin:waves");
        s.setCountdownMinutes(12);
        s.setCountdownTitle("Soon");
        s.setCountdownSceneID("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
        s.setMusicTrack("music-2.m4a");
        s.setMusicVolume(0.8);
        s.setMusicWithCountdown(false);
        s.setPresenterOn(true);
        s.setPresenterName("Ada");
        s.setPresenterTitle("Engineer");
        s.setPresenterCompany("Acme");
        s.setPresenterPhotoName("presenter-3.jpg");
        s.setPresenterLogoName("logo-4.png");
        s.setPresenterSpot(S::PresenterSpot::bottom);
        s.setPresenterPhotoZoom(1.4);
        s.setPresenterPhotoX(0.3);
        s.setPresenterPhotoY(0.6);
        s.setBackdrop(S::Backdrop::blurred);
        s.setStageShape(S::StageShape::classic);
        s.setFillStage(true);
        s.setTransition(S::Transition::iris);
        s.setTransitionTime(1.2);
        s.setTransitionMotion(S::Motion::snappy);
        s.setTransitionDirection(S::Direction::up);
        s.setTransitionBlur(0.9);
        s.setNameTagOn(false);
        s.setNameTagSpot(S::NameTagSpot::centre);
        s.setNameTagSize(S::NameTagSize::large);
        s.setCameraCorner(S::Corner::custom);
        s.setCameraCustom(QPointF(0.2, 0.8));
        s.setCameraShape(S::CameraShape::wide);
        s.setCameraSize(0.4);
        s.setCameraZoom(2.0);
        s.setCameraBackground(S::CameraBackground::cutout);
        s.setStageText("Live from the lab");
    }
};

TEST_F(ProfileStoreTest, FirstStartSeedsDefaultFromTheLiveSetupAndWritesBothKeys) {
    settings->setIdleTitle("Welcome");
    scenes->add(scene("Intro"));
    pins[1] = PinnedSource{std::nullopt, 9, "Deckwriter", "Q3", {}};
    privacy->addApp("org.mail", "Mail");
    auto store = loadProfiles();

    ASSERT_EQ(names(*store), QStringList{"Default"});
    const DemoProfile& p = store->active();
    EXPECT_EQ(p.id, store->activeID());
    EXPECT_EQ(p.idleTitle, "Welcome");
    EXPECT_EQ(p.scenes, scenes->scenes());
    EXPECT_EQ(normalizedPins(p.pins), pins);
    EXPECT_EQ(p.guardedApps, privacy->apps());
    EXPECT_EQ(defaults->stringValue("activeProfileID"), p.id.toString(QUuid::WithoutBraces).toUpper());

    // Every key present (optionals hold values after capturing); slots as nine, empty ones null.
    const QJsonObject o = stored("demoProfiles")[0].toObject();
    EXPECT_EQ(o.size(), 46);
    EXPECT_EQ(o["pins"].toArray().size(), 9);
    EXPECT_TRUE(o["pins"][0].isNull());
    EXPECT_EQ(o["pins"][1].toObject()["windowID"], 9);
    EXPECT_EQ(o["nameTagSpot"], "lower");
    EXPECT_EQ(o["idleLogo"], "app");
    EXPECT_EQ(o["cameraCustomX"], 0.5);
    EXPECT_EQ(o["countdownMinutes"], 5);
    // A fresh profile leaves its three optionals out.
    const QJsonObject fresh = DemoProfile::fresh("New", {}, {}).toJson();
    EXPECT_EQ(fresh.size(), 43);
    for (const char* key : {"presenterLogoName", "nameTagSpot", "nameTagSize"})
        EXPECT_FALSE(fresh.contains(key)) << key;

    EXPECT_EQ(loadProfiles()->profiles(), store->profiles());
}

TEST_F(ProfileStoreTest, LoadRules) {
    const QUuid secondID = QUuid::createUuid();
    const QJsonObject second =
        profileObject("B", [&](QJsonObject& o) { o["id"] = secondID.toString(QUuid::WithoutBraces); });
    const auto without = [](const char* key) { return [key](QJsonObject& o) { o.remove(key); }; };
    const auto with = [](const char* key, QJsonValue v) { return [key, v](QJsonObject& o) { o[key] = v; }; };
    struct Case {
        const char* name;
        QVariant stored;
        QVariant activeID;
        QStringList loaded;
        int keptAside;
        bool written;
        QString active = {};
    };
    const std::vector<Case> cases = {
        {"nothing stored", {}, {}, {"Default"}, 0, true},
        {"not JSON", QByteArray("[{"), {}, {"Default"}, 1, true},
        {"empty list", QByteArray("[]"), {}, {"Default"}, 0, true},
        {"no readable profile", array({profileObject("A", with("id", "x"))}), {}, {"Default"}, 1, true},
        {"one profile lacks a required key",
         array({profileObject("A"), profileObject("Bad", without("idleTitle")), second}),
         {},
         {"A", "B"},
         1,
         false,
         "A"},
        {"a pin that does not read",
         array({profileObject("Bad", with("pins", QJsonArray{QJsonObject{{"app", "X"}}})), second}),
         {},
         {"B"},
         1,
         false},
        {"optionals absent or null, pins of any length, unknown keys",
         array({profileObject("A", with("nameTagSize", QJsonValue::Null)),
                profileObject("C", with("pins", QJsonArray{QJsonValue::Null})),
                profileObject("D", with("later", true))}),
         {},
         {"A", "C", "D"},
         0,
         false},
        {"active id of no profile",
         array({profileObject("A"), second}),
         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
         {"A", "B"},
         0,
         false,
         "A"},
        {"active id not a UUID", array({profileObject("A"), second}), "second", {"A", "B"}, 0, false, "A"},
        {"active id in lower case",
         array({profileObject("A"), second}),
         secondID.toString(QUuid::WithoutBraces),
         {"A", "B"},
         0,
         false,
         "B"},
    };
    for (const Case& c : cases) {
        defaults->clear();
        if (c.stored.isValid()) defaults->set("demoProfiles", c.stored);
        if (c.activeID.isValid()) defaults->set("activeProfileID", c.activeID);
        writes.clear();
        auto store = loadProfiles();
        EXPECT_EQ(names(*store), c.loaded) << c.name;
        EXPECT_EQ(keptAside("demoProfiles").size(), c.keptAside) << c.name;
        EXPECT_EQ(store->takeLoadProblem().has_value(), c.keptAside > 0) << c.name;
        EXPECT_EQ(writes.contains("demoProfiles"), c.written) << c.name;
        EXPECT_EQ(writes.contains("activeProfileID"), c.written) << c.name;
        if (!c.active.isEmpty()) EXPECT_EQ(store->active().name, c.active) << c.name;
    }
}

// Profiles are numbered as scenes are: an unreadable one keeps its number free through the edits
// that keep the list, and adding or removing numbers them by position again.
TEST_F(ProfileStoreTest, AnUnreadableProfileLeavesItsNumberFree) {
    const QJsonObject bad = profileObject("Bad", [](QJsonObject& o) { o.remove("idleTitle"); });
    store("demoProfiles", array({profileObject("A"), bad, profileObject("C")}));
    const auto numbers = [](const ProfileStore& store) {
        QStringList out;
        for (int n = 1; n <= 3; ++n)
            out << (store.numbered(n) ? store.numbered(n)->name : QString());
        return out;
    };
    auto profiles = loadProfiles();
    ASSERT_EQ(numbers(*profiles), (QStringList{"A", "", "C"}));
    EXPECT_EQ(profiles->number(1), 3);

    settings->setStageText("Changed");
    profiles->updateActive(snapshot());
    profiles->switchTo(profiles->numbered(3)->id, snapshot());
    profiles->rename(profiles->activeID(), "Renamed");
    EXPECT_EQ(stored("demoProfiles")[1].toObject(), bad) << "written back in its place";
    profiles = loadProfiles();
    EXPECT_EQ(numbers(*profiles), (QStringList{"A", "", "Renamed"}));
    EXPECT_EQ(profiles->numbered(1)->stageText, "Changed");

    profiles->add(DemoProfile::fresh("D", {}, {}));
    EXPECT_EQ(numbers(*profiles), (QStringList{"A", "Renamed", "D"}));
    EXPECT_EQ(numbers(*loadProfiles()), (QStringList{"A", "Renamed", "D"}));
    store("demoProfiles", array({profileObject("A"), bad, profileObject("C")}));
    profiles = loadProfiles();
    profiles->remove(profiles->numbered(1)->id);
    EXPECT_EQ(numbers(*loadProfiles()), (QStringList{"C", "", ""}));
}

TEST_F(ProfileStoreTest, TheSampleModelsStoreWritesNothing) {
    store("demoProfiles", array({profileObject("Bad", [](QJsonObject& o) { o.remove("name"); })}));
    writes.clear();
    auto store = loadProfiles(ProfileStore::Writes::never);
    EXPECT_EQ(names(*store), QStringList{"Default"});
    settings->setStageText("changed");
    store->updateActive(snapshot());
    const auto added = store->add(DemoProfile::fresh("Other", {}, {}));
    store->rename(added->id, "Renamed");
    store->switchTo(store->profiles()[0].id, snapshot());
    store->remove(added->id);
    EXPECT_EQ(store->active().stageText, "changed");
    EXPECT_EQ(writes.keys(), QStringList{"stageText"});
}

TEST_F(ProfileStoreTest, UniqueNames) {
    auto store = loadProfiles();
    store->rename(store->activeID(), "Profile 2");
    store->add(DemoProfile::fresh("Demo", {}, {}));
    struct Case {
        const char* asked;
        const char* given;
    };
    for (const Case& c :
         {Case{"", "Profile 3"}, Case{" \n\t", "Profile 3"}, Case{"demo", "demo 2"},
          Case{"  Demo ", "Demo 2"}, Case{"Workshop", "Workshop"}, Case{"PROFILE 2", "PROFILE 2 2"}})
        EXPECT_EQ(store->uniqueName(c.asked), c.given) << c.asked;
    store->add(DemoProfile::fresh("Demo", {}, {}));
    EXPECT_EQ(store->profiles().last().name, "Demo 2");
    EXPECT_EQ(store->uniqueName("Demo"), "Demo 3");
}

TEST_F(ProfileStoreTest, RenameRemoveAndSwitch) {
    auto store = loadProfiles();
    const QUuid first = store->activeID();
    const DemoProfile second = *store->add(DemoProfile::fresh("Second", {}, {}));
    const DemoProfile third = *store->add(DemoProfile::fresh("Third", {}, {}));
    EXPECT_EQ(store->activeID(), third.id);
    QSignalSpy did(store.get(), &ProfileStore::changed);

    store->rename(second.id, "  \n ");
    store->rename(QUuid::createUuid(), "Nobody");
    store->rename(second.id, " Default ");
    EXPECT_EQ(names(*store), (QStringList{"Default", "Default", "Third"}));

    store->updateActive(snapshot());
    const auto profileWrites = [this] {
        return writes.value("demoProfiles") + writes.value("activeProfileID");
    };
    writes.clear();
    EXPECT_EQ(store->switchTo(third.id, snapshot()), std::nullopt);
    EXPECT_EQ(store->switchTo(QUuid::createUuid(), snapshot()), std::nullopt);
    // A snapshot differing only in id and name is no change.
    store->updateActive(snapshot(QUuid::createUuid(), "Other name"));
    EXPECT_EQ(profileWrites(), 0);

    settings->setStageText("Third's text");
    DemoProfile broken = snapshot();
    broken.musicVolume = std::nan("");
    store->updateActive(broken);
    EXPECT_EQ(profileWrites(), 0) << "a number that is not finite is never stored";
    const auto back = store->switchTo(first, snapshot());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, first);
    EXPECT_EQ(store->profiles()[2].stageText, "Third's text");
    EXPECT_EQ(store->activeID(), first);
    EXPECT_EQ(did.count(), 3) << "one rename, one snapshot, one switch";

    // Removing another profile keeps the active one; removing the active one activates the first.
    auto removal = store->remove(second.id);
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->removed.id, second.id);
    EXPECT_FALSE(removal->newActive);
    EXPECT_EQ(store->activeID(), first);
    removal = store->remove(first);
    ASSERT_TRUE(removal && removal->newActive);
    EXPECT_EQ(removal->newActive->id, third.id);
    EXPECT_EQ(store->activeID(), third.id);
    EXPECT_EQ(store->remove(third.id), std::nullopt) << "the last profile stays";
    EXPECT_EQ(loadProfiles()->profiles(), store->profiles());
}

TEST_F(ProfileStoreTest, CaptureAndApplyCarryEveryProfileSettingAndNothingElse) {
    SimPlatform other;
    auto sourceDefaults = Defaults::inMemory("source");
    StageSettings source(sourceDefaults, other.paths);
    changeEverySetting(source);
    source.setSpotlightRadius(0.3);
    source.setCameraOn(true);
    const DemoProfile captured = DemoProfile::capture(QUuid::createUuid(), "Lab", source, {}, {}, *privacy);

    settings->setSpotlightRadius(0.2);
    ProfileStore::apply(captured, *settings, *scenes, *privacy);
    EXPECT_EQ(snapshot(captured.id, "Lab"), captured);
    // Effect switches and settings outside a profile stay as they are.
    EXPECT_FALSE(settings->cameraOn());
    EXPECT_EQ(settings->spotlightRadius(), 0.2);

    // A fresh profile is every default again.
    const DemoProfile fresh = DemoProfile::fresh("New", {}, {});
    EXPECT_EQ(fresh.idleTitle, "Back in a moment");
    EXPECT_EQ(fresh.idleLogo, "app");
    EXPECT_EQ(fresh.musicTrack, "builtin:morning-coffee");
    EXPECT_EQ(fresh.countdownMinutes, 5);
    EXPECT_EQ(fresh.cameraSize, 0.28);
    EXPECT_EQ(fresh.pins.size(), 9);
    ProfileStore::apply(fresh, *settings, *scenes, *privacy);
    auto blank = std::make_unique<StageSettings>(Defaults::inMemory("blank"), sim.paths);
    EXPECT_EQ(snapshot(fresh.id, "New"),
              DemoProfile::capture(fresh.id, "New", *blank, {}, PinSlots{}, *privacy));
}

TEST_F(ProfileStoreTest, ApplyTurnsUnreadableTextsIntoDefaultsAndTakesOnlyPlainMediaNames) {
    changeEverySetting(*settings);
    DemoProfile p = snapshot();
    // Each enumeration text naming no case, or absent, and what it is applied as.
    struct Case {
        QString DemoProfile::*text;
        const char* applied;
    };
    const std::vector<Case> cases = {
        {&DemoProfile::idleLogo, "app"},
        {&DemoProfile::presenterSpot, "bottomLeft"},
        {&DemoProfile::backdrop, "black"},
        {&DemoProfile::stageShape, "wide"},
        {&DemoProfile::transition, "fade"},
        {&DemoProfile::transitionMotion, "smooth"},
        {&DemoProfile::transitionDirection, "left"},
        {&DemoProfile::cameraCorner, "bottomRight"},
        {&DemoProfile::cameraShape, "circle"},
        {&DemoProfile::cameraBackground, "off"},
    };
    for (const Case& c : cases)
        p.*c.text = "wipe";
    p.cameraBackground = ""; // letter case and emptiness count as naming no case too
    p.transition = "Fade";
    p.nameTagSize.reset();
    p.nameTagSpot = "middle";
    p.presenterLogoName.reset();
    p.idleImageName = "../../.config/autostart/x.desktop";
    p.idleBackgroundName = ".";
    p.presenterPhotoName = "photos/me.jpg";
    p.musicTrack = "builtin:clouds";
    ProfileStore::apply(p, *settings, *scenes, *privacy);

    const DemoProfile live = snapshot();
    for (const Case& c : cases)
        EXPECT_EQ(live.*c.text, c.applied);
    EXPECT_EQ(live.nameTagSize, "medium");
    EXPECT_EQ(live.nameTagSpot, "lower");
    EXPECT_EQ(live.presenterLogoName, "");
    EXPECT_EQ(live.idleImageName, "");
    EXPECT_EQ(live.idleBackgroundName, "");
    EXPECT_EQ(live.presenterPhotoName, "");
    EXPECT_EQ(live.musicTrack, "builtin:clouds");
    EXPECT_TRUE(p.userFiles().isEmpty()) << "names outside the media folder are never files of ours";
}

TEST_F(ProfileStoreTest, ApplyCutsScenesAndSlotsAndAnnouncesOnlyAfterTheWholeApply) {
    DemoProfile p =
        DemoProfile::fresh("Six", {GuardedApp{"org.mail", "Mail"}}, {*PrivacyList::preset("Gmail")});
    p.stageText = "Last setting";
    for (const char* n : {"1", "2", "3", "4", "5", "6"})
        p.scenes << scene(n);
    p.pins = {PinnedSource{1, std::nullopt, "", "Screen 1", {}}, std::nullopt,
              PinnedSource{std::nullopt, 5, "A", "B", {}}};

    // Observers connected directly see the profile fully applied.
    QStringList seen;
    const auto look = [&](const char* who) {
        seen << QString("%1: %2 scenes, %3 sites, %4")
                    .arg(who)
                    .arg(scenes->scenes().size())
                    .arg(privacy->sites().size())
                    .arg(settings->stageText());
    };
    QObject::connect(scenes.get(), &SceneStore::changed, [&] { look("scenes"); });
    QObject::connect(privacy.get(), &PrivacyList::changed, [&] { look("privacy"); });
    int privacyWill = 0;
    QObject::connect(privacy.get(), &PrivacyList::willChange, [&] { ++privacyWill; });

    const PinSlots installed = ProfileStore::apply(p, *settings, *scenes, *privacy);
    EXPECT_EQ(seen, (QStringList{"scenes: 4 scenes, 1 sites, Last setting",
                                 "privacy: 4 scenes, 1 sites, Last setting"}));
    EXPECT_EQ(privacyWill, 1);
    EXPECT_EQ(scenes->scenes(), p.scenes.mid(0, 4));
    EXPECT_EQ(stored("scenes").size(), 4);
    EXPECT_EQ(privacy->apps(), p.guardedApps);
    EXPECT_EQ(stored("guardedApps").size(), 1);
    EXPECT_EQ(stored("privateSites").size(), 1);
    EXPECT_EQ(installed[0], p.pins[0]);
    EXPECT_EQ(installed[2], p.pins[2]);
    EXPECT_EQ(std::count(installed.begin(), installed.end(), std::nullopt), 7);

    for (int i = 0; i < 3; ++i)
        p.pins += p.pins;
    EXPECT_EQ(p.pins.size(), 24);
    EXPECT_EQ(ProfileStore::apply(p, *settings, *scenes, *privacy), normalizedPins(p.pins.mid(0, 9)));
}

TEST_F(ProfileStoreTest, DeletingRemovesOnlyFilesNoProfileAndNotTheLiveSettingsName) {
    const QDir media(sim.mediaFolder());
    ASSERT_TRUE(media.mkpath("."));
    for (const char* name : {"own.png", "shared.png", "live.png", "kept.m4a"}) {
        QFile f(media.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString outside = QDir(sim.mediaFolder()).filePath("../outside.png");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    auto store = loadProfiles();
    DemoProfile other = DemoProfile::fresh("Other", {}, {});
    other.presenterPhotoName = "shared.png";
    store->add(other);
    DemoProfile doomed = DemoProfile::fresh("Doomed", {}, {});
    doomed.idleImageName = "own.png";
    doomed.presenterLogoName = "shared.png";
    doomed.idleBackgroundName = "live.png";
    doomed.presenterPhotoName = "../outside.png";
    doomed.musicTrack = "builtin:clouds";
    doomed = *store->add(doomed);
    settings->setIdleBackgroundName("live.png");
    EXPECT_EQ(doomed.userFiles(), (QSet<QString>{"own.png", "shared.png", "live.png"}));

    const auto removal = store->remove(doomed.id);
    ASSERT_TRUE(removal);
    EXPECT_EQ(store->removeUnusedFiles(removal->removed, *settings, sim.mediaFolder()),
              QStringList{"own.png"});
    EXPECT_FALSE(media.exists("own.png"));
    for (const char* name : {"shared.png", "live.png", "kept.m4a"})
        EXPECT_TRUE(media.exists(name)) << name;
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(store->userFilesExcept(std::nullopt), QSet<QString>{"shared.png"});
    EXPECT_EQ(store->userFilesExcept(other.id), QSet<QString>{});
}

} // namespace
} // namespace vx

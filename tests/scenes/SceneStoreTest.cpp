#include "SetupFixture.h"

#include "base/StoredList.h"
#include "base/TraceLog.h"

#include <QRegularExpression>
#include <cmath>

namespace vx {
namespace {

using S = StageSettings;

class SceneStoreTest : public SetupFixture {
protected:
    // A stored scene object with every required key, changed by `edit`.
    static QJsonObject sceneObject(const QString& name, const std::function<void(QJsonObject&)>& edit = {}) {
        StageScene s;
        s.id = QUuid::createUuid();
        s.name = name;
        s.cameraCorner = QStringLiteral("topLeft");
        s.cameraShape = QStringLiteral("rounded");
        s.backdrop = QStringLiteral("midnight");
        s.transition = QStringLiteral("cube");
        QJsonObject o = s.toJson();
        if (edit) edit(o);
        return o;
    }
    static QByteArray array(const QList<QJsonObject>& objects) {
        QJsonArray a;
        for (const auto& o : objects)
            a.append(o);
        return QJsonDocument(a).toJson(QJsonDocument::Compact);
    }
    static QStringList names(const SceneStore& store) {
        QStringList out;
        for (const auto& s : store.scenes())
            out << s.name;
        return out;
    }
    SceneStore& reload() {
        scenes = std::make_unique<SceneStore>(defaults);
        return *scenes;
    }
};

TEST_F(SceneStoreTest, StoredFormIsOneCompactArrayWithUpperCaseIdsAndNoAbsentOptionals) {
    settings->setCameraZoom(1.5);
    settings->setCameraBackground(S::CameraBackground::blur);
    settings->setCameraCustom(QPointF(0.25, 0.75));
    StageScene withSource =
        StageScene::capture("Demo", *settings, PinnedSource{std::nullopt, 42, "Deckwriter", "Q3", {}});
    withSource.notes = QStringLiteral("Say hello");
    scenes->add(withSource);
    scenes->add(scene("Idle"));

    const QByteArray data = *defaults->dataValue("scenes");
    EXPECT_FALSE(data.contains('\n'));
    const QJsonArray a = stored("scenes");
    ASSERT_EQ(a.size(), 2);
    const QJsonObject first = a[0].toObject();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(first["id"].toString())
                    .hasMatch());
    EXPECT_EQ(first["source"].toObject(),
              (QJsonObject{{"app", "Deckwriter"}, {"title", "Q3"}, {"windowID", 42}}));
    EXPECT_EQ(first["cameraCorner"], "bottomRight");
    EXPECT_EQ(first["cameraBackground"], "blur");
    EXPECT_EQ(first["cameraZoom"], 1.5);
    EXPECT_EQ(first["cameraCustomX"], 0.25);
    EXPECT_EQ(first["transition"], "fade");
    EXPECT_EQ(first["notes"], "Say hello");
    EXPECT_EQ(first.size(), 21);
    // The idle scene has neither source nor notes: the keys are left out, not null.
    const QJsonObject second = a[1].toObject();
    EXPECT_EQ(second.size(), 19);
    EXPECT_FALSE(second.contains("source"));
    EXPECT_FALSE(second.contains("notes"));

    const QList<StageScene> saved = scenes->scenes();
    EXPECT_EQ(saved[0], withSource);
    EXPECT_EQ(reload().scenes(), saved);
}

TEST_F(SceneStoreTest, LoadRules) {
    struct Case {
        const char* name;
        QVariant stored; // none: nothing stored
        QStringList loaded;
        int keptAside;
    };
    const auto without = [](const char* key) { return [key](QJsonObject& o) { o.remove(key); }; };
    const auto with = [](const char* key, QJsonValue v) { return [key, v](QJsonObject& o) { o[key] = v; }; };
    const std::vector<Case> cases = {
        {"nothing stored", {}, {}, 0},
        {"not JSON", QByteArray("{oops"), {}, 1},
        {"an object, not an array", QByteArray(R"({"name":"A"})"), {}, 1},
        {"text instead of data", QString("[]"), {}, 1},
        {"empty array", QByteArray("[]"), {}, 0},
        {"one scene lacks stageText",
         array({sceneObject("A"), sceneObject("B", without("stageText")), sceneObject("C")}),
         {"A", "C"},
         1},
        {"a switch stored as a number",
         array({sceneObject("A", with("cameraOn", 1)), sceneObject("B")}),
         {"B"},
         1},
        {"a required key null", array({sceneObject("A", with("backdrop", QJsonValue::Null))}), {}, 1},
        {"an id in braces",
         array(
             {sceneObject("A", with("id", "{" + QUuid::createUuid().toString(QUuid::WithoutBraces) + "}"))}),
         {},
         1},
        {"a lower-case id",
         array({sceneObject("A", with("id", QUuid::createUuid().toString(QUuid::WithoutBraces)))}),
         {"A"},
         0},
        {"optionals absent, null or unknown keys",
         array({sceneObject("A", without("cameraZoom")), sceneObject("B", with("notes", QJsonValue::Null)),
                sceneObject("C", with("future", 7))}),
         {"A", "B", "C"},
         0},
        {"an optional of the wrong type", array({sceneObject("A", with("cameraZoom", "2"))}), {}, 1},
        {"a source without a title",
         array({sceneObject("A", with("source", QJsonObject{{"app", "X"}}))}),
         {},
         1},
        {"six scenes keep the first four",
         array({sceneObject("1"), sceneObject("2"), sceneObject("3"), sceneObject("4"), sceneObject("5"),
                sceneObject("6")}),
         {"1", "2", "3", "4"},
         2},
    };
    for (const Case& c : cases) {
        defaults->clear();
        if (c.stored.isValid()) defaults->set("scenes", c.stored);
        SceneStore& store = reload();
        EXPECT_EQ(names(store), c.loaded) << c.name;
        EXPECT_EQ(keptAside("scenes").size(), c.keptAside) << c.name;
        EXPECT_EQ(store.takeLoadProblem().has_value(), c.keptAside > 0) << c.name;
        // Loading never writes the list itself.
        EXPECT_EQ(defaults->object("scenes"), c.stored.isValid() ? std::optional(c.stored) : std::nullopt)
            << c.name;
    }
}

TEST_F(SceneStoreTest, AnUnreadableSceneIsKeptAsideAndReportedOnce) {
    const QJsonObject bad = sceneObject("Bad", [](QJsonObject& o) { o.remove("stageText"); });
    store("scenes", array({sceneObject("A"), bad}));
    SceneStore& first = reload();
    EXPECT_EQ(first.takeLoadProblem(), "Some saved scenes couldn't be loaded, so Velantrix kept them aside.");
    EXPECT_EQ(first.takeLoadProblem(), std::nullopt);
    EXPECT_EQ(keptAside("scenes"), (QVariantList{QJsonDocument(bad).toJson(QJsonDocument::Compact)}));

    // Not saved since: the same bad scene is found again but was kept already.
    EXPECT_EQ(reload().takeLoadProblem(), std::nullopt);
    EXPECT_EQ(keptAside("scenes").size(), 1);

    // Saving drops it from "scenes"; it stays aside.
    scenes->add(scene("B"));
    EXPECT_EQ(names(reload()), (QStringList{"A", "B"}));
    EXPECT_EQ(scenes->takeLoadProblem(), std::nullopt);
    EXPECT_EQ(keptAside("scenes").size(), 1);
}

// Each scene keeps the number of its stored place, so an unreadable one moves no other scene to a
// shortcut it was not saved under; a place past the fourth is kept aside as stored.
TEST_F(SceneStoreTest, AnUnreadableSceneLeavesItsNumberFree) {
    const QJsonObject bad = sceneObject("Bad", [](QJsonObject& o) { o.remove("stageText"); });
    const QJsonObject fifth = sceneObject("E", [](QJsonObject& o) { o["later"] = 7; });
    const QByteArray six = array({sceneObject("A"), bad, sceneObject("C"), sceneObject("D"), fifth,
                                  sceneObject("F", [](QJsonObject& o) { o.remove("name"); })});
    const auto numbers = [](const SceneStore& store) {
        QStringList out;
        for (qsizetype i = 0; i < store.scenes().size(); ++i)
            out << QString("%1:%2").arg(store.number(i)).arg(store.scenes()[i].name);
        return out;
    };
    const auto numbered = [](const SceneStore& store) {
        QStringList out;
        for (int n = 1; n <= 4; ++n)
            out << store.numbered(n).value_or(StageScene{}).name;
        return out;
    };
    store("scenes", six);
    reload();
    EXPECT_EQ(numbers(*scenes), (QStringList{"1:A", "3:C", "4:D"}));
    ASSERT_EQ(numbered(*scenes), (QStringList{"A", "", "C", "D"}));
    EXPECT_TRUE(scenes->takeLoadProblem());
    EXPECT_EQ(keptAside("scenes").size(), 3);
    EXPECT_TRUE(keptAside("scenes").contains(QJsonDocument(fifth).toJson(QJsonDocument::Compact)))
        << "kept as stored, keys of a later version included";

    // An update keeps the numbers, also at the next launch: the unread scene stays in its place.
    StageScene c = *scenes->numbered(3);
    c.transition = QStringLiteral("iris");
    scenes->update(c);
    EXPECT_EQ(numbers(*scenes), (QStringList{"1:A", "3:C", "4:D"}));
    EXPECT_EQ(stored("scenes")[1].toObject(), bad);
    EXPECT_EQ(numbers(reload()), (QStringList{"1:A", "3:C", "4:D"}));
    EXPECT_EQ(scenes->numbered(3)->transition, "iris");
    EXPECT_FALSE(scenes->takeLoadProblem()) << "nothing new was kept aside";

    // Edits of which scenes there are, or of their order, number them by position again.
    const std::vector<std::pair<const char*, std::function<void(SceneStore&)>>> edits = {
        {"add", [&](SceneStore& s) { s.add(scene("G")); }},
        {"remove", [&](SceneStore& s) { s.remove(s.scenes()[2].id); }},
        {"move", [&](SceneStore& s) { s.move(s.scenes()[1], +1); }},
        {"setAll", [&](SceneStore& s) { s.setAll(s.scenes()); }},
    };
    for (const auto& [name, edit] : edits) {
        store("scenes", six);
        SceneStore& loaded = reload();
        QSignalSpy changed(&loaded, &SceneStore::changed);
        edit(loaded);
        EXPECT_EQ(changed.count(), 1) << name;
        for (qsizetype i = 0; i < loaded.scenes().size(); ++i)
            EXPECT_EQ(loaded.number(i), i + 1) << name;
        EXPECT_EQ(stored("scenes").size(), loaded.scenes().size()) << name;
        EXPECT_EQ(numbered(reload()), numbered(loaded)) << name;
    }
    EXPECT_EQ(keptAside("scenes").size(), 3);
}

TEST_F(SceneStoreTest, EditsSaveAndAnnounceOncePerRealChange) {
    QSignalSpy will(scenes.get(), &SceneStore::willChange);
    QSignalSpy did(scenes.get(), &SceneStore::changed);
    const auto expectNotices = [&](int count, const char* what) {
        EXPECT_EQ(will.count(), count) << what;
        EXPECT_EQ(did.count(), count) << what;
    };
    QList<StageScene> six;
    for (const char* n : {"1", "2", "3", "4", "5", "6"})
        six << scene(n);

    scenes->setAll(six);
    EXPECT_EQ(names(*scenes), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(stored("scenes").size(), 4);
    expectNotices(1, "setAll");
    // The rest are kept aside, and said once, for what it is: they were read well.
    EXPECT_EQ(keptAside("scenes"),
              (QVariantList{elementText(six[4].toJson()), elementText(six[5].toJson())}));
    EXPECT_EQ(scenes->takeLoadProblem(), "Only four scenes are kept, so Velantrix put the rest aside.");

    scenes->add(six[4]);
    EXPECT_EQ(writes["scenes"], 1) << "a fifth scene is ignored";
    scenes->move(six[0], -1);
    scenes->move(six[3], +1);
    scenes->update(six[5]);
    EXPECT_EQ(writes["scenes"], 1) << "moves past the ends and updates of missing scenes write nothing";
    expectNotices(1, "nothing changed");

    scenes->move(six[0], +1);
    EXPECT_EQ(names(*scenes), (QStringList{"2", "1", "3", "4"}));
    scenes->remove(six[2].id);
    EXPECT_EQ(names(*scenes), (QStringList{"2", "1", "4"}));
    StageScene renamed = six[3];
    renamed.name = "Four";
    scenes->update(renamed);
    EXPECT_EQ(names(*scenes), (QStringList{"2", "1", "Four"}));
    expectNotices(4, "move, remove, update");

    scenes->remove(QUuid::createUuid());
    EXPECT_EQ(writes["scenes"], 5) << "removing an unknown id writes the list again";
    expectNotices(4, "but announces nothing");

    EXPECT_EQ(names(reload()), (QStringList{"2", "1", "Four"}));
    // The same six again: nothing new is kept aside, so nothing is said.
    scenes->setAll(six);
    EXPECT_EQ(scenes->takeLoadProblem(), std::nullopt);
}

TEST_F(SceneStoreTest, ScenesWithNumbersThatAreNotFiniteAreNeverStored) {
    StageScene good = scene("Good");
    scenes->add(good);
    for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        StageScene s = scene("Bad");
        s.cameraZoom = bad;
        scenes->add(s);
        StageScene changed = good;
        changed.cameraSize = bad;
        scenes->update(changed);
        scenes->setAll({good, s});
    }
    EXPECT_EQ(scenes->scenes(), QList<StageScene>{good});
    EXPECT_EQ(reload().scenes(), QList<StageScene>{good});
}

TEST_F(SceneStoreTest, ApplyPushesTheLookAndKeepsWhatItCannotRead) {
    settings->setCameraZoom(1.7);
    settings->setCameraBackground(S::CameraBackground::cutout);
    settings->setCameraCorner(S::Corner::topRight);
    settings->setCameraShape(S::CameraShape::tall);
    settings->setBackdrop(S::Backdrop::graphite);
    settings->setTransition(S::Transition::slide);

    StageScene s;
    s.cameraCorner = "nowhere";
    s.cameraShape = "hexagon";
    s.backdrop = "plaid";
    s.transition = "cube";
    s.cameraBackground = "sparkles";
    s.cameraCustomX = 0.1;
    s.cameraCustomY = 0.9;
    s.cameraSize = 0.35;
    s.soloOn = true; // without the camera
    s.spotlightOn = s.zoomOn = s.textOn = s.fillStage = true;
    s.stageText = "Q&A";
    SceneStore::apply(s, *settings);

    // Texts that name no case and absent optionals keep the current settings.
    EXPECT_EQ(settings->cameraCorner(), S::Corner::topRight);
    EXPECT_EQ(settings->cameraShape(), S::CameraShape::tall);
    EXPECT_EQ(settings->backdrop(), S::Backdrop::graphite);
    EXPECT_EQ(settings->cameraBackground(), S::CameraBackground::cutout);
    EXPECT_EQ(settings->cameraZoom(), 1.7);
    // The scene's transition is for the switch only.
    EXPECT_EQ(settings->transition(), S::Transition::slide);
    EXPECT_EQ(s.switchTransition(), S::Transition::cube);
    // Everything else is set; just me never stays on without the camera.
    EXPECT_EQ(settings->cameraCustom(), QPointF(0.1, 0.9));
    EXPECT_EQ(settings->cameraSize(), 0.35);
    EXPECT_FALSE(settings->cameraOn());
    EXPECT_FALSE(settings->soloOn());
    EXPECT_TRUE(settings->spotlightOn() && settings->zoomOn() && settings->textOn() && settings->fillStage());
    EXPECT_FALSE(settings->haloOn());
    EXPECT_EQ(settings->stageText(), "Q&A");
    // Effect switches are remembered as any change of them is.
    EXPECT_EQ(defaults->boolValue("on.spotlightOn"), true);

    s.cameraOn = true;
    s.cameraZoom = 2.5;
    s.cameraBackground = "blur";
    s.transition = "wipe";
    SceneStore::apply(s, *settings);
    EXPECT_TRUE(settings->cameraOn() && settings->soloOn());
    EXPECT_EQ(settings->cameraZoom(), 2.5);
    EXPECT_EQ(settings->cameraBackground(), S::CameraBackground::blur);
    EXPECT_EQ(s.switchTransition(), S::Transition::fade);
}

TEST_F(SceneStoreTest, Summary) {
    struct Case {
        std::function<void(StageScene&)> set;
        const char* summary;
    };
    const std::vector<Case> cases = {
        {[](StageScene&) {}, "Idle stage"},
        {[](StageScene& s) { s.haloOn = s.fillStage = true; }, "Idle stage"},
        {[](StageScene& s) {
             s.source = PinnedSource{std::nullopt, 3, "Deckwriter", "", {}};
             s.soloOn = s.cameraOn = s.zoomOn = s.textOn = true;
             s.stageText = "Q&A";
         },
         "Deckwriter, just me, zoom, \u201CQ&A\u201D"},
        {[](StageScene& s) {
             s.source = PinnedSource{7, std::nullopt, "", "Screen 1", {}};
             s.cameraOn = s.spotlightOn = s.textOn = true;
         },
         "Screen 1, camera, spotlight"},
    };
    for (const Case& c : cases) {
        StageScene s;
        c.set(s);
        EXPECT_EQ(s.summary(), QString::fromUtf8(c.summary));
    }
}

} // namespace
} // namespace vx

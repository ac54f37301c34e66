#include "model/StageSettings.h"
#include "base/Defaults.h"
#include "platform/sim/SimPlatform.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

using namespace vx;
using S = StageSettings;

namespace {

struct Fixture {
    SimPlatform sim;
    std::shared_ptr<Defaults> defaults = Defaults::inMemory("app");
    std::unique_ptr<StageSettings> load() { return std::make_unique<StageSettings>(defaults, sim.paths); }
};

} // namespace

TEST(StageSettings, EmptyDefaultsGiveEveryDefaultAndWriteOnlyTheRememberedSwitches) {
    Fixture f;
    auto s = f.load();
    EXPECT_TRUE(s->rememberSetup());
    EXPECT_EQ(s->cameraCorner(), S::Corner::bottomRight);
    EXPECT_EQ(s->cameraCustom(), QPointF(0.5, 0.5));
    EXPECT_DOUBLE_EQ(s->cameraSize(), 0.28);
    EXPECT_EQ(s->idleLogo(), S::IdleLogo::app);
    EXPECT_EQ(s->transition(), S::Transition::fade);
    EXPECT_DOUBLE_EQ(s->drawFadeSeconds(), 5.0);
    EXPECT_EQ(s->idleTitle(), "Back in a moment");
    EXPECT_EQ(s->countdownTitle(), "Starting soon");
    EXPECT_EQ(s->musicTrack(), "builtin:morning-coffee");
    EXPECT_EQ(s->frameRate(), 30);
    EXPECT_TRUE(s->stageHidden());
    EXPECT_EQ(s->nameTagSpot(), S::NameTagSpot::lower);
    EXPECT_EQ(s->drawColor(), S::HaloColor::amber);
    EXPECT_EQ(s->haloColor(), S::HaloColor::white);
    for (bool on : {s->cameraOn(), s->soloOn(), s->spotlightOn(), s->haloOn(), s->zoomOn(), s->drawOn(),
                    s->textOn(), s->keysOn(), s->quietOn(), s->liveCaptionsOn()})
        EXPECT_FALSE(on);
    QStringList expected{"on.haloOn", "on.keysOn", "on.quietOn", "on.spotlightOn", "on.textOn", "on.zoomOn"};
    EXPECT_EQ(f.defaults->keys(), expected);
    for (const auto& k : expected)
        EXPECT_EQ(f.defaults->boolValue(k), false);
}

// One stored state and what it must load as.
struct LoadCase {
    const char* name;
    QVariantMap stored;
    std::function<void(const StageSettings&)> check;
};

TEST(StageSettings, LoadRules) {
    const std::vector<LoadCase> cases = {
        {"transition in other letters falls back to fadeBetween",
         {{"transition", "Fade"}, {"fadeBetween", false}},
         [](const S& s) { EXPECT_EQ(s.transition(), S::Transition::cut); }},
        {"fadeBetween true",
         {{"fadeBetween", true}},
         [](const S& s) { EXPECT_EQ(s.transition(), S::Transition::fade); }},
        {"transition case name wins",
         {{"transition", "cube"}, {"fadeBetween", false}},
         [](const S& s) { EXPECT_EQ(s.transition(), S::Transition::cube); }},
        {"drawFadeSeconds whole number",
         {{"drawFadeSeconds", 3}, {"drawFades", false}},
         [](const S& s) { EXPECT_DOUBLE_EQ(s.drawFadeSeconds(), 3.0); }},
        {"drawFades false",
         {{"drawFades", false}},
         [](const S& s) { EXPECT_DOUBLE_EQ(s.drawFadeSeconds(), 0.0); }},
        {"drawFades true",
         {{"drawFades", true}},
         [](const S& s) { EXPECT_DOUBLE_EQ(s.drawFadeSeconds(), 5.0); }},
        {"drawFadeSeconds as text is no number",
         {{"drawFadeSeconds", "3"}, {"drawFades", false}},
         [](const S& s) { EXPECT_DOUBLE_EQ(s.drawFadeSeconds(), 0.0); }},
        {"idle image without idleLogo",
         {{"idleImageName", "idle-1.png"}},
         [](const S& s) { EXPECT_EQ(s.idleLogo(), S::IdleLogo::own); }},
        {"idleLogo none whatever the image",
         {{"idleLogo", "none"}, {"idleImageName", "idle-1.png"}},
         [](const S& s) { EXPECT_EQ(s.idleLogo(), S::IdleLogo::none); }},
        {"known built-in track",
         {{"musicTrack", "builtin:autumn"}},
         [](const S& s) { EXPECT_EQ(s.musicTrack(), "builtin:autumn"); }},
        {"unknown built-in track",
         {{"musicTrack", "builtin:jazz"}},
         [](const S& s) { EXPECT_EQ(s.musicTrack(), "builtin:morning-coffee"); }},
        {"media file track",
         {{"musicTrack", "music-1700000000.mp3"}},
         [](const S& s) { EXPECT_EQ(s.musicTrack(), "music-1700000000.mp3"); }},
        {"cameraCustom one number",
         {{"cameraCustom", QVariantList{0.2}}},
         [](const S& s) { EXPECT_EQ(s.cameraCustom(), QPointF(0.5, 0.5)); }},
        {"cameraCustom three numbers",
         {{"cameraCustom", QVariantList{0.1, 0.2, 0.3}}},
         [](const S& s) { EXPECT_EQ(s.cameraCustom(), QPointF(0.5, 0.5)); }},
        {"cameraCustom text and number",
         {{"cameraCustom", QVariantList{"0.1", 0.2}}},
         [](const S& s) { EXPECT_EQ(s.cameraCustom(), QPointF(0.5, 0.5)); }},
        {"cameraCustom two numbers",
         {{"cameraCustom", QVariantList{0.25, 0.75}}},
         [](const S& s) { EXPECT_EQ(s.cameraCustom(), QPointF(0.25, 0.75)); }},
        {"countdownMinutes fraction",
         {{"countdownMinutes", 7.5}},
         [](const S& s) { EXPECT_EQ(s.countdownMinutes(), 5); }},
        {"countdownMinutes digits text",
         {{"countdownMinutes", "7"}},
         [](const S& s) { EXPECT_EQ(s.countdownMinutes(), 5); }},
        {"frameRate 60", {{"frameRate", 60}}, [](const S& s) { EXPECT_EQ(s.frameRate(), 60); }},
        {"frameRate 60.0 converts without loss",
         {{"frameRate", 60.0}},
         [](const S& s) { EXPECT_EQ(s.frameRate(), 60); }},
        {"stageCovered false",
         {{"stageCovered", false}, {"stageHidden", true}},
         [](const S& s) { EXPECT_FALSE(s.stageHidden()); }},
        {"Bool never read from text",
         {{"glowOn", "false"}, {"nameTagOn", 0}},
         [](const S& s) {
             EXPECT_TRUE(s.glowOn());
             EXPECT_TRUE(s.nameTagOn());
         }},
        {"number read from a whole number",
         {{"cameraSize", 1}},
         [](const S& s) { EXPECT_DOUBLE_EQ(s.cameraSize(), 1.0); }},
        {"enumeration names are exact",
         {{"cameraCorner", "Center"}, {"nameTagSpot", "center"}, {"backdrop", " white"}},
         [](const S& s) {
             EXPECT_EQ(s.cameraCorner(), S::Corner::bottomRight);
             EXPECT_EQ(s.nameTagSpot(), S::NameTagSpot::lower);
             EXPECT_EQ(s.backdrop(), S::Backdrop::black);
         }},
        {"both middles are their own",
         {{"cameraCorner", "center"}, {"nameTagSpot", "centre"}},
         [](const S& s) {
             EXPECT_EQ(s.cameraCorner(), S::Corner::center);
             EXPECT_EQ(s.nameTagSpot(), S::NameTagSpot::centre);
         }},
        {"remembered switches restored",
         {{"on.zoomOn", true}, {"on.keysOn", true}},
         [](const S& s) {
             EXPECT_TRUE(s.zoomOn());
             EXPECT_TRUE(s.keysOn());
             EXPECT_FALSE(s.spotlightOn());
         }},
        {"remembered switches ignored while rememberSetup is off",
         {{"rememberSetup", false}, {"on.zoomOn", true}},
         [](const S& s) { EXPECT_FALSE(s.zoomOn()); }},
        {"text switch key is not read with a text value",
         {{"on.textOn", "yes"}},
         [](const S& s) { EXPECT_FALSE(s.textOn()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            f.defaults->set(it.key(), it.value());
        const QVariantMap before = [&] {
            QVariantMap m;
            for (const auto& k : f.defaults->keys())
                m.insert(k, *f.defaults->object(k));
            return m;
        }();
        auto s = f.load();
        c.check(*s);
        // Migrations stay in memory: nothing stored is rewritten except the "on." keys.
        for (auto it = before.begin(); it != before.end(); ++it)
            if (!it.key().startsWith("on."))
                EXPECT_EQ(*f.defaults->object(it.key()), it.value()) << it.key().toStdString();
    }
}

TEST(StageSettings, AssignmentsSaveEvenTheSameValueAndAnnounceOnlyARealChange) {
    Fixture f;
    auto s = f.load();
    QSignalSpy will(s.get(), &StageSettings::willChange);
    QSignalSpy changed(s.get(), &StageSettings::changed);
    f.defaults->remove("cameraSize");
    s->setCameraSize(s->cameraSize());
    EXPECT_EQ(will.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(f.defaults->doubleValue("cameraSize"), 0.28);

    // A change names the setting, before it is stored and after it is saved.
    double seenBefore = 0;
    QObject::connect(s.get(), &StageSettings::willChange, [&] { seenBefore = s->cameraSize(); });
    s->setCameraSize(0.31);
    EXPECT_DOUBLE_EQ(seenBefore, 0.28);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<StageSettings::Setting>(), StageSettings::Setting::cameraSize);

    s->setStageHidden(false);
    EXPECT_EQ(f.defaults->boolValue("stageCovered"), false);
    EXPECT_FALSE(f.defaults->contains("stageHidden"));
    s->setCameraCustom({0.1, 0.9});
    EXPECT_EQ(f.defaults->arrayValue("cameraCustom"), (QVariantList{0.1, 0.9}));
    s->setTransition(S::Transition::iris);
    EXPECT_EQ(f.defaults->stringValue("transition"), "iris");
    s->setCountdownMinutes(12);
    EXPECT_EQ(f.defaults->object("countdownMinutes")->typeId(), QMetaType::LongLong);
    s->setFrameRate(60);
    EXPECT_EQ(f.defaults->intValue("frameRate"), 60);
    s->setZoomLevel(2.0);
    EXPECT_EQ(f.defaults->object("zoomLevel")->typeId(), QMetaType::Double);

    // Round trip: a new store reads back what was assigned.
    auto again = f.load();
    EXPECT_FALSE(again->stageHidden());
    EXPECT_EQ(again->cameraCustom(), QPointF(0.1, 0.9));
    EXPECT_EQ(again->transition(), S::Transition::iris);
}

TEST(StageSettings, NumbersThatAreNotFiniteAreNeitherStoredNorRead) {
    Fixture f;
    f.defaults->set("zoomLevel", std::nan(""));
    f.defaults->set("cameraCustom", QVariantList{0.2, double(INFINITY)});
    auto s = f.load();
    EXPECT_EQ(s->zoomLevel(), 2.0);
    EXPECT_EQ(s->cameraCustom(), QPointF(0.5, 0.5));

    QSignalSpy will(s.get(), &StageSettings::willChange);
    s->setCameraSize(0.4);
    for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        s->setCameraSize(bad);
        s->setCameraCustom(QPointF(0.3, bad));
    }
    EXPECT_EQ(will.count(), 1);
    EXPECT_EQ(s->cameraSize(), 0.4);
    EXPECT_EQ(f.defaults->doubleValue("cameraSize"), 0.4);
    EXPECT_EQ(s->cameraCustom(), QPointF(0.5, 0.5));
}

TEST(StageSettings, SwitchesAndTheSoloInvariant) {
    Fixture f;
    auto s = f.load();
    QSignalSpy will(s.get(), &StageSettings::willChange);
    s->setSoloOn(true); // camera is off: solo ends off, observers see two changes
    EXPECT_FALSE(s->soloOn());
    EXPECT_EQ(will.count(), 2);

    s->setCameraOn(true);
    s->setSoloOn(true);
    EXPECT_TRUE(s->soloOn());
    EXPECT_FALSE(f.defaults->contains("cameraOn")); // never saved by the store
    EXPECT_FALSE(f.defaults->contains("soloOn"));

    s->setZoomOn(true);
    EXPECT_EQ(f.defaults->boolValue("on.zoomOn"), true);
    s->setRememberSetup(false);
    s->setZoomOn(false);
    EXPECT_EQ(f.defaults->boolValue("on.zoomOn"), true); // nothing written while not remembering
    s->setRememberSetup(true);
    EXPECT_EQ(f.defaults->boolValue("on.zoomOn"), true); // turning it on writes nothing either
}

TEST(StageSettingsEnums, CaseNamesRoundTripAndHelpers) {
    auto roundTrips = [](auto cases) {
        for (auto c : cases)
            EXPECT_EQ(fromRawValue<decltype(c)>(rawValue(c)), c);
    };
    roundTrips(allCases<S::Corner>());
    roundTrips(allCases<S::CameraShape>());
    roundTrips(allCases<S::CameraBackground>());
    roundTrips(allCases<S::DrawTool>());
    roundTrips(allCases<S::HaloColor>());
    roundTrips(allCases<S::IdleLogo>());
    roundTrips(allCases<S::PresenterSpot>());
    roundTrips(allCases<S::Backdrop>());
    roundTrips(allCases<S::StageShape>());
    roundTrips(allCases<S::Transition>());
    roundTrips(allCases<S::Motion>());
    roundTrips(allCases<S::Direction>());
    roundTrips(allCases<S::NameTagSpot>());
    roundTrips(allCases<S::NameTagSize>());

    EXPECT_EQ(fromRawValue<S::Transition>("Fade"), std::nullopt);
    EXPECT_EQ(fromRawValue<S::Transition>(""), std::nullopt);
    EXPECT_EQ(fromRawValue<S::Corner>("centre"), std::nullopt);
    EXPECT_EQ(fromRawValue<S::NameTagSpot>("center"), std::nullopt);

    QStringList titles;
    for (auto t : allCases<S::Transition>())
        titles << transitionTitle(t);
    EXPECT_EQ(titles.join(','), "Cut,Fade,Slide,Zoom,Flip,Cube,Iris,Blur");
    QStringList directional;
    for (auto t : allCases<S::Transition>())
        if (usesDirection(t)) directional << rawValue(t);
    EXPECT_EQ(directional.join(','), "slide,flip,cube");
    QStringList top;
    for (auto spot : allCases<S::NameTagSpot>())
        if (isTop(spot)) top << rawValue(spot);
    EXPECT_EQ(top.join(','), "topLeft,top,topRight");
    EXPECT_EQ(haloColor(S::HaloColor::amber), QColor::fromRgbF(1.0f, 0.74f, 0.2f));
}

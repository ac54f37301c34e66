#include "model/ShortcutStore.h"
#include "base/Defaults.h"
#include "platform/sim/SimKeyNames.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vx;

namespace {

constexpr int kCtrlOpt = KeyCombo::control | KeyCombo::option;

QStringList allNames() {
    QStringList names;
    for (StageAction a : allCases<StageAction>())
        names << rawValue(a);
    return names;
}

struct Store {
    std::shared_ptr<Defaults> defaults = Defaults::inMemory("standard");

    void setStored(const QByteArray& json) { defaults->set("shortcuts", json); }
    void setKnown(const QStringList& names) { defaults->set("shortcutsKnown", names); }
    ShortcutStore::Bindings stored() const {
        return ShortcutStore::decode(defaults->dataValue("shortcuts").value_or(QByteArray())).value();
    }
    QStringList known() const {
        return defaults->object("shortcutsKnown").value_or(QVariant()).toStringList();
    }
};

} // namespace

TEST(ShortcutStore, DefaultTable) {
    SimKeyNames us;
    const std::map<StageAction, const char*> expected{
        {StageAction::shareWindow, "Ctrl+Alt+Tab"},  {StageAction::shareScreen, "Ctrl+Alt+W"},
        {StageAction::follow, "Ctrl+Alt+A"},       {StageAction::stop, "Ctrl+Alt+X"},
        {StageAction::next, "Ctrl+Alt+."},         {StageAction::previous, "Ctrl+Alt+,"},
        {StageAction::camera, "Ctrl+Alt+V"},       {StageAction::solo, "Ctrl+Alt+M"},
        {StageAction::spotlight, "Ctrl+Alt+S"},    {StageAction::halo, "Ctrl+Alt+H"},
        {StageAction::zoom, "Ctrl+Alt+Z"},         {StageAction::draw, "Ctrl+Alt+P"},
        {StageAction::text, "Ctrl+Alt+Y"},         {StageAction::freeze, "Ctrl+Alt+B"},
        {StageAction::clear, "Ctrl+Alt+O"},        {StageAction::record, "Ctrl+Alt+R"},
        {StageAction::liveCaptions, "Ctrl+Alt+L"}, {StageAction::keys, "Ctrl+Alt+N"},
        {StageAction::quiet, "Ctrl+Alt+Q"},        {StageAction::scene1, "Ctrl+Alt+Super+1"},
        {StageAction::scene4, "Ctrl+Alt+Super+4"},      {StageAction::profile1, "Ctrl+Alt+Shift+1"},
        {StageAction::profile4, "Ctrl+Alt+Shift+4"},    {StageAction::slot1, "Ctrl+Alt+1"},
        {StageAction::slot2, "Ctrl+Alt+2"},        {StageAction::slot3, "Ctrl+Alt+3"},
        {StageAction::slot4, "Ctrl+Alt+4"},        {StageAction::slot5, "Ctrl+Alt+5"},
        {StageAction::slot6, "Ctrl+Alt+6"},        {StageAction::slot7, "Ctrl+Alt+7"},
        {StageAction::slot8, "Ctrl+Alt+8"},        {StageAction::slot9, "Ctrl+Alt+9"},
    };
    const auto defaults = ShortcutStore::defaultBindings();
    EXPECT_EQ(defaults.size(), 36);
    for (const auto& [action, text] : expected)
        EXPECT_EQ(defaults.value(rawValue(action)).displayText(&us), QString::fromUtf8(text))
            << rawValue(action).toStdString();
    for (StageAction none : {StageAction::cameraCorner, StageAction::cameraShape, StageAction::pauseGuard,
                             StageAction::music, StageAction::readyToShare})
        EXPECT_FALSE(defaults.contains(rawValue(none)));
    QSet<KeyCombo> combos;
    for (const KeyCombo& c : defaults)
        combos.insert(c);
    EXPECT_EQ(combos.size(), defaults.size()) << "no two defaults share a combination";
}

TEST(ShortcutStore, FirstLaunchUsesDefaultsAndMarksEveryActionKnown) {
    Store s;
    ShortcutStore store(s.defaults);
    EXPECT_EQ(store.bindings(), ShortcutStore::defaultBindings());
    EXPECT_EQ(s.known(), allNames());
    EXPECT_FALSE(s.defaults->contains("shortcuts")); // the defaults come back by themselves
    EXPECT_FALSE(store.suspended());
}

TEST(ShortcutStore, MergesDefaultsOfNewActionsAndKeepsThem) {
    // An older version knew neither record nor zoom; shareWindow was moved to Ctrl+Alt+R.
    Store s;
    s.setStored(R"({"shareWindow":{"keyCode":15,"modifiers":6144},"camera":{"keyCode":9,"modifiers":6144}})");
    {
        ShortcutStore store(s.defaults);
        const ShortcutStore::Bindings expected{
            {"shareWindow", {15, kCtrlOpt}}, {"camera", {9, kCtrlOpt}}, {"zoom", {6, kCtrlOpt}}};
        EXPECT_EQ(store.bindings(), expected)
            << "record's combination is taken; other unbound actions stay unbound";
        EXPECT_EQ(s.known(), allNames());
        EXPECT_EQ(s.stored(), expected) << "the merged default is saved, not only marked known";
    }
    ShortcutStore again(s.defaults);
    EXPECT_TRUE(again.combo(StageAction::zoom).has_value());
}

TEST(ShortcutStore, MergeFollowsTheKnownList) {
    struct Case {
        const char* name;
        QStringList known;
        bool slot9Added;
    } cases[] = {
        {"all known: an unbound action stays unbound", allNames(), false},
        {"slot9 new",
         [] {
             auto k = allNames();
             k.removeAll("slot9");
             return k;
         }(),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        const QByteArray stored = R"({"stop":{"keyCode":7,"modifiers":6144}})";
        s.setStored(stored);
        s.setKnown(c.known);
        ShortcutStore store(s.defaults);
        EXPECT_EQ(store.combo(StageAction::slot9).has_value(), c.slot9Added);
        EXPECT_EQ(store.combo(StageAction::stop), (KeyCombo{7, kCtrlOpt}));
        EXPECT_EQ(store.bindings().size(), c.slot9Added ? 2 : 1);
        if (!c.slot9Added) EXPECT_EQ(s.defaults->dataValue("shortcuts"), stored) << "nothing rewritten";
    }
    // A default whose combination another action holds is not merged even for a new action.
    Store s;
    s.setStored(R"({"stop":{"keyCode":25,"modifiers":6144}})"); // Ctrl+Alt+9
    auto known = allNames();
    known.removeAll("slot9");
    s.setKnown(known);
    ShortcutStore store(s.defaults);
    EXPECT_FALSE(store.combo(StageAction::slot9).has_value());
}

TEST(ShortcutStore, SettingsWrittenBeforeLoadAndSaveInTheSameForm) {
    Store s;
    const QByteArray written = R"({"shareWindow":{"keyCode":48,"modifiers":6144},)"
                               R"("scene1":{"keyCode":18,"modifiers":6400},"zoom":{"keyCode":6,"modifiers":4608}})";
    s.setStored(written);
    s.setKnown(allNames());
    ShortcutStore store(s.defaults);
    SimKeyNames us;
    EXPECT_EQ(store.combo(StageAction::shareWindow)->displayText(&us), "Ctrl+Alt+Tab");
    EXPECT_EQ(store.combo(StageAction::scene1)->displayText(&us), "Ctrl+Alt+Super+1");
    EXPECT_EQ(store.combo(StageAction::zoom)->displayText(&us), "Ctrl+Shift+Z");
    store.save();
    EXPECT_EQ(QJsonDocument::fromJson(s.defaults->dataValue("shortcuts").value_or(QByteArray())).object(),
              QJsonDocument::fromJson(written).object())
        << "key codes and modifier bits, never the names shown";
}

TEST(ShortcutStore, UnreadableDataFallsBackToDefaults) {
    const char* bad[] = {
        "not json",
        R"([{"keyCode":1,"modifiers":0}])",
        R"({"stop":{"keyCode":"7","modifiers":6144}})",
        R"({"stop":{"keyCode":7}})",
        R"({"stop":7})",
        R"({"stop":{"keyCode":7,"modifiers":6144},"oldAction":{"keyCode":1}})", // one bad entry spoils all
    };
    for (const char* data : bad) {
        SCOPED_TRACE(data);
        Store s;
        s.setStored(data);
        s.setKnown(allNames());
        ShortcutStore store(s.defaults);
        EXPECT_EQ(store.bindings(), ShortcutStore::defaultBindings());
        EXPECT_EQ(s.defaults->dataValue("shortcuts"), QByteArray(data)) << "kept until the next save";
    }
    Store text; // a text where data belongs is no data
    text.defaults->set("shortcuts", QStringLiteral(R"({"stop":{"keyCode":7,"modifiers":6144}})"));
    EXPECT_EQ(ShortcutStore(text.defaults).bindings(), ShortcutStore::defaultBindings());
}

TEST(ShortcutStore, KnownListThatIsNotTextsMeansLegacy) {
    Store s;
    s.setStored(R"({"stop":{"keyCode":7,"modifiers":6144}})");
    s.defaults->set("shortcutsKnown", QVariantList{"stop", 3});
    ShortcutStore store(s.defaults);
    EXPECT_EQ(store.bindings().size(), 3); // stop, record and zoom
    EXPECT_EQ(store.combo(StageAction::record), (KeyCombo{15, kCtrlOpt}));
}

TEST(ShortcutStore, UnknownActionsAreDroppedAndGoneAfterSave) {
    Store s;
    s.setStored(R"({"stop":{"keyCode":7,"modifiers":6144},"teleport":{"keyCode":17,"modifiers":6144}})");
    s.setKnown(allNames());
    ShortcutStore store(s.defaults);
    EXPECT_EQ(store.bindings().keys(), QStringList{"stop"});
    EXPECT_FALSE(store.isBound(17, kCtrlOpt));
    EXPECT_TRUE(store.isBound(7, kCtrlOpt));
    EXPECT_FALSE(store.isBound(7, KeyCombo::control));
    store.save();
    EXPECT_EQ(s.stored().keys(), QStringList{"stop"});
}

TEST(ShortcutStore, BindingMovesACombinationAndSaves) {
    Store s;
    ShortcutStore store(s.defaults);
    int changes = 0;
    store.onChange = [&] { ++changes; };
    QSignalSpy published(&store, &ShortcutStore::bindingsChanged);

    store.setCombo(KeyCombo{1, kCtrlOpt}, StageAction::draw); // Ctrl+Alt+S, spotlight's
    EXPECT_FALSE(store.combo(StageAction::spotlight).has_value());
    EXPECT_EQ(store.combo(StageAction::draw), (KeyCombo{1, kCtrlOpt}));
    EXPECT_EQ(s.stored(), store.bindings());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(published.count(), 1);

    store.setCombo(std::nullopt, StageAction::music); // never bound
    EXPECT_EQ(changes, 2);
    store.setCombo(std::nullopt, StageAction::draw);
    EXPECT_FALSE(store.isBound(1, kCtrlOpt));
    EXPECT_FALSE(s.stored().contains("draw"));
    EXPECT_EQ(changes, 3);
}

TEST(ShortcutStore, SuspendingCallsOnChangeWithoutSaving) {
    Store s;
    ShortcutStore store(s.defaults);
    int changes = 0;
    store.onChange = [&] { ++changes; };
    store.setSuspended(true);
    EXPECT_TRUE(store.suspended());
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(s.defaults->contains("shortcuts"));
    store.setSuspended(false);
    EXPECT_EQ(changes, 2);
}

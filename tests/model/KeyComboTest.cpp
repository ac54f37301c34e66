#include "model/KeyCombo.h"
#include "model/StageAction.h"
#include "platform/sim/SimKeyNames.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vx;

TEST(StageAction, CasesIdsGroupsAndTitles) {
    const auto all = allCases<StageAction>();
    ASSERT_EQ(all.size(), 41u);
    for (StageAction a : all) {
        EXPECT_EQ(fromRawValue<StageAction>(rawValue(a)), a);
        EXPECT_FALSE(title(a).isEmpty()) << rawValue(a).toStdString();
    }
    EXPECT_EQ(hotkeyID(StageAction::shareWindow), 1u);
    EXPECT_EQ(hotkeyID(StageAction::slot9), 41u);
    for (const char* bad : {"ShareWindow", "slot10", "", "scene 1"})
        EXPECT_EQ(fromRawValue<StageAction>(bad), std::nullopt) << bad;

    EXPECT_EQ(StageActions::generalActions().size(), 24u);
    EXPECT_EQ(StageActions::generalActions().back(), StageAction::readyToShare);
    EXPECT_EQ(StageActions::sceneActions().front(), StageAction::scene1);
    EXPECT_EQ(StageActions::profileActions().back(), StageAction::profile4);
    EXPECT_EQ(StageActions::slotActions().size(), 9u);

    EXPECT_EQ(title(StageAction::shareWindow), "Put the window I'm in on stage");
    EXPECT_EQ(title(StageAction::readyToShare), "Put the stage window first in the share list");
    EXPECT_EQ(title(StageAction::scene1), "Scene 1");
    EXPECT_EQ(title(StageAction::profile4), "Profile 4");
    EXPECT_EQ(title(StageAction::slot9), "Pinned source 9");
}

TEST(KeyCombo, DisplayTextsAndKeyNames) {
    SimKeyNames us;
    SimKeyNames custom;
    custom.setUntranslatable(50);
    custom.setName(12, QStringLiteral("ß"));
    custom.setName(0, QStringLiteral("\u0444")); // ф
    custom.setName(24, QStringLiteral("+"));
    struct Case {
        KeyCombo combo;
        const KeyNames* layout;
        const char* text;
    } cases[] = {
        {{48, 0x1800}, &us, "Ctrl+Alt+Tab"},      {{13, 0x1800}, &us, "Ctrl+Alt+W"},
        {{47, 0x1800}, &us, "Ctrl+Alt+."},        {{18, 0x1900}, &us, "Ctrl+Alt+Super+1"},
        {{21, 0x1A00}, &us, "Ctrl+Alt+Shift+4"},  {{40, 0x1B00}, &us, "Ctrl+Alt+Shift+Super+K"},
        {{122, 0x100}, &us, "Super+F1"},          {{111, 0}, &us, "F12"},
        {{36, 0x200}, &us, "Shift+Enter"},        {{49, 0}, &us, "Space"},
        {{53, 0}, &us, "Esc"},                    {{51, 0}, &us, "Backspace"},
        {{126, 0x1000}, &us, "Ctrl+↑"},           {{50, 0}, &custom, "Key 50"},
        {{12, 0x800}, &custom, "Alt+SS"},         {{0, 0x1000}, &custom, "Ctrl+\u0424"},
        {{0, 0}, nullptr, "Key 0"},               {{115, 0}, &us, "Key 115"}, // Home prints nothing
        {{24, 0x1000}, &custom, "Ctrl++"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.combo.displayText(c.layout), QString::fromUtf8(c.text))
            << c.combo.keyCode << " " << c.combo.modifiers;
}

TEST(KeyCombo, CapsAndSpokenForm) {
    const struct {
        const char* text;
        QStringList caps;
        const char* spoken;
    } cases[] = {
        {"Ctrl+Alt+Tab", {"Ctrl", "Alt", "Tab"}, "Control Alt Tab"},
        {"Ctrl+Alt+V", {"Ctrl", "Alt", "V"}, "Control Alt V"},
        {"Shift+Super+Space", {"Shift", "Super", "Space"}, "Shift Super Space"},
        {"Ctrl+Esc", {"Ctrl", "Esc"}, "Control Escape"},
        {"Alt+Enter", {"Alt", "Enter"}, "Alt Enter"},
        {"Shift+Super+←", {"Shift", "Super", "←"}, "Shift Super Left arrow"},
        {"Ctrl+↑", {"Ctrl", "↑"}, "Control Up arrow"},
        {"Backspace", {"Backspace"}, "Backspace"},
        {"Ctrl+F5", {"Ctrl", "F5"}, "Control F5"},
        // A key named "+" or after a modifier's name stays one key.
        {"Ctrl++", {"Ctrl", "+"}, "Control +"},
        {"Ctrl+Alt+Shift+Super+K", {"Ctrl", "Alt", "Shift", "Super", "K"}, "Control Alt Shift Super K"},
        {"Super+ K \t", {"Super", "K"}, "Super K"},
        {"Alt", {"Alt"}, "Alt"},
        {"Ctrlx+A", {"Ctrlx+A"}, "Ctrlx+A"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(KeyCombo::caps(text), c.caps) << c.text;
        EXPECT_EQ(KeyCombo::spokenText(text), QString::fromUtf8(c.spoken)) << c.text;
    }
}

TEST(KeyCombo, MenuKeyEquivalents) {
    SimKeyNames us;
    SimKeyNames custom;
    custom.setUntranslatable(50);
    custom.setName(1, QStringLiteral("sz"));
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    struct Case {
        KeyCombo combo;
        const KeyNames* layout;
        std::optional<QKeyCombination> expected;
    } cases[] = {
        {{0, 0x1800}, &us, QKeyCombination(ctrlAlt, Qt::Key_A)},
        {{48, 0x1800}, &us, QKeyCombination(ctrlAlt, Qt::Key_Tab)},
        {{18, 0x1900}, &us, QKeyCombination(ctrlAlt | Qt::MetaModifier, Qt::Key_1)},
        {{19, 0x1A00}, &us, QKeyCombination(ctrlAlt | Qt::ShiftModifier, Qt::Key_2)},
        {{47, 0}, &us, QKeyCombination(Qt::Key_Period)},
        {{51, 0}, &us, QKeyCombination(Qt::Key_Backspace)},
        {{123, 0}, &us, QKeyCombination(Qt::Key_Left)},
        {{122, 0x100}, &us, std::nullopt}, // function key
        {{50, 0}, &custom, std::nullopt},  // "Key 50"
        {{1, 0}, &custom, std::nullopt},   // two characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.combo.keyboardShortcut(c.layout), c.expected)
            << c.combo.keyCode << " " << c.combo.modifiers;
}

TEST(KeyCombo, ModifierBitsFromKeyboardEvents) {
    EXPECT_EQ(KeyCombo::carbonModifiers(Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier), 0x1800);
    EXPECT_EQ(KeyCombo::carbonModifiers(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier |
                                        Qt::MetaModifier),
              0x1B00);
    EXPECT_EQ(KeyCombo::carbonModifiers(Qt::GroupSwitchModifier), 0);
}

TEST(KeyCombo, JsonForm) {
    EXPECT_EQ(KeyCombo::fromJson(KeyCombo{48, 6144}.toJson()), (KeyCombo{48, 6144}));
    struct Case {
        const char* json;
        bool valid;
    } cases[] = {
        {R"({"keyCode":48,"modifiers":6144})", true},
        {R"({"keyCode":48.0,"modifiers":6144,"extra":"ignored"})", true},
        {R"({"keyCode":"48","modifiers":6144})", false},
        {R"({"keyCode":48})", false},
        {R"({"keyCode":48.5,"modifiers":0})", false},
        {R"({"keyCode":1e12,"modifiers":0})", false},
        {R"({"keyCode":null,"modifiers":0})", false},
    };
    for (const auto& c : cases) {
        const auto value = QJsonDocument::fromJson(c.json).object();
        EXPECT_EQ(KeyCombo::fromJson(value).has_value(), c.valid) << c.json;
    }
    EXPECT_EQ(KeyCombo::fromJson(QJsonValue(48)), std::nullopt);
}

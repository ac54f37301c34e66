#pragma once
#include "platform/GlobalHotkeys.h"
#include "platform/KeyPositions.h"

#include <QJsonObject>
#include <QKeyCombination>
#include <QString>
#include <optional>

namespace vx {

class KeyNames;

// A shortcut: a key position (KeyPositions.h) and modifier bits.
struct KeyCombo {
    static constexpr int command = ModifierBit::command;
    static constexpr int shift = ModifierBit::shift;
    static constexpr int option = ModifierBit::option;
    static constexpr int control = ModifierBit::control;

    int keyCode = 0;
    int modifiers = 0;
    friend bool operator==(const KeyCombo&, const KeyCombo&) = default;

    // "⌃⌥⇧⌘" (each only when set, in that order; ⌘ is Super) and the key's name.
    QString displayText(const KeyNames* layout) const;
    // F-keys, fixed symbols, then what the layout prints on the key in upper case, else "Key <code>".
    // `layout` may be null (no layout).
    static QString keyName(int keyCode, const KeyNames* layout);
    // The menu key equivalent; none for function keys and keys without a one-character name.
    std::optional<QKeyCombination> keyboardShortcut(const KeyNames* layout) const;
    // Modifier bits of a keyboard event's modifiers (Ctrl, Alt, Shift, Super); others are ignored.
    static int carbonModifiers(Qt::KeyboardModifiers flags);

    HotkeyCombo hotkey() const { return {keyCode, modifiers}; }
    // {"keyCode": n, "modifiers": n}; reading needs both as integers.
    QJsonObject toJson() const;
    static std::optional<KeyCombo> fromJson(const QJsonValue& value);
};

// A key text read out: each shortcut glyph replaced by its spoken name ("⌃⌥⇥" reads "Control
// Option Tab"); other characters stay.
QString spokenKeys(const QString& keyText);

inline size_t qHash(const KeyCombo& c, size_t seed = 0) {
    return qHashMulti(seed, c.keyCode, c.modifiers);
}

} // namespace vx

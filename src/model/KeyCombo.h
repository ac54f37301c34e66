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

    // As Linux desktops write a combination: "Ctrl+Alt+Shift+Super+" (each only when set, in that
    // order) and the key's name, e.g. "Ctrl+Alt+Tab".
    QString displayText(const KeyNames* layout) const;
    // F-keys, the names PC keyboards print ("Tab", "Enter", "Backspace", "Esc", "Space", arrows), then
    // what the layout prints on the key in upper case, else "Key <code>". `layout` may be null.
    static QString keyName(int keyCode, const KeyNames* layout);
    // A display text cut into its key caps: each leading modifier name, then the rest as one key
    // without surrounding blanks ("Ctrl+Alt++" gives Ctrl, Alt and +).
    static QStringList caps(const QString& displayText);
    // A display text as it is read out: "Ctrl+Alt+Tab" reads "Control Alt Tab", arrows by name.
    static QString spokenText(const QString& displayText);
    // The menu key equivalent; none for function keys and keys without a one-character name.
    std::optional<QKeyCombination> keyboardShortcut(const KeyNames* layout) const;
    // Modifier bits of a keyboard event's modifiers (Ctrl, Alt, Shift, Super); others are ignored.
    static int carbonModifiers(Qt::KeyboardModifiers flags);

    HotkeyCombo hotkey() const { return {keyCode, modifiers}; }
    // {"keyCode": n, "modifiers": n}; reading needs both as integers.
    QJsonObject toJson() const;
    static std::optional<KeyCombo> fromJson(const QJsonValue& value);
};

inline size_t qHash(const KeyCombo& c, size_t seed = 0) {
    return qHashMulti(seed, c.keyCode, c.modifiers);
}

} // namespace vx

#include "model/KeyCombo.h"

#include "platform/KeyNames.h"

#include <QHash>
#include <QJsonValue>
#include <QStringList>
#include <cmath>
#include <limits>
#include <utility>

namespace vx {

namespace {

const QHash<int, QString>& functionKeyNames() {
    static const QHash<int, QString> names{
        {122, "F1"}, {120, "F2"}, {99, "F3"},  {118, "F4"},  {96, "F5"},   {97, "F6"},
        {98, "F7"},  {100, "F8"}, {101, "F9"}, {109, "F10"}, {103, "F11"}, {111, "F12"},
    };
    return names;
}

struct SpecialKey {
    int keyCode;
    const char* name;
    Qt::Key qtKey;
};

// Named as PC keyboards print them; arrows keep their arrows.
constexpr SpecialKey kSpecialKeys[] = {
    {36, "Enter", Qt::Key_Return},        {48, "Tab", Qt::Key_Tab},  {49, "Space", Qt::Key_Space},
    {51, "Backspace", Qt::Key_Backspace}, {53, "Esc", Qt::Key_Escape}, {123, "←", Qt::Key_Left},
    {124, "→", Qt::Key_Right},            {125, "↓", Qt::Key_Down},  {126, "↑", Qt::Key_Up},
};

// The modifiers in the order they are written, each with its bit and how it is read out.
struct ModifierName {
    int bit;
    const char* name;
    const char* spoken;
};
constexpr ModifierName kModifierNames[] = {
    {KeyCombo::control, "Ctrl", "Control"},
    {KeyCombo::option, "Alt", "Alt"},
    {KeyCombo::shift, "Shift", "Shift"},
    {KeyCombo::command, "Super", "Super"},
};

// Key names a screen reader would misread or skip.
constexpr std::pair<const char*, const char*> kSpokenKeys[] = {
    {"Esc", "Escape"},       {"←", "Left arrow"}, {"→", "Right arrow"},
    {"↑", "Up arrow"},       {"↓", "Down arrow"},
};

const SpecialKey* special(int keyCode) {
    for (const auto& k : kSpecialKeys)
        if (k.keyCode == keyCode) return &k;
    return nullptr;
}

std::optional<int> integer(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (std::trunc(d) != d || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(d);
}

} // namespace

QString KeyCombo::keyName(int keyCode, const KeyNames* layout) {
    if (auto it = functionKeyNames().constFind(keyCode); it != functionKeyNames().constEnd()) return *it;
    if (const SpecialKey* k = special(keyCode)) return QString::fromUtf8(k->name);
    if (layout)
        if (auto name = layout->layoutName(keyCode); name && !name->isEmpty()) return name->toUpper();
    return QStringLiteral("Key ") + QString::number(keyCode);
}

QString KeyCombo::displayText(const KeyNames* layout) const {
    QString text;
    for (const ModifierName& m : kModifierNames)
        if (modifiers & m.bit) text += QLatin1String(m.name) + QLatin1Char('+');
    return text + keyName(keyCode, layout);
}

QStringList KeyCombo::caps(const QString& displayText) {
    QStringList caps;
    QStringView rest(displayText);
    // Only leading names followed by "+" are modifiers, so a key named "+" stays a key.
    for (bool more = true; more;) {
        more = false;
        for (const ModifierName& m : kModifierNames) {
            const QLatin1String name(m.name);
            if (rest.startsWith(name) && rest.mid(name.size()).startsWith(QLatin1Char('+'))) {
                caps << QString(name);
                rest = rest.mid(name.size() + 1);
                more = true;
            }
        }
    }
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!rest.isEmpty() && blank(rest.front()))
        rest = rest.mid(1);
    while (!rest.isEmpty() && blank(rest.back()))
        rest.chop(1);
    if (!rest.isEmpty()) caps << rest.toString();
    return caps;
}

QString KeyCombo::spokenText(const QString& displayText) {
    QStringList words = caps(displayText);
    for (QString& word : words) {
        for (const ModifierName& m : kModifierNames)
            if (word == QLatin1String(m.name)) word = QLatin1String(m.spoken);
        for (const auto& [name, spoken] : kSpokenKeys)
            if (word == QString::fromUtf8(name)) word = QString::fromUtf8(spoken);
    }
    return words.join(QLatin1Char(' '));
}

std::optional<QKeyCombination> KeyCombo::keyboardShortcut(const KeyNames* layout) const {
    Qt::KeyboardModifiers mods;
    if (modifiers & control) mods |= Qt::ControlModifier;
    if (modifiers & option) mods |= Qt::AltModifier;
    if (modifiers & shift) mods |= Qt::ShiftModifier;
    if (modifiers & command) mods |= Qt::MetaModifier;
    if (const SpecialKey* k = special(keyCode)) return QKeyCombination(mods, k->qtKey);
    if (functionKeyNames().contains(keyCode)) return std::nullopt;
    const QString name = keyName(keyCode, layout).toLower();
    if (name.size() != 1) return std::nullopt;
    // Qt names a character key by the code of its upper-case form.
    return QKeyCombination(mods, Qt::Key(name.at(0).toUpper().unicode()));
}

int KeyCombo::carbonModifiers(Qt::KeyboardModifiers flags) {
    int bits = 0;
    if (flags & Qt::ControlModifier) bits |= control;
    if (flags & Qt::AltModifier) bits |= option;
    if (flags & Qt::ShiftModifier) bits |= shift;
    if (flags & Qt::MetaModifier) bits |= command;
    return bits;
}

QJsonObject KeyCombo::toJson() const {
    return QJsonObject{{"keyCode", keyCode}, {"modifiers", modifiers}};
}

std::optional<KeyCombo> KeyCombo::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto code = integer(o.value("keyCode"));
    const auto mods = integer(o.value("modifiers"));
    if (!code || !mods) return std::nullopt;
    return KeyCombo{*code, *mods};
}

} // namespace vx

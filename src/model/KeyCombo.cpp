#include "model/KeyCombo.h"

#include "platform/KeyNames.h"

#include <QHash>
#include <QJsonValue>
#include <cmath>
#include <limits>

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
    const char* symbol;
    Qt::Key qtKey;
};

constexpr SpecialKey kSpecialKeys[] = {
    {36, "↩", Qt::Key_Return},    {48, "⇥", Qt::Key_Tab},    {49, "Space", Qt::Key_Space},
    {51, "⌫", Qt::Key_Backspace}, {53, "⎋", Qt::Key_Escape}, {123, "←", Qt::Key_Left},
    {124, "→", Qt::Key_Right},    {125, "↓", Qt::Key_Down},  {126, "↑", Qt::Key_Up},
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

// "⌘" stands for the Super key on this desktop and is read out so.
const std::pair<QChar, const char*> kSpokenGlyphs[] = {
    {QChar(0x2303), "Control "}, {QChar(0x2325), "Option "},    {QChar(0x21E7), "Shift "},
    {QChar(0x2318), "Super "},   {QChar(0x2190), "Left arrow"}, {QChar(0x2192), "Right arrow"},
    {QChar(0x2191), "Up arrow"}, {QChar(0x2193), "Down arrow"}, {QChar(0x232B), "Delete"},
    {QChar(0x21A9), "Return"},   {QChar(0x21E5), "Tab"},        {QChar(0x238B), "Escape"},
};

} // namespace

QString spokenKeys(const QString& keyText) {
    QString out;
    for (const QChar c : keyText) {
        const auto* hit = std::find_if(std::begin(kSpokenGlyphs), std::end(kSpokenGlyphs),
                                       [c](const auto& g) { return g.first == c; });
        if (hit != std::end(kSpokenGlyphs))
            out += QLatin1String(hit->second);
        else
            out += c;
    }
    return out;
}

QString KeyCombo::keyName(int keyCode, const KeyNames* layout) {
    if (auto it = functionKeyNames().constFind(keyCode); it != functionKeyNames().constEnd()) return *it;
    if (const SpecialKey* k = special(keyCode)) return QString::fromUtf8(k->symbol);
    if (layout)
        if (auto name = layout->layoutName(keyCode); name && !name->isEmpty()) return name->toUpper();
    return QStringLiteral("Key ") + QString::number(keyCode);
}

QString KeyCombo::displayText(const KeyNames* layout) const {
    QString text;
    if (modifiers & control) text += QStringLiteral("⌃");
    if (modifiers & option) text += QStringLiteral("⌥");
    if (modifiers & shift) text += QStringLiteral("⇧");
    if (modifiers & command) text += QStringLiteral("⌘");
    return text + keyName(keyCode, layout);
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

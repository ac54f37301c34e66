#include "model/ShortcutStore.h"

#include "base/Defaults.h"

#include <QJsonDocument>

namespace vx {

namespace {

const QString kShortcuts = QStringLiteral("shortcuts");
const QString kKnown = QStringLiteral("shortcutsKnown");

constexpr int kCtrlOpt = KeyCombo::control | KeyCombo::option;

struct DefaultPair {
    StageAction action;
    KeyCombo combo;
};

QList<DefaultPair> defaultPairs() {
    using A = StageAction;
    QList<DefaultPair> pairs{
        {A::shareWindow, {48, kCtrlOpt}}, {A::shareScreen, {13, kCtrlOpt}},  {A::follow, {0, kCtrlOpt}},
        {A::stop, {7, kCtrlOpt}},         {A::next, {47, kCtrlOpt}},         {A::previous, {43, kCtrlOpt}},
        {A::camera, {9, kCtrlOpt}},       {A::solo, {46, kCtrlOpt}},         {A::spotlight, {1, kCtrlOpt}},
        {A::halo, {4, kCtrlOpt}},         {A::zoom, {6, kCtrlOpt}},          {A::draw, {35, kCtrlOpt}},
        {A::text, {16, kCtrlOpt}},        {A::freeze, {11, kCtrlOpt}},       {A::clear, {31, kCtrlOpt}},
        {A::record, {15, kCtrlOpt}},      {A::liveCaptions, {37, kCtrlOpt}}, {A::keys, {45, kCtrlOpt}},
        {A::quiet, {12, kCtrlOpt}},
    };
    constexpr int digits[] = {18, 19, 20, 21, 23, 22, 26, 28, 25}; // 1 to 9
    auto group = [&](std::span<const StageAction> actions, int modifiers) {
        for (std::size_t i = 0; i < actions.size(); ++i)
            pairs.append({actions[i], {digits[i], modifiers}});
    };
    group(StageActions::sceneActions(), kCtrlOpt | KeyCombo::command);
    group(StageActions::profileActions(), kCtrlOpt | KeyCombo::shift);
    group(StageActions::slotActions(), kCtrlOpt);
    return pairs;
}

bool comboTaken(const ShortcutStore::Bindings& bindings, const KeyCombo& combo) {
    for (const KeyCombo& c : bindings)
        if (c == combo) return true;
    return false;
}

// The texts of an array of texts; none when the value is missing or anything else.
std::optional<QStringList> textArray(const Defaults& defaults, const QString& key) {
    const auto list = defaults.arrayValue(key);
    if (!list) return std::nullopt;
    QStringList texts;
    for (const QVariant& v : *list) {
        if (v.typeId() != QMetaType::QString) return std::nullopt;
        texts << v.toString();
    }
    return texts;
}

} // namespace

ShortcutStore::ShortcutStore(std::shared_ptr<Defaults> defaults, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)) {
    load();
}

ShortcutStore::Bindings ShortcutStore::defaultBindings() {
    Bindings out;
    for (const DefaultPair& p : defaultPairs())
        out.insert(rawValue(p.action), p.combo);
    return out;
}

QStringList ShortcutStore::legacyKnownActions() {
    QStringList out;
    for (StageAction a : allCases<StageAction>())
        if (a != StageAction::record && a != StageAction::zoom) out << rawValue(a);
    return out;
}

QByteArray ShortcutStore::encode(const Bindings& bindings) {
    QJsonObject o;
    for (auto it = bindings.begin(); it != bindings.end(); ++it)
        o.insert(it.key(), it.value().toJson());
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<ShortcutStore::Bindings> ShortcutStore::decode(const QByteArray& data) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    Bindings out;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        auto combo = KeyCombo::fromJson(it.value());
        if (!combo) return std::nullopt;
        out.insert(it.key(), *combo);
    }
    return out;
}

void ShortcutStore::load() {
    bool merged = false;
    const auto data = defaults_->dataValue(kShortcuts);
    const auto decoded = data ? decode(*data) : std::nullopt;
    if (!decoded) {
        bindings_ = defaultBindings();
    } else {
        for (auto it = decoded->begin(); it != decoded->end(); ++it)
            if (fromRawValue<StageAction>(it.key())) bindings_.insert(it.key(), it.value());
        const QStringList known = textArray(*defaults_, kKnown).value_or(legacyKnownActions());
        for (const DefaultPair& p : defaultPairs()) {
            const QString name = rawValue(p.action);
            if (known.contains(name) || bindings_.contains(name) || comboTaken(bindings_, p.combo)) continue;
            bindings_.insert(name, p.combo);
            merged = true;
        }
    }
    // Defaults added for newly known actions are stored at once: "shortcutsKnown" below already
    // counts them as seen, so a later launch would not add them again.
    if (merged) defaults_->set(kShortcuts, encode(bindings_));
    QVariantList all;
    for (StageAction a : allCases<StageAction>())
        all << rawValue(a);
    defaults_->set(kKnown, all);
}

void ShortcutStore::setBindings(Bindings bindings) {
    bindings_ = std::move(bindings);
    Q_EMIT bindingsChanged();
}

std::optional<KeyCombo> ShortcutStore::combo(StageAction action) const {
    if (auto it = bindings_.constFind(rawValue(action)); it != bindings_.constEnd()) return *it;
    return std::nullopt;
}

bool ShortcutStore::isBound(int keyCode, int modifiers) const {
    return comboTaken(bindings_, KeyCombo{keyCode, modifiers});
}

void ShortcutStore::setCombo(std::optional<KeyCombo> combo, StageAction action) {
    Bindings next = bindings_;
    if (combo) next.removeIf([&](const auto& entry) { return entry.value() == *combo; });
    if (combo)
        next.insert(rawValue(action), *combo);
    else
        next.remove(rawValue(action));
    setBindings(std::move(next));
    save();
}

void ShortcutStore::setSuspended(bool suspended) {
    suspended_ = suspended;
    Q_EMIT suspendedChanged();
    if (onChange) onChange();
}

void ShortcutStore::save() {
    defaults_->set(kShortcuts, encode(bindings_));
    if (onChange) onChange();
}

} // namespace vx

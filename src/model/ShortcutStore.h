#pragma once
#include "model/KeyCombo.h"
#include "model/StageAction.h"

#include <QMap>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

class Defaults;

// The binding of stage actions to shortcuts, kept in the standard user defaults under "shortcuts"
// (JSON of action name to combination) and "shortcutsKnown" (the actions this version knows).
// Main thread only. `onChange` runs after every save and every change of `suspended`.
class ShortcutStore : public QObject {
    Q_OBJECT
public:
    using Bindings = QMap<QString, KeyCombo>; // action raw value to combination

    // Loads the bindings (merging the defaults of actions first seen now) and rewrites "shortcutsKnown".
    explicit ShortcutStore(std::shared_ptr<Defaults> defaults, QObject* parent = nullptr);

    static Bindings defaultBindings();
    // Every action except `record` and `zoom`: what a store without "shortcutsKnown" knew.
    static QStringList legacyKnownActions();

    const Bindings& bindings() const { return bindings_; }
    // Replaces all bindings without saving (the restore action saves right after).
    void setBindings(Bindings bindings);
    std::optional<KeyCombo> combo(StageAction action) const;
    bool isBound(int keyCode, int modifiers) const;
    // Binds (taking the combination from any other action) or unbinds, then saves.
    void setCombo(std::optional<KeyCombo> combo, StageAction action);

    bool suspended() const { return suspended_; }
    void setSuspended(bool suspended);

    void save();

    std::function<void()> onChange;

    static QByteArray encode(const Bindings& bindings);
    // None when the data is not a JSON object of combinations.
    static std::optional<Bindings> decode(const QByteArray& data);

Q_SIGNALS:
    void bindingsChanged();
    void suspendedChanged();

private:
    void load();
    std::shared_ptr<Defaults> defaults_;
    Bindings bindings_;
    bool suspended_ = false;
};

} // namespace vx

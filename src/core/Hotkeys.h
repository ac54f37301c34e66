#pragma once
#include "core/StageHost.h"
#include "base/Lifetime.h"
#include "model/StageAction.h"

#include <QMetaObject>
#include <QString>
#include <memory>
#include <optional>

namespace vx {

class HotkeyCenter;
class KeyNames;
class ShortcutStore;

// The program's hot keys: one grab per bound action, made afresh whenever the bindings change,
// none while the settings window records a combination, and a refused combination named on the
// status line. The outcome is shown once every grab is answered; until then what was shown
// stays. Main thread only.
class Hotkeys {
public:
    // What the hot keys need of the model.
    class Host : public virtual StageHost {
    public:
        virtual const std::optional<QString>& errorMessage() const = 0;
        virtual void setHotkeysRegistered(bool registered) = 0;
        // Runs the action a hot key is bound to.
        virtual void perform(StageAction action) = 0;

    protected:
        ~Host() = default;
    };

    Hotkeys(Host& host, HotkeyCenter& center, const ShortcutStore& shortcuts, std::shared_ptr<KeyNames> keyNames);
    ~Hotkeys();

    // Grabs one hot key per bound action, after releasing all of them.
    void registerAll();

private:
    void report();
    void reportFailures();

    Host& host_;
    HotkeyCenter& center_;
    const ShortcutStore& shortcuts_;
    std::shared_ptr<KeyNames> keyNames_;
    QMetaObject::Connection answered_;
    bool asking_ = false;
    Lifetime lifetime_; // last: ends first
};

} // namespace vx

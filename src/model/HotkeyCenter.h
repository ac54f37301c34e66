#pragma once
#include "base/Lifetime.h"
#include "model/KeyCombo.h"
#include "platform/NullServices.h"

#include <QHash>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vx {

class GlobalHotkeys;

// A combination that could not be registered, and why.
struct HotkeyFailure {
    std::uint32_t id = 0;
    KeyCombo combo;
    GrabResult reason = GrabResult::unavailable;
};

// System-wide hot keys by id: each registration grabs a combination through the platform's
// hot-key service and runs its callback on the main thread, on a later turn of the event loop than
// the key press. Knows nothing of stage actions. Main thread only; the composition root makes the
// program's one centre.
class HotkeyCenter : public QObject {
    Q_OBJECT
public:
    explicit HotkeyCenter(std::shared_ptr<GlobalHotkeys> service = std::make_shared<NullGlobalHotkeys>(),
                          QObject* parent = nullptr);
    ~HotkeyCenter() override;
    // Uses `service` from now on; what was registered before is unregistered first.
    void install(std::shared_ptr<GlobalHotkeys> service);

    // Asks for the combination's grab. Once the service answers, a granted one runs `handler` on
    // each press and a refused one leaves neither a grab nor a callback and joins `failures`.
    // Registering an id again replaces its callback; both combinations then run the new one.
    void registerHotkey(std::uint32_t id, int keyCode, int modifiers, std::function<void()> handler);
    // Releases every grab and forgets every callback and failure; answers still owed are dropped.
    void unregisterAll();
    // Whether every registration since the last `unregisterAll` has its answer.
    bool answered() const { return owed_ == 0; }
    // Runs the callback registered for `id`, if any.
    void fire(std::uint32_t id);

    // Registrations refused since the last `unregisterAll`, in order: the presenter can be told which.
    const std::vector<HotkeyFailure>& failures() const { return failures_; }
    std::size_t registeredCount() const { return refs_.size(); }

Q_SIGNALS:
    void registrationFailed(vx::HotkeyFailure failure);
    // The last answer owed has arrived.
    void allAnswered();

private:
    void pressed(HotkeyCombo combo);
    void answer(std::uint32_t id, KeyCombo combo, std::function<void()> handler, GrabResult result);

    struct Ref {
        std::uint32_t id;
        HotkeyCombo combo;
    };
    std::shared_ptr<GlobalHotkeys> service_;
    QMetaObject::Connection connection_;
    QHash<std::uint32_t, std::function<void()>> handlers_;
    std::vector<Ref> refs_;
    std::vector<HotkeyFailure> failures_;
    std::size_t owed_ = 0;
    std::uint64_t round_ = 0; // counts `unregisterAll`: an answer of an earlier round is stale
    Lifetime lifetime_;       // last: ends first
};

} // namespace vx

Q_DECLARE_METATYPE(vx::HotkeyFailure)

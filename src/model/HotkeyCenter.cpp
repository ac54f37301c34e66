#include "model/HotkeyCenter.h"
#include "base/LogCategories.h"

#include "platform/GlobalHotkeys.h"
#include "base/TraceLog.h"

#include <algorithm>

namespace vx {

HotkeyCenter::HotkeyCenter(std::shared_ptr<GlobalHotkeys> service, QObject* parent) : QObject(parent) {
    install(std::move(service));
}

HotkeyCenter::~HotkeyCenter() {
    unregisterAll();
}

void HotkeyCenter::install(std::shared_ptr<GlobalHotkeys> service) {
    if (service_) unregisterAll(); // none before the first
    QObject::disconnect(connection_);
    service_ = std::move(service);
    connection_ = connect(service_.get(), &GlobalHotkeys::pressed, this, &HotkeyCenter::pressed);
}

void HotkeyCenter::registerHotkey(std::uint32_t id, int keyCode, int modifiers,
                                  std::function<void()> handler) {
    const KeyCombo combo{keyCode, modifiers};
    ++owed_;
    if (keyCode < 0 || modifiers < 0) return answer(id, combo, std::move(handler), GrabResult::unknownKey);
    service_->grab(combo.hotkey(), [this, alive = lifetime_.token(), round = round_, id, combo,
                                    handler = std::move(handler)](GrabResult result) mutable {
        if (alive && round == round_) answer(id, combo, std::move(handler), result);
    });
}

void HotkeyCenter::answer(std::uint32_t id, KeyCombo combo, std::function<void()> handler, GrabResult result) {
    --owed_;
    if (result == GrabResult::grabbed) {
        refs_.push_back({id, combo.hotkey()});
        handlers_[id] = std::move(handler);
    } else {
        const HotkeyFailure failure{id, combo, result};
        failures_.push_back(failure);
        qCWarning(lcKeys).noquote()
            << QStringLiteral("Velantrix: shortcut %1 (key %2, modifiers 0x%3) not registered: %4")
                   .arg(id)
                   .arg(combo.keyCode)
                   .arg(combo.modifiers, 0, 16)
                   .arg(grabResultText(result));
        Q_EMIT registrationFailed(failure);
    }
    if (owed_ == 0) Q_EMIT allAnswered();
}

void HotkeyCenter::unregisterAll() {
    service_->ungrabAll();
    refs_.clear();
    handlers_.clear();
    failures_.clear();
    owed_ = 0;
    ++round_;
}

void HotkeyCenter::fire(std::uint32_t id) {
    // Copied: the callback may unregister everything, including itself.
    if (auto it = handlers_.constFind(id); it != handlers_.constEnd() && *it) {
        const auto handler = *it;
        handler();
    }
}

void HotkeyCenter::pressed(HotkeyCombo combo) {
    std::vector<std::uint32_t> ids;
    for (const Ref& r : refs_)
        if (r.combo == combo && std::find(ids.begin(), ids.end(), r.id) == ids.end()) ids.push_back(r.id);
    for (std::uint32_t id : ids)
        QMetaObject::invokeMethod(
            this, [this, id] { fire(id); }, Qt::QueuedConnection);
}

} // namespace vx

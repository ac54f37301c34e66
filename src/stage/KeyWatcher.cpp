#include "stage/KeyWatcher.h"

#include "platform/KeyPositions.h"
#include "platform/KeyTap.h"
#include "platform/Permissions.h"

namespace vx {

KeyWatcher::KeyWatcher(std::shared_ptr<KeyTap> tap, std::shared_ptr<Permissions> permissions)
    : tap_(std::move(tap)), permissions_(std::move(permissions)) {}

KeyWatcher::~KeyWatcher() {
    stop();
}

bool KeyWatcher::start() {
    if (isWatching()) return true;
    if (!permissions_->inputMonitoringAllowed()) return false;
    if (!tap_->start()) return false;
    connection_ = QObject::connect(tap_.get(), &KeyTap::keyDown, tap_.get(),
                                   [this](const KeyTapEvent& event) { handleEvent(event); });
    refusal_ = QObject::connect(tap_.get(), &KeyTap::refused, tap_.get(), [this] { tapRefused(); });
    return true;
}

void KeyWatcher::stop() {
    if (!isWatching()) return;
    disconnectTap();
    tap_->stop();
}

void KeyWatcher::disconnectTap() {
    QObject::disconnect(connection_);
    QObject::disconnect(refusal_);
    connection_ = {};
    refusal_ = {};
}

// The tap has stopped itself.
void KeyWatcher::tapRefused() {
    if (!isWatching()) return;
    disconnectTap();
    if (onRefused) onRefused();
}

void KeyWatcher::requestAccess(Permissions& permissions) {
    permissions.requestInputMonitoring();
    if (!permissions.inputMonitoringAllowed())
        permissions.openAccessSettings(QStringLiteral("input-monitoring"));
}

void KeyWatcher::handleEvent(const KeyTapEvent& event) {
    const int modifiers = event.modifiers & ModifierBit::all;
    // Typing, with or without Shift, is not a shortcut.
    if (!(modifiers & (ModifierBit::control | ModifierBit::option | ModifierBit::command))) return;
    // A held key repeats; the combination was reported when it went down.
    if (event.autoRepeat) return;
    if (onShortcut) onShortcut(event.keyCode, modifiers);
}

} // namespace vx

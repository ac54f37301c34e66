#include "core/Hotkeys.h"

#include "model/HotkeyCenter.h"
#include "model/KeyCombo.h"
#include "model/ShortcutStore.h"

namespace vx {

namespace {

const QString kFailurePrefix = QStringLiteral("Couldn't register the shortcut ");

} // namespace

Hotkeys::Hotkeys(Host& host, HotkeyCenter& center, const ShortcutStore& shortcuts,
                 std::shared_ptr<KeyNames> keyNames)
    : host_(host), center_(center), shortcuts_(shortcuts), keyNames_(std::move(keyNames)) {
    answered_ = QObject::connect(&center_, &HotkeyCenter::allAnswered, [this] {
        if (!asking_) report();
    });
}

Hotkeys::~Hotkeys() {
    QObject::disconnect(answered_);
}

void Hotkeys::registerAll() {
    center_.unregisterAll();
    // The settings window is recording a combination: no hot key may fire meanwhile.
    if (shortcuts_.suspended()) return;
    const auto alive = lifetime_.token();
    const auto& bindings = shortcuts_.bindings();
    // A service that answers at once would otherwise have each grab reported on its own.
    asking_ = true;
    for (StageAction action : allCases<StageAction>()) {
        const auto it = bindings.constFind(rawValue(action));
        if (it == bindings.constEnd()) continue;
        center_.registerHotkey(hotkeyID(action), it->keyCode, it->modifiers, [this, alive, action] {
            if (alive) host_.perform(action);
        });
    }
    asking_ = false;
    if (center_.answered()) report();
}

// Every grab of this round has its answer.
void Hotkeys::report() {
    host_.setHotkeysRegistered(center_.failures().empty());
    reportFailures();
}

void Hotkeys::reportFailures() {
    const auto& failures = center_.failures();
    if (failures.empty()) {
        const auto& shown = host_.errorMessage();
        if (shown && shown->startsWith(kFailurePrefix)) host_.setErrorMessage(std::nullopt);
        return;
    }
    const HotkeyFailure& first = failures.front();
    QString text = kFailurePrefix + first.combo.displayText(keyNames_.get()) + QStringLiteral(" for \u201c") +
                   title(StageAction(first.id - 1)) + QStringLiteral("\u201d: ") + grabResultText(first.reason) +
                   QLatin1Char('.');
    if (const std::size_t more = failures.size() - 1; more == 1)
        text += QStringLiteral(" 1 more shortcut couldn't be registered either.");
    else if (more > 1)
        text += QStringLiteral(" %1 more shortcuts couldn't be registered either.").arg(more);
    host_.setErrorMessage(text);
}

} // namespace vx

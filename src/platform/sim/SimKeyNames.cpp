#include "platform/sim/SimKeyNames.h"

#include "platform/KeyPositions.h"

namespace vx {

std::optional<QString> SimKeyNames::layoutName(int keyCode) const {
    if (!available_) return std::nullopt;
    QString name;
    if (auto it = names_.constFind(keyCode); it != names_.constEnd())
        name = *it;
    else if (const KeyPosition* p = KeyPositions::byKeyCode(keyCode))
        name = QString::fromUtf8(p->usName);
    if (name.isEmpty()) return std::nullopt;
    return name;
}

} // namespace vx

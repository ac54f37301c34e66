#pragma once
#include <QString>
#include <optional>

namespace vx {

// What the current keyboard layout prints on the key at a position, with no modifier held.
class KeyNames {
public:
    virtual ~KeyNames() = default;
    // None when there is no layout or the key types nothing printable.
    virtual std::optional<QString> layoutName(int keyCode) const = 0;
};

} // namespace vx

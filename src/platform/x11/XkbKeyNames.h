#pragma once
#include "platform/KeyNames.h"

#include <QString>
#include <cstdint>
#include <memory>

struct xkb_keymap;

namespace vx {

// Key names from an xkbcommon keymap and one of its layouts: what the key at a position types with
// no modifier held. Dead keys give their spacing accent; control characters give no name.
class XkbKeyNames final : public KeyNames {
public:
    // Takes a reference to `keymap`.
    XkbKeyNames(xkb_keymap* keymap, std::uint32_t layout);
    ~XkbKeyNames() override;
    // A keymap built from rules, model, layout, variant and options names (the xkb data files);
    // null when the names do not make a keymap.
    static std::unique_ptr<XkbKeyNames> fromNames(const QString& layout, const QString& variant = {},
                                                  const QString& model = QStringLiteral("pc105"),
                                                  const QString& options = {});

    std::optional<QString> layoutName(int keyCode) const override;
    static std::optional<QString> nameIn(xkb_keymap* keymap, std::uint32_t layout, int keyCode);

private:
    xkb_keymap* keymap_;
    std::uint32_t layout_;
};

} // namespace vx

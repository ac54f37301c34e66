#include "platform/x11/XkbKeyNames.h"

#include "platform/KeyPositions.h"

#include <xkbcommon/xkbcommon.h>

namespace vx {

namespace {

// What a dead key shows on its own.
std::optional<char32_t> spacingAccent(xkb_keysym_t sym) {
    switch (sym) {
    case XKB_KEY_dead_grave:
        return U'`';
    case XKB_KEY_dead_acute:
        return U'\u00b4';
    case XKB_KEY_dead_circumflex:
        return U'^';
    case XKB_KEY_dead_tilde:
        return U'~';
    case XKB_KEY_dead_diaeresis:
        return U'\u00a8';
    case XKB_KEY_dead_cedilla:
        return U'\u00b8';
    case XKB_KEY_dead_abovering:
        return U'\u02da';
    case XKB_KEY_dead_caron:
        return U'\u02c7';
    default:
        return std::nullopt;
    }
}

} // namespace

XkbKeyNames::XkbKeyNames(xkb_keymap* keymap, std::uint32_t layout)
    : keymap_(xkb_keymap_ref(keymap)), layout_(layout) {}

XkbKeyNames::~XkbKeyNames() {
    xkb_keymap_unref(keymap_);
}

std::unique_ptr<XkbKeyNames> XkbKeyNames::fromNames(const QString& layout, const QString& variant,
                                                    const QString& model, const QString& options) {
    xkb_context* ctx = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!ctx) return nullptr;
    const QByteArray l = layout.toUtf8(), v = variant.toUtf8(), m = model.toUtf8(), o = options.toUtf8();
    const xkb_rule_names names{"evdev", m.constData(), l.constData(), v.constData(), o.constData()};
    xkb_keymap* keymap = xkb_keymap_new_from_names(ctx, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(ctx);
    if (!keymap) return nullptr;
    auto out = std::make_unique<XkbKeyNames>(keymap, 0);
    xkb_keymap_unref(keymap);
    return out;
}

std::optional<QString> XkbKeyNames::layoutName(int keyCode) const {
    return nameIn(keymap_, layout_, keyCode);
}

std::optional<QString> XkbKeyNames::nameIn(xkb_keymap* keymap, std::uint32_t layout, int keyCode) {
    const auto keycode = KeyPositions::xKeycode(keyCode);
    if (!keymap || !keycode) return std::nullopt;
    xkb_state* state = xkb_state_new(keymap);
    if (!state) return std::nullopt;
    xkb_state_update_mask(state, 0, 0, 0, 0, 0, layout);
    char utf8[16] = {};
    xkb_state_key_get_utf8(state, xkb_keycode_t(*keycode), utf8, sizeof utf8);
    QString name = QString::fromUtf8(utf8);
    if (name.isEmpty())
        if (auto accent = spacingAccent(xkb_state_key_get_one_sym(state, xkb_keycode_t(*keycode))))
            name = QString::fromUcs4(&*accent, 1);
    xkb_state_unref(state);
    for (QChar ch : name)
        if (ch.category() == QChar::Other_Control) return std::nullopt;
    if (name.isEmpty()) return std::nullopt;
    return name;
}

} // namespace vx

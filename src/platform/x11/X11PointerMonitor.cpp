#include "platform/x11/X11PointerMonitor.h"
#include "base/LogCategories.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ModifierMap.h"
#include "platform/KeyPositions.h"
#include "platform/ScreenMapping.h"
#include "base/TraceLog.h"

#include <QGuiApplication>
#include <QWindow>
#include <QPointer>
#include <algorithm>
#include <unordered_map>
#include <vector>
#include <xcb/xinput.h>

namespace vx {

struct X11PointerMonitor::Impl {
    std::unique_ptr<x11::X11Connection> x = x11::X11Connection::open();
    X11ModifierMap mods;
    std::vector<std::uint8_t> buttonMap; // physical button (index + 1) to logical button
    std::uint8_t opcode = 0;             // XInputExtension's major opcode; 0 without XInput 2
    bool running = false;
    bool movePending = false;
    // Top-level windows (children of the root) seen under the pointer: which of our windows each
    // one holds, 0 for none. A window manager's frame keeps its client for life, and the server
    // hands out new ids for new frames, so entries stay true; the map is emptied when it grows.
    std::unordered_map<xcb_window_t, xcb_window_t> topLevels;

    bool select(std::uint32_t mask) { return x11::selectRootInputEvents(*x, mask); }

    // Raw events carry the physical button; a left-handed mapping makes another one the left.
    void readButtonMap() {
        buttonMap.clear();
        auto r = VX_REPLY(xcb_get_pointer_mapping, x->xcb(), xcb_get_pointer_mapping(x->xcb()));
        if (!r) return;
        const std::uint8_t* map = xcb_get_pointer_mapping_map(r.get());
        buttonMap.assign(map, map + xcb_get_pointer_mapping_map_length(r.get()));
    }
    std::uint8_t logicalButton(std::uint32_t physical) const {
        if (physical == 0 || physical > buttonMap.size()) return std::uint8_t(physical);
        return buttonMap[physical - 1];
    }

    void handle(const xcb_generic_event_t* ev, X11PointerMonitor* owner) {
        const std::uint8_t type = ev->response_type & 0x7f;
        if (type == XCB_MAPPING_NOTIFY) {
            const auto* m = reinterpret_cast<const xcb_mapping_notify_event_t*>(ev);
            if (m->request == XCB_MAPPING_POINTER)
                readButtonMap();
            else
                mods = X11ModifierMap::read(x->xcb());
            return;
        }
        if (type != XCB_GE_GENERIC || !running) return;
        const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(ev);
        if (ge->extension != opcode) return;
        if (ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
            const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(ev);
            if (logicalButton(raw->detail) == 1) Q_EMIT owner->leftButtonDown();
        } else if (ge->event_type == XCB_INPUT_RAW_MOTION) {
            // A mouse reports hundreds of moves a second; listeners hear one per pass of the loop.
            if (movePending) return;
            movePending = true;
            QPointer<X11PointerMonitor> self(owner);
            QMetaObject::invokeMethod(
                owner,
                [this, self] {
                    movePending = false;
                    if (self && running) Q_EMIT self->moved();
                },
                Qt::QueuedConnection);
        }
    }

    int modifierBits(std::uint16_t mask) const {
        int bits = 0;
        if (mask & XCB_MOD_MASK_SHIFT) bits |= ModifierBit::shift;
        if (mask & XCB_MOD_MASK_CONTROL) bits |= ModifierBit::control;
        if (mods.alt && (mask & mods.alt)) bits |= ModifierBit::option;
        if (mods.super && (mask & mods.super)) bits |= ModifierBit::command;
        return bits;
    }

    // Our windows that take the pointer, by X id. Overlays let it through and are left out.
    static std::vector<xcb_window_t> ownWindows() {
        std::vector<xcb_window_t> out;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->handle() && w->isVisible() && !(w->flags() & Qt::WindowTransparentForInput))
                out.push_back(xcb_window_t(w->winId()));
        return out;
    }

    // The child of the root that holds a window: the window itself, or the frame a window manager
    // put around it.
    xcb_window_t topLevelOf(xcb_window_t window) const {
        for (int depth = 0; depth < 8; ++depth) {
            auto r = VX_REPLY(xcb_query_tree, x->xcb(), xcb_query_tree(x->xcb(), window));
            if (!r || r->parent == XCB_NONE) return XCB_NONE;
            if (r->parent == r->root) return window;
            window = r->parent;
        }
        return XCB_NONE;
    }

    bool isOwn(xcb_window_t top, const std::vector<xcb_window_t>& own) {
        if (top == XCB_NONE || own.empty()) return false;
        auto ours = [&](xcb_window_t w) { return w && std::find(own.begin(), own.end(), w) != own.end(); };
        if (ours(top)) return true;
        if (auto it = topLevels.find(top); it != topLevels.end() && (it->second == 0 || ours(it->second)))
            return it->second != 0;
        // A top level not seen yet (or one of ours moved into a new frame): find where each of our
        // windows sits now. Only when the pointer enters a window the map does not know.
        if (topLevels.size() > 256) topLevels.clear();
        topLevels[top] = 0;
        for (xcb_window_t w : own)
            if (xcb_window_t t = topLevelOf(w); t != XCB_NONE) topLevels[t] = w;
        return topLevels[top] != 0;
    }
};

X11PointerMonitor::X11PointerMonitor() : d(std::make_unique<Impl>()) {
    if (!d->x) return;
    if (d->x->extensions().xinput) d->opcode = d->x->extensions().xinputOpcode;
    d->mods = X11ModifierMap::read(d->x->xcb());
    d->x->watch([this](xcb_generic_event_t* ev) { d->handle(ev, this); });
}

X11PointerMonitor::~X11PointerMonitor() {
    stop();
}

bool X11PointerMonitor::isRunning() const {
    return d->running;
}

bool X11PointerMonitor::start() {
    if (d->running) return true;
    if (!d->x || !d->opcode) return false;
    if (!d->select(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION)) {
        qCWarning(lcPointer).noquote() << QStringLiteral("Velantrix: could not listen to the pointer");
        return false;
    }
    d->readButtonMap();
    d->running = true;
    d->x->dispatchQueued();
    return true;
}

void X11PointerMonitor::stop() {
    if (!d->running) return;
    d->running = false;
    d->select(0);
}

std::optional<PointerState> X11PointerMonitor::query() {
    if (!d->x || d->x->broken()) return std::nullopt;
    xcb_connection_t* c = d->x->xcb();
    auto r = VX_REPLY(xcb_query_pointer, c, xcb_query_pointer(c, d->x->root()));
    if (!r || !r->same_screen) return std::nullopt;
    PointerState state;
    state.position = ScreenMapping::current().toPoints(PixelPoint(r->root_x, r->root_y)).qt();
    state.modifiers = d->modifierBits(r->mask);
    state.overOwnWindow = d->isOwn(r->child, Impl::ownWindows());
    // Events read while waiting for the reply would otherwise wait for the next one to arrive.
    d->x->dispatchQueued();
    return state;
}

} // namespace vx

#pragma once
#include "platform/keys/DisplayRelay.h"

#include <atomic>
#include <xcb/xinput.h>

namespace vx::keystest {

// A relay to the session's X server that can make the server refuse the raw key events its clients
// ask for, as a session that does not let programs listen to the keyboard would: their selection
// names window 0, so the server answers it with an error.
class RefusingDisplay {
public:
    RefusingDisplay() = default;

    bool ok() const { return opcode_ && relay_.ok(); }
    void setRefusing(bool refusing) { refusing_ = refusing; }
    // Selections of raw key events made to fail so far.
    int refusals() const { return refusals_; }
    void opening(const std::function<void()>& open) const { relay_.opening(open); }

private:
    static std::uint8_t xinputOpcode() {
        std::uint8_t opcode = 0;
        xcb_connection_t* x = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(x)) {
            const xcb_query_extension_reply_t* xi = xcb_get_extension_data(x, &xcb_input_id);
            if (xi && xi->present) opcode = xi->major_opcode;
        }
        xcb_disconnect(x);
        return opcode;
    }
    QByteArray refused(QByteArray request) {
        // XISelectEvents: window, mask count and padding, then the first mask's device, length and bits.
        const qsizetype head = DisplayRelay::requestHead(request);
        if (refusing_ && quint8(request[0]) == opcode_ && quint8(request[1]) == XCB_INPUT_XI_SELECT_EVENTS &&
            request.size() >= head + 16 &&
            (DisplayRelay::word(request, head + 12, 4) & XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS)) {
            std::memset(request.data() + head, 0, 4);
            ++refusals_;
        }
        return request;
    }

    const std::uint8_t opcode_ = xinputOpcode(); // XInputExtension's
    std::atomic<bool> refusing_{true};
    std::atomic<int> refusals_{0};
    DisplayRelay relay_{[this](QByteArray r) { return refused(std::move(r)); },
                        {}}; // last: its thread ends first
};

} // namespace vx::keystest

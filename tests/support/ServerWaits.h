#pragma once
// Every wait for a reply of the X server in this process, counted: xcb_wait_for_reply, its 64-bit
// twin and xcb_request_check, whoever calls them (our code, Xlib, Qt). Waits on the main thread are
// told apart by who waited and kept by where they came from. The executable has to export the
// interposed functions: vx_count_server_waits(target) in tests/support/CMakeLists.txt.
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <tuple>

namespace vx::desktoptest {

struct ServerWaits {
    long ours = 0;         // main thread, called from this executable's code
    long qt = 0;           // main thread, Qt's own
    long otherMain = 0;    // main thread, neither
    long otherThreads = 0; // every other thread
    long main() const { return ours + qt + otherMain; }
};

// Where a main-thread wait came from: the innermost calls in this executable (offsets in it), and
// the Qt function that waited on their behalf, if Qt did.
struct WaitSite {
    std::uintptr_t qt = 0; // an address in a Qt library
    std::array<std::uintptr_t, 4> ours{};
    auto operator<=>(const WaitSite&) const = default;
};

// The counts so far.
ServerWaits serverWaits();
// Whether the counting works: the executable exports the interposed functions.
bool serverWaitsCounted();
// The main thread's waits by site since the last call.
std::map<WaitSite, long> takeWaitSites();
// "function < calling function", leaving out helpers (the reply template, std::function).
QString describe(const WaitSite& site);

} // namespace vx::desktoptest

// How long a switch takes to reach the audience: run inside scripts/desktop-session
// (`scripts/desktop-session build/bench/desktop/key_to_pixels_bench`). It starts the built program
// with the cut transition, keeps two xterms of different colours, and puts each on stage in turn
// with the share-window shortcut, pressed through XTEST. A separate X client, as a meeting
// application would, redirects the stage window and reads its middle until the new window's colour
// is there. Prints the time from the key to those pixels as a ratio to 100 ms.
#include "DesktopBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <xcb/composite.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xcbext.h>
#include <sys/uio.h>

using namespace vx;
using namespace vx::desktoptest;

namespace {

// XTEST's FakeInput, sent by hand: the extension's xcb library is not among the build's packages.
xcb_extension_t xtestExtension = {"XTEST", 0};
struct FakeInputRequest {
    std::uint8_t major, minor;
    std::uint16_t length;
    std::uint8_t type, detail, pad0[2];
    std::uint32_t time, root;
    std::uint8_t pad1[8];
    std::int16_t rootX, rootY;
    std::uint8_t pad2[7], deviceid;
};
static_assert(sizeof(FakeInputRequest) == 36);

void fakeInput(xcb_connection_t* c, std::uint8_t type, xcb_keycode_t key) {
    static const xcb_protocol_request_t request = {2, &xtestExtension, 2 /* FakeInput */, 1};
    FakeInputRequest out{};
    out.type = type;
    out.detail = key;
    iovec parts[4] = {};
    parts[2] = {&out, sizeof(out)};
    xcb_send_request(c, 0, parts + 2, &request);
}

constexpr int kRounds = 12;
constexpr double kGoalMs = 100;

// The bench's own connection: it presses keys and reads the stage window like a meeting would.
class Client {
public:
    explicit Client(xcb_window_t stage) : c_(xcb_connect(nullptr, nullptr)), stage_(stage) {
        if (xcb_connection_has_error(c_)) return;
        symbols_ = xcb_key_symbols_alloc(c_);
        xcb_composite_redirect_window(c_, stage_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        auto geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, stage_), nullptr);
        if (geometry) middle_ = {geometry->width / 2, geometry->height / 2};
        std::free(geometry);
    }
    ~Client() {
        if (symbols_) xcb_key_symbols_free(symbols_);
        xcb_disconnect(c_);
    }
    bool ok() const { return !xcb_connection_has_error(c_) && symbols_ && !middle_.isNull(); }

    // Control+Alt+Tab, the share-window shortcut.
    void pressShareWindow() {
        const xcb_keysym_t keys[] = {0xffe3 /* Control_L */, 0xffe9 /* Alt_L */, 0xff09 /* Tab */};
        for (xcb_keysym_t k : keys)
            fake(XCB_KEY_PRESS, k);
        for (int i = 2; i >= 0; --i)
            fake(XCB_KEY_RELEASE, keys[i]);
        xcb_flush(c_);
    }

    // The stage window's middle as the server holds it now.
    QColor middle() {
        const xcb_pixmap_t pixmap = xcb_generate_id(c_);
        xcb_composite_name_window_pixmap(c_, stage_, pixmap);
        auto image = xcb_get_image_reply(c_,
                                         xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap,
                                                       std::int16_t(middle_.x()), std::int16_t(middle_.y()),
                                                       1, 1, ~0u),
                                         nullptr);
        xcb_free_pixmap(c_, pixmap);
        QColor colour;
        if (image && xcb_get_image_data_length(image) >= 4) {
            const std::uint8_t* bgrx = xcb_get_image_data(image);
            colour = QColor(bgrx[2], bgrx[1], bgrx[0]);
        }
        std::free(image);
        return colour;
    }

private:
    void fake(std::uint8_t type, xcb_keysym_t sym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, sym);
        if (codes && codes[0]) fakeInput(c_, type, codes[0]);
        std::free(codes);
    }

    xcb_connection_t* c_;
    xcb_window_t stage_;
    xcb_key_symbols_t* symbols_ = nullptr;
    QPoint middle_;
};

QString activeTitle() {
    return QString::fromUtf8(output("xdotool", {"getactivewindow", "getwindowname"})).trimmed();
}

bool near(const QColor& a, const QColor& b) {
    return a.isValid() &&
           std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
}

// Milliseconds from the key until the stage's middle shows `colour`; negative when it never did.
double keyToPixels(Client& client, const QColor& colour) {
    QElapsedTimer clock;
    clock.start();
    client.pressShareWindow();
    while (clock.elapsed() < 1500) {
        if (near(client.middle(), colour)) return clock.nsecsElapsed() / 1e6;
        QThread::usleep(500);
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Program velantrix;
    if (!aimAtProgram(velantrix, argc, argv)) return 2;
    {
        auto settings = velantrix.settings();
        settings->set("transition", "cut");
        settings->flush();
    }
    const struct {
        QString title;
        QColor colour;
    } windows[] = {{"Blue Window", QColor(0x20, 0x50, 0xc0)}, {"Red Window", QColor(0xc0, 0x30, 0x20)}};
    const Xterm blue(windows[0].title,
                     {.geometry = "80x24+1000+100", .colour = windows[0].colour.name(), .focus = false});
    const Xterm red(windows[1].title,
                    {.geometry = "80x24+1000+500", .colour = windows[1].colour.name(), .focus = false});
    velantrix.start();
    const QString stage = windowTitled(QStringLiteral("Velantrix: Share This Window"));
    if (stage.isEmpty()) {
        std::fprintf(stderr, "the program showed no stage window\n");
        return 1;
    }
    Client client(xcb_window_t(stage.toULong()));
    if (!client.ok()) {
        std::fprintf(stderr, "cannot read the stage window or press keys\n");
        return 1;
    }
    std::vector<double> times;
    for (int round = 0; round <= kRounds; ++round) {
        const auto& next = windows[round % 2];
        const QString id = windowTitled(next.title);
        double ms = -1;
        // The program's controls sometimes take the focus when they come forward, and the key then
        // shares nothing: such a try is made again.
        for (int attempt = 0; attempt < 5 && ms < 0; ++attempt) {
            if (activeTitle() != next.title) output("xdotool", {"windowactivate", "--sync", id});
            QThread::msleep(600); // the program has seen the focus change and gone quiet
            if (activeTitle() == next.title) ms = keyToPixels(client, next.colour);
        }
        if (ms < 0) {
            std::fprintf(stderr, "%s never reached the stage (its middle is %s)\n", qPrintable(next.title),
                         qPrintable(client.middle().name()));
            return 1;
        }
        if (round > 0) times.push_back(ms); // the first show also starts the stage's work
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("key to pixels, median of %zu switches: %.1f ms (ratio %.2f to 100 ms; goal at most 1)\n",
                times.size(), median, median / kGoalMs);
    std::printf("key to pixels, slowest:               %.1f ms (ratio %.2f to 100 ms)\n", times.back(),
                times.back() / kGoalMs);
    return 0;
}

#include "platform/CaptureFailure.h"
#include "platform/WindowText.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11CaptureWorker.h"
#include "platform/x11/X11Grabber.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <xcb/composite.h>
#include <xcb/xcb.h>

#include "support/DesktopKit.h"
#include <QWidget>

using namespace vx;
using namespace vx::desktoptest;

namespace {

struct Term {
    std::unique_ptr<QProcess> process;
    std::uint32_t window = 0;
    qint64 pid = 0;
};

// The frames of a running stream, taken on its own thread.
struct FrameTap {
    std::mutex mutex;
    QImage last;
    int count = 0;
    StreamHandlers handlers() {
        return {[this](const CaptureFrame& f) {
                    std::lock_guard lock(mutex);
                    last = f.image;
                    ++count;
                },
                {}};
    }
    std::pair<QImage, int> now() {
        std::lock_guard lock(mutex);
        return {last, count};
    }
};

class X11Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display (scripts/desktop-session)";
        services = makeX11Services();
    }
    void TearDown() override {
        for (Term& t : terms) {
            if (t.process) {
                t.process->kill();
                t.process->waitForFinished(3000);
            }
        }
    }

    // An xterm of one plain colour (nothing runs in it), found in the window list by its title.
    // Given a file, it prints in white what is added to that file.
    Term& xterm(const QString& colour, const QString& geometry, const QString& title,
                const QString& printing = {}) {
        Term t;
        t.process = std::make_unique<QProcess>();
        const QStringList run =
            printing.isEmpty() ? QStringList{"sleep", "600"} : QStringList{"tail", "-f", printing};
        t.process->start("xterm", QStringList{"-bg", colour, "-fg", printing.isEmpty() ? colour : "white",
                                              "-cr", colour, "-fa", "DejaVuSansMono", "-geometry", geometry,
                                              "-T", title, "-xrm", "XTerm*allowTitleOps: true", "-e"} +
                                      run);
        EXPECT_TRUE(t.process->waitForStarted());
        t.pid = t.process->processId();
        waitUntil([&] {
            for (const WindowInfo& w : services.windowList->onScreenWindows())
                if (w.name == title) return t.window = w.number, true;
            return false;
        });
        EXPECT_NE(t.window, 0u) << "no window titled " << title.toStdString();
        QThread::msleep(300); // first paint
        terms.push_back(std::move(t));
        return terms.back();
    }

    ShareableContent content() {
        return QCoro::waitFor(services.screenCapture->shareableContent(ContentQuery{}));
    }
    CaptureWindow captured(std::uint32_t number) {
        for (const CaptureWindow& w : content().windows)
            if (w.windowID == number) return w;
        ADD_FAILURE() << "window not shareable";
        return {};
    }
    RunningApplication application(qint64 pid) {
        for (const RunningApplication& a : content().applications)
            if (a.pid == pid) return a;
        ADD_FAILURE() << "no application with pid " << pid;
        return {};
    }

    // Starts a stream, waits for a frame that passes `accept`, stops, returns the last frame.
    QImage frameOf(const ContentFilter& filter, StreamConfiguration config,
                   const std::function<bool(const QImage&)>& accept = {}) {
        FrameTap tap;
        auto stream = services.screenCapture->makeStream(filter, config, tap.handlers());
        QCoro::waitFor(stream->startCapture());
        waitUntil([&] {
            const auto [last, count] = tap.now();
            return count > 0 && (!accept || accept(last));
        });
        QCoro::waitFor(stream->stopCapture());
        return tap.now().first;
    }

    static StreamConfiguration sized(QSize size) {
        StreamConfiguration c;
        c.width = size.width(), c.height = size.height(), c.showsCursor = false;
        return c;
    }

    X11Services services;
    std::deque<Term> terms; // references stay valid as terms are added
};

int countColour(const QImage& image, QRgb rgb) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += (line[x] | 0xff000000u) == rgb;
    }
    return n;
}

constexpr QRgb kRed = 0xffff0000, kBlue = 0xff0000ff, kGreen = 0xff00ff00;

// Where a drawn cursor lies over a window of one colour: the pixels of `area` that are not that colour.
QRect cursorIn(const QImage& frame, const QRect& area, QRgb colour) {
    QRect box;
    const QRect r = area.intersected(frame.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            if ((line[x] | 0xff000000u) != colour) box |= QRect(x, y, 1, 1);
    }
    return box;
}

// Gives the window under the pointer, inside `top`, a cursor of the X cursor font, as a program
// changing its cursor would; the pointer stays where it is. The cursor lasts while `c` is open.
void giveCursor(xcb_connection_t* c, std::uint32_t top, std::uint16_t glyph) {
    xcb_query_pointer_reply_t* p = xcb_query_pointer_reply(c, xcb_query_pointer(c, top), nullptr);
    const xcb_window_t under = p && p->child ? p->child : top;
    std::free(p);
    const xcb_font_t font = xcb_generate_id(c);
    xcb_open_font(c, font, 6, "cursor");
    const xcb_cursor_t cursor = xcb_generate_id(c);
    xcb_create_glyph_cursor(c, cursor, font, font, glyph, glyph + 1, 0, 0, 0, 0xffff, 0xffff, 0xffff);
    xcb_change_window_attributes(c, under, XCB_CW_CURSOR, &cursor);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // all of it done
}

} // namespace

TEST_F(X11Desktop, CoveredWindowCapturesItsOwnColour) {
    Term& red = xterm("red", "60x20+100+100", "Red term");
    xterm("blue", "60x20+100+100", "Blue term"); // exactly over the red one
    const CaptureWindow window = captured(red.window);
    EXPECT_EQ(window.owningApplication->pid, red.pid);
    const QImage frame =
        frameOf(ContentFilter::window(window), sized(window.pixelFrame.size()),
                [](const QImage& f) { return countColour(f, kRed) > f.width() * f.height() * 9 / 10; });
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.size(), window.pixelFrame.size());
    EXPECT_EQ(frame.format(), QImage::Format_RGB32);
    EXPECT_GT(countColour(frame, kRed), frame.width() * frame.height() * 9 / 10);
    EXPECT_EQ(countColour(frame, kBlue), 0);
    EXPECT_EQ(qAlpha(frame.pixel(0, 0)), 255) << "depth-24 pixels are opaque";
}

TEST_F(X11Desktop, DisplayCaptureLeavesAnApplicationOut) {
    Term& red = xterm("red", "60x20+100+100", "Red term");
    xterm("blue", "60x20+400+250", "Blue term"); // covers part of the red one
    QWidget ours;                                // a window of this program: never in a display capture
    ours.setStyleSheet("background: #00ff00");
    ours.setGeometry(900, 600, 300, 200);
    ours.show();
    ASSERT_TRUE(
        waitUntil([&] { return services.windowList->window(std::uint32_t(ours.winId())).has_value(); }));
    const CaptureDisplay display = content().displays.front();
    auto hasRed = [](const QImage& f) { return countColour(f, kRed) > 1000; };
    const QImage all = frameOf(ContentFilter::display(display, {}), sized(display.pixelFrame.size()), hasRed);
    EXPECT_TRUE(hasRed(all));
    const QImage without =
        frameOf(ContentFilter::display(display, {application(red.pid)}), sized(display.pixelFrame.size()),
                [](const QImage& f) { return countColour(f, kBlue) > 1000; });
    EXPECT_EQ(countColour(without, kRed), 0);
    EXPECT_GT(countColour(without, kBlue), 1000);
    EXPECT_EQ(countColour(all, kGreen), 0);
    EXPECT_EQ(countColour(without, kGreen), 0);
}

// Every pixel of a left-out window stays covered and every pixel of the window beneath shows,
// wherever the left-out windows are.
TEST_F(X11Desktop, LeftOutWindowsAreCutOutWhereverTheyAre) {
    constexpr QRgb kMagenta = 0xffff00ff;
    struct Case {
        const char* name;
        QString below;                                    // the blue window's geometry
        std::vector<std::pair<QString, QString>> leftOut; // colour, geometry; stacked above it
        QString above;                                    // a green window over the left-out ones, or none
    };
    const Case cases[] = {
        {"partly off screen", "60x20+1350+450", {{"red", "60x20+1650+500"}}, {}},
        {"two overlapping", "60x20+200+250", {{"red", "60x20+300+300"}, {"magenta", "60x20+450+350"}}, {}},
        {"under another window", "60x20+200+250", {{"red", "60x20+300+300"}}, "20x3+660+580"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Term& blue = xterm("blue", c.below, "Blue term");
        std::vector<qint64> pids;
        for (const auto& [colour, geometry] : c.leftOut)
            pids.push_back(xterm(colour, geometry, colour + " term").pid);
        const Term* green = c.above.isEmpty() ? nullptr : &xterm("#00ff00", c.above, "Green term");
        // A window's own pixels of its colour: its whole client area.
        auto area = [&](const Term& t, QRgb colour) {
            const CaptureWindow w = captured(t.window);
            return countColour(frameOf(ContentFilter::window(w), sized(w.pixelFrame.size()),
                                       [&](const QImage& f) { return countColour(f, colour) > 100; }),
                               colour);
        };
        const int blueArea = area(blue, kBlue);
        const int greenArea = green ? area(*green, kGreen) : 0;
        std::vector<RunningApplication> apps;
        for (qint64 pid : pids)
            apps.push_back(application(pid));
        const CaptureDisplay display = content().displays.front();
        const QImage without =
            frameOf(ContentFilter::display(display, apps), sized(display.pixelFrame.size()),
                    [](const QImage& f) { return countColour(f, kBlue) > 1000; });
        EXPECT_EQ(countColour(without, kRed), 0);
        EXPECT_EQ(countColour(without, kMagenta), 0);
        EXPECT_EQ(countColour(without, kBlue), blueArea) << "the window beneath shows whole";
        EXPECT_EQ(countColour(without, kGreen), greenArea) << "a window above stays";
        TearDown();
        terms.clear();
    }
}

// A left-out window that appears or moves after the capture last read the windows is still left
// out: the change arrives with the pixels, and the picture is read again without it. The capture's
// events are never handled from the event loop here, so it learns of the change only that way.
TEST_F(X11Desktop, ALeftOutWindowThatMovedSinceTheWindowsWereReadStaysOut) {
    constexpr QRgb kMagenta = 0xffff00ff;
    struct Case {
        const char* name;
        bool mappedAtStart; // else it appears after the first picture
    };
    for (const Case& c : {Case{"moved and grown", true}, Case{"mapped", false}}) {
        SCOPED_TRACE(c.name);
        xterm("blue", "60x20+100+100", "Blue term");
        // Ours, as this process made it, and outside the window manager, so it moves at once.
        const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> x(xcb_connect(nullptr, nullptr),
                                                                               xcb_disconnect);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.get())).data;
        const xcb_window_t ours = xcb_generate_id(x.get());
        const std::uint32_t values[] = {0xff00ff, 1};
        xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, ours, screen->root, 900, 600, 200, 150, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        auto sync = [&] { std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr)); };
        if (c.mappedAtStart) xcb_map_window(x.get(), ours);
        sync();
        settle(300);

        const CaptureDisplay display = content().displays.front();
        const ContentFilter filter = ContentFilter::display(display, {});
        x11::X11CaptureWorker worker({});
        worker.start(x11::CaptureTarget::from(filter),
                     x11::CaptureSettings::from(sized(display.pixelFrame.size()), filter));
        const QImage first = worker.frameNow();
        ASSERT_GT(countColour(first, kBlue), 1000);
        ASSERT_EQ(countColour(first, kMagenta), 0);

        if (c.mappedAtStart) {
            const std::uint32_t place[] = {300, 500, 400, 300};
            xcb_configure_window(x.get(), ours,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 place);
        } else {
            xcb_map_window(x.get(), ours);
        }
        sync();
        QThread::msleep(100); // on the screen, with no event loop: the capture handles nothing meanwhile
        const QImage second = worker.frameNow();
        EXPECT_GT(countColour(second, kBlue), 1000);
        EXPECT_EQ(countColour(second, kMagenta), 0) << "the window showed where the capture thought none was";
        worker.stop();
        TearDown();
        terms.clear();
    }
}

// A desktop set after the stream began shows in the cut-out where no window lies beneath.
TEST_F(X11Desktop, TheCutOutFollowsTheDesktopBackground) {
    constexpr QRgb kYellow = 0xffffff00;
    Term& red = xterm("red", "60x20+300+300", "Red term");
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(x), 0);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_pixmap_t pixmap = xcb_generate_id(x);
    xcb_create_pixmap(x, screen->root_depth, pixmap, screen->root, screen->width_in_pixels,
                      screen->height_in_pixels);
    const xcb_gcontext_t gc = xcb_generate_id(x);
    const std::uint32_t yellow = 0xffff00;
    xcb_create_gc(x, gc, pixmap, XCB_GC_FOREGROUND, &yellow);
    const xcb_rectangle_t all{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    xcb_poly_fill_rectangle(x, pixmap, gc, 1, &all);
    const char name[] = "_XROOTPMAP_ID";
    const xcb_atom_t atom =
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)>(
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, sizeof name - 1, name), nullptr), &std::free)
            ->atom;
    const CaptureDisplay display = content().displays.front();
    bool set = false;
    const QImage without = frameOf(ContentFilter::display(display, {application(red.pid)}),
                                   sized(display.pixelFrame.size()), [&](const QImage& f) {
                                       if (!set) { // the first frame has no background yet
                                           xcb_change_property(x, XCB_PROP_MODE_REPLACE, screen->root, atom,
                                                               XCB_ATOM_PIXMAP, 32, 1, &pixmap);
                                           xcb_flush(x);
                                           set = true;
                                       }
                                       return countColour(f, kYellow) > 100000;
                                   });
    xcb_delete_property(x, screen->root, atom);
    xcb_disconnect(x);
    EXPECT_EQ(countColour(without, kRed), 0);
    EXPECT_GT(countColour(without, kYellow), 100000) << "the red window's place shows the desktop";
}

// A cut-out shows the pixels beneath it and black where nothing lies beneath; everything else is
// what a plain grab reads. Rows cross a piece, black and the screen; the picture starts out magenta
// so that any pixel left unwritten shows.
TEST_F(X11Desktop, TheCutOutMatchesAPlainGrabBesideIt) {
    auto conn = x11::X11Connection::open();
    ASSERT_TRUE(conn);
    xcb_connection_t* x = conn->xcb();
    const char name[] = "_XROOTPMAP_ID"; // no desktop background: black where nothing lies beneath
    const xcb_atom_t atom =
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)>(
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, sizeof name - 1, name), nullptr), &std::free)
            ->atom;
    xcb_delete_property(x, conn->root(), atom);
    const QRect beneath(100, 100, 200, 150);
    const xcb_window_t window = xcb_generate_id(x);
    const std::uint32_t values[] = {0x0000ffu, 1u}; // blue, override-redirect
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, conn->root(), std::int16_t(beneath.x()),
                      std::int16_t(beneath.y()), std::uint16_t(beneath.width()),
                      std::uint16_t(beneath.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_composite_redirect_window(x, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    xcb_map_window(x, window);
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    x11::X11Grabber grabber(*conn);
    const QRect area(50, 50, 400, 300), hidden(150, 120, 250, 200);
    QImage plain;
    ASSERT_TRUE(grabber.grabRoot(area, plain));
    QImage cut(area.size(), QImage::Format_RGB32);
    cut.fill(0xffff00ffu);
    ASSERT_TRUE(grabber.grabScreenWithout(
        area, QRegion(hidden), {{window, beneath, grabber.rootDepth(), grabber.rootVisual()}}, cut));
    int wrong = 0, blue = 0;
    for (int y = 0; y < area.height(); ++y) {
        const auto* got = reinterpret_cast<const QRgb*>(cut.constScanLine(y));
        const auto* screen = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const QPoint at = area.topLeft() + QPoint(x, y);
            const QRgb expected = hidden.contains(at) && !beneath.contains(at) ? 0xff000000u : screen[x];
            wrong += got[x] != expected;
            blue += hidden.contains(at) && got[x] == kBlue;
        }
    }
    xcb_destroy_window(x, window);
    xcb_flush(x);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(blue, hidden.intersected(beneath).width() * hidden.intersected(beneath).height());
}

// A display capture makes frames for what it shows, not for a left-out window repainting, whether
// that window lies beside a shown one or over it; and a picture like the last is not handed on again.
TEST_F(X11Desktop, OnlyWhatTheDisplayShowsChangingMakesFrames) {
    struct Case {
        const char* name;
        bool covering; // our window lies over the printing one, else beside it
    };
    const Case cases[] = {{"beside", false}, {"over", true}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile text(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        Term& printer = xterm("blue", "60x20+100+100", "Printing term", text.fileName());
        QWidget ours; // this program's window: left out of every display capture
        ours.setAttribute(Qt::WA_ShowWithoutActivating);
        ours.setGeometry(c.covering ? captured(printer.window).pixelFrame.adjusted(-30, -40, 30, 30)
                                    : QRect(900, 600, 300, 200));
        ours.show();
        ASSERT_TRUE(
            waitUntil([&] { return services.windowList->window(std::uint32_t(ours.winId())).has_value(); }));
        settle(300);
        const CaptureDisplay display = content().displays.front();
        const ContentFilter filter = ContentFilter::display(display, {});
        FrameTap tap;
        x11::X11CaptureWorker worker(tap.handlers());
        const auto settings = x11::CaptureSettings::from(sized(display.pixelFrame.size()), filter);
        worker.start(x11::CaptureTarget::from(filter), settings);
        ASSERT_TRUE(waitUntil([&] { return tap.now().second >= 1; })) << "a start gets its frame";
        settle(500);
        const int before = tap.now().second, read = worker.picturesRead();
        for (int i = 0; i < 10; ++i) {
            ours.setStyleSheet(i % 2 ? "background: #00ff00" : "background: #008000");
            settle(60);
        }
        settle(300);
        EXPECT_EQ(worker.picturesRead(), read) << "our window's repaints were read";
        EXPECT_EQ(tap.now().second, before) << "our window repainted";
        // A new root property makes the capture look again, at an unchanged picture.
        xcb_connection_t* x = xcb_connect(nullptr, nullptr);
        const char name[] = "VX_TEST_MARK";
        const xcb_atom_t atom =
            std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)>(
                xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, sizeof name - 1, name), nullptr), &std::free)
                ->atom;
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, xcb_setup_roots_iterator(xcb_get_setup(x)).data->root,
                            atom, XCB_ATOM_STRING, 8, 1, c.name);
        xcb_flush(x);
        xcb_disconnect(x);
        ASSERT_TRUE(waitUntil([&] { return worker.picturesRead() > read; }, 5000))
            << "the capture never looked";
        settle(100);
        EXPECT_EQ(tap.now().second, before) << "an unchanged picture was handed on again";
        // Configured again (as when a held picture is let go), it hands on what it shows.
        worker.configure(settings);
        EXPECT_TRUE(waitUntil([&] { return tap.now().second == before + 1; }, 5000));
        text.write("a line of text\n");
        text.flush();
        EXPECT_TRUE(waitUntil([&] { return tap.now().second > before + 1; }, 5000))
            << "the printing went unseen";
        worker.stop();
        TearDown();
        terms.clear();
    }
}

TEST_F(X11Desktop, IncludeOnlyWithCropReturnsExactlyThatRectangle) {
    xterm("red", "60x20+100+100", "Red term");
    Term& blue = xterm("blue", "60x20+150+150", "Blue term");
    const ShareableContent c = content();
    const CaptureDisplay display = c.displays.front();
    const CaptureWindow window = captured(blue.window);
    StreamConfiguration config = sized(window.pixelFrame.size());
    config.sourceRect = window.frame.translated(-display.frame.topLeft());
    const QImage frame = frameOf(ContentFilter::displayIncluding(display, {window}), config,
                                 [](const QImage& f) { return countColour(f, kBlue) > 100; });
    EXPECT_EQ(frame.size(), window.pixelFrame.size());
    EXPECT_EQ(countColour(frame, kBlue), frame.width() * frame.height());
    EXPECT_EQ(countColour(frame, kRed), 0) << "only the included window is drawn";
}

// A capture of given windows (a window with its dialog) makes a frame for an included window's own
// change, also where another window covers it and nothing on screen changes.
TEST_F(X11Desktop, AnIncludedWindowsChangesShowWhereverAnotherWindowCoversIt) {
    auto fill = [](QWidget& w, QRgb rgb) {
        QPalette p = w.palette();
        p.setColor(QPalette::Window, QColor(rgb));
        w.setPalette(p);
        w.setAutoFillBackground(true);
    };
    QWidget slide;
    slide.setAttribute(Qt::WA_ShowWithoutActivating);
    fill(slide, 0xffc0c0c0);
    QWidget covered(&slide), visible(&slide);
    covered.setGeometry(260, 180, 100, 80);
    visible.setGeometry(40, 180, 100, 80);
    fill(covered, kRed);
    fill(visible, kRed);
    slide.setGeometry(200, 200, 400, 300);
    slide.show();
    ASSERT_TRUE(
        waitUntil([&] { return services.windowList->window(std::uint32_t(slide.winId())).has_value(); }));
    settle(300);
    QWidget cover; // not included, over the covered patch
    cover.setAttribute(Qt::WA_ShowWithoutActivating);
    fill(cover, kBlue);
    cover.setGeometry(QRect(covered.mapToGlobal(QPoint(0, 0)), covered.size()).adjusted(-20, -20, 20, 20));
    cover.show();
    ASSERT_TRUE(
        waitUntil([&] { return services.windowList->window(std::uint32_t(cover.winId())).has_value(); }));
    settle(300);
    const QPoint middle = covered.mapToGlobal(covered.rect().center());
    ASSERT_EQ(
        QGuiApplication::primaryScreen()->grabWindow(0, middle.x(), middle.y(), 1, 1).toImage().pixel(0, 0),
        kBlue)
        << "the patch is not covered on screen";

    const CaptureDisplay display = content().displays.front();
    const CaptureWindow window = captured(std::uint32_t(slide.winId()));
    StreamConfiguration config = sized(window.pixelFrame.size());
    config.sourceRect = window.frame.translated(-display.frame.topLeft());
    const ContentFilter filter = ContentFilter::displayIncluding(display, {window});
    FrameTap tap;
    x11::X11CaptureWorker worker(tap.handlers());
    worker.start(x11::CaptureTarget::from(filter), x11::CaptureSettings::from(config, filter));
    ASSERT_TRUE(waitUntil([&] { return tap.now().second >= 2; })) << "a start gets two frames";
    settle(500);
    ASSERT_EQ(countColour(tap.now().first, kBlue), 0) << "the window left out is drawn";
    const int still = tap.now().second;
    settle(300);
    ASSERT_EQ(tap.now().second, still) << "something else repaints";

    struct Case {
        const char* name;
        QWidget* patch;
    };
    const Case cases[] = {{"covered", &covered}, {"visible", &visible}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = countColour(tap.now().first, kGreen);
        fill(*c.patch, kGreen);
        EXPECT_TRUE(waitUntil([&] { return countColour(tap.now().first, kGreen) > before; }, 200))
            << "the change did not show within 0.2 s";
        settle(200);
    }
    worker.stop();
}

TEST_F(X11Desktop, TitleChangesAndActivationsArriveAsEvents) {
    Term& red = xterm("red", "40x10+100+100", "Red term");
    Term& blue = xterm("blue", "40x10+500+100", "Blue term");
    QSignalSpy titles(services.workspace.get(), &Workspace::windowTitleChanged);
    QSignalSpy activated(services.workspace.get(), &Workspace::applicationActivated);
    ASSERT_TRUE(succeeds("xdotool", {"windowactivate", "--sync", QString::number(blue.window)}));
    ASSERT_TRUE(waitUntil([&] {
        const auto front = services.workspace->frontmostApplication();
        return front && front->pid == blue.pid;
    }));
    ASSERT_TRUE(succeeds("xdotool", {"windowactivate", "--sync", QString::number(red.window)}));
    ASSERT_TRUE(waitUntil([&] {
        return !activated.isEmpty() && activated.last()[0].value<RunningApplication>().pid == red.pid;
    }));
    EXPECT_EQ(services.workspace->frontmostApplication()->pid, red.pid);
    ASSERT_TRUE(succeeds("wmctrl",
                         {"-i", "-r", QString::number(red.window), "-N", QString::fromUtf8("Renamed – ü")}));
    // The manager may show "Unnamed Window" for a moment while the name is rewritten.
    ASSERT_TRUE(waitUntil([&] {
        return !titles.isEmpty() && titles.last()[1].toString() == QString::fromUtf8("Renamed – ü");
    }));
    EXPECT_EQ(titles.last()[0].value<std::uint32_t>(), red.window);
    EXPECT_TRUE(waitUntil([&] { return services.windowList->window(red.window)->name == "Renamed – ü"; }));
}

TEST_F(X11Desktop, TheWindowListFollowsEventsAndKnowsWhenAWindowIsGone) {
    Term& red = xterm("red", "40x10+100+100", "Red term");
    const auto before = services.windowList->lookUp(red.window);
    ASSERT_EQ(before.status, WindowLookup::Status::listed);
    ASSERT_TRUE(succeeds("xdotool", {"windowmove", "--sync", QString::number(red.window), "300", "250"}));
    EXPECT_TRUE(waitUntil([&] {
        const auto w = services.windowList->window(red.window);
        return w && w->bounds && w->bounds->topLeft() != before.entry->bounds->topLeft();
    }));
    ASSERT_TRUE(succeeds("xdotool", {"windowsize", "--sync", QString::number(red.window), "600", "300"}));
    EXPECT_TRUE(waitUntil([&] {
        // xterm keeps to whole character cells, so only roughly the size asked for
        const auto w = services.windowList->window(red.window);
        return w && w->bounds && w->bounds->width() > 1.5 * before.entry->bounds->width();
    }));
    red.process->kill();
    EXPECT_TRUE(waitUntil(
        [&] { return services.windowList->lookUp(red.window).status == WindowLookup::Status::gone; }));
    for (const WindowInfo& w : services.windowList->onScreenWindows())
        EXPECT_NE(w.number, red.window);
}

// Answered from the window list in memory, the running applications still follow a window that
// opens and one that closes.
TEST_F(X11Desktop, RunningApplicationsFollowAWindowOpeningAndClosing) {
    auto running = [&](qint64 pid) -> std::optional<RunningApplication> {
        for (const RunningApplication& app : services.workspace->runningApplications())
            if (app.pid == pid) return app;
        return std::nullopt;
    };
    Term& red = xterm("red", "40x10+100+100", "Opening term");
    ASSERT_TRUE(waitUntil([&] { return running(red.pid).has_value(); }, 5000)) << "never listed";
    EXPECT_EQ(running(red.pid)->appId, "debian-xterm");
    red.process->kill();
    EXPECT_TRUE(waitUntil([&] { return !running(red.pid); }, 5000)) << "still listed after it closed";
}

// A program that warps the pointer moves no device: the drawn cursor still follows it over a still
// window, and takes the new shape a program gives it under a still pointer; a pointer that stays
// still brings no frames.
TEST_F(X11Desktop, TheDrawnCursorFollowsAWarpedPointerAndANewShape) {
    Term& red = xterm("red", "50x15+200+200", "Red term");
    const CaptureWindow window = captured(red.window);
    const CaptureDisplay display = content().displays.front();
    struct Case {
        const char* name;
        ContentFilter filter;
        QRect shown; // root pixels, the whole frame
    };
    const Case cases[] = {{"window", ContentFilter::window(window), window.pixelFrame},
                          {"display", ContentFilter::display(display, {}), display.pixelFrame}};
    const QPoint start = window.pixelFrame.topLeft() + QPoint(60, 50);
    const QPoint warped = window.pixelFrame.bottomRight() - QPoint(70, 40);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> x(xcb_connect(nullptr, nullptr),
                                                                           xcb_disconnect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointerTo(start);
        giveCursor(x.get(), red.window, 68 /* arrow */); // the text cursor's own would be red on red
        StreamConfiguration config = sized(c.shown.size());
        config.showsCursor = true;
        config.minimumFrameInterval = 1.0 / 30;
        FrameTap tap;
        auto stream = services.screenCapture->makeStream(c.filter, config, tap.handlers());
        QCoro::waitFor(stream->startCapture());
        const QRect redArea = window.pixelFrame.translated(-c.shown.topLeft()); // in the frame
        QRect cursor;
        // A frame whose cursor covers `root` (and looks unlike `other`) arrives.
        auto drawnAt = [&](QPoint root, QRect other = {}) {
            return waitUntil(
                [&] {
                    const auto [frame, count] = tap.now();
                    cursor = count ? cursorIn(frame, redArea, kRed) : QRect();
                    return cursor != other &&
                           cursor.adjusted(-1, -1, 1, 1).contains(root - c.shown.topLeft());
                },
                3000);
        };
        ASSERT_TRUE(drawnAt(start));
        settle(300);
        const int still = tap.now().second;
        settle(700);
        EXPECT_EQ(tap.now().second, still) << "a still pointer brings no frames";

        pointerTo(warped);
        EXPECT_TRUE(drawnAt(warped)) << "the cursor stayed at " << cursor.x() << "," << cursor.y();
        const QRect before = cursor;
        giveCursor(x.get(), red.window, 150 /* watch */);
        EXPECT_TRUE(drawnAt(warped, before)) << "the cursor kept its shape";
        QCoro::waitFor(stream->stopCapture());
    }
}

// A poll that reads the window's unmap along with its answer acts on it there: the poll stops, asks
// no more and stays stopped. Nothing else may notice here: the polls run without the event loop.
TEST_F(X11Desktop, APollThatReadsAnUnmapStopsPollingThePointer) {
    Term& red = xterm("red", "40x10+100+100", "Polled term");
    x11::X11CaptureWorker worker({});
    x11::CaptureTarget target;
    target.window = red.window;
    x11::CaptureSettings settings;
    settings.size = QSize(200, 100);
    worker.start(target, settings);
    ASSERT_TRUE(worker.polling());
    // Once the first frame is made, each poll asks where the pointer is.
    ASSERT_TRUE(waitUntil([&] { return worker.askingPointer(); }, 5000));

    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> x(xcb_connect(nullptr, nullptr),
                                                                           xcb_disconnect);
    xcb_unmap_window(x.get(), red.window);
    std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
    QElapsedTimer t;
    t.start();
    while (worker.polling() && t.elapsed() < 5000) {
        worker.pollPointer();
        QThread::msleep(20);
    }
    EXPECT_FALSE(worker.polling()) << "the poll went on after reading the unmap";
    EXPECT_FALSE(worker.askingPointer());
    worker.pollPointer();
    EXPECT_FALSE(worker.polling());
    EXPECT_FALSE(worker.askingPointer()) << "a stopped poll asked the server again";
    worker.stop();
}

TEST_F(X11Desktop, AWindowThatCannotBeGrabbedStopsItsStreamWithAnError) {
    // The root window exists and is viewable, yet its pixels can never be named: every grab fails.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    CaptureWindow root;
    root.windowID = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_disconnect(c);
    std::mutex mutex;
    std::optional<CaptureError> stopped;
    int frames = 0;
    auto stream = services.screenCapture->makeStream(ContentFilter::window(root), sized({200, 100}),
                                                     {[&](const CaptureFrame&) { ++frames; },
                                                      [&](const CaptureError& e) {
                                                          std::lock_guard lock(mutex);
                                                          stopped = e;
                                                      }});
    QCoro::waitFor(stream->startCapture());
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return stopped.has_value();
    }));
    EXPECT_EQ(stopped->code(), CaptureError::Code::Failed);
    EXPECT_EQ(stopped->description(), "The window can no longer be captured.");
    EXPECT_EQ(frames, 0);
}

TEST_F(X11Desktop, AContentQueryOutlivingTheServiceFailsCleanly) {
    QWidget window; // a window whose icon is not known yet, so the query goes back to its thread
    window.setWindowTitle("Lonely");
    window.show();
    ASSERT_TRUE(
        waitUntil([&] { return services.windowList->window(std::uint32_t(window.winId())).has_value(); }));
    X11Services fresh = makeX11Services();
    auto query = fresh.screenCapture->shareableContent(ContentQuery{});
    fresh.screenCapture.reset();
    const auto failure = captureFailure(std::move(query));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), CaptureError::Code::NoDisplay);
}

TEST_F(X11Desktop, DestroyingTheCapturedWindowStopsTheStreamWithAnError) {
    Term& red = xterm("red", "40x10+100+100", "Red term");
    std::atomic<int> frames = 0;
    std::mutex mutex;
    std::optional<CaptureError> stopped;
    auto stream =
        services.screenCapture->makeStream(ContentFilter::window(captured(red.window)), sized({200, 100}),
                                           {[&](const CaptureFrame&) { ++frames; },
                                            [&](const CaptureError& e) {
                                                std::lock_guard lock(mutex);
                                                stopped = e;
                                            }});
    QCoro::waitFor(stream->startCapture());
    ASSERT_TRUE(waitUntil([&] { return frames > 0; }));
    red.process->kill();
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return stopped.has_value();
    }));
    EXPECT_EQ(stopped->code(), CaptureError::Code::WindowClosed);
    const auto late = captureFailure(stream->updateConfiguration(sized({100, 50})));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->code(), CaptureError::Code::StreamStopped);
}

// Every frame tells which content it shows, so a frame still on its way from the content before
// a retarget is never taken for the new one; a refused retarget counts nothing.
TEST_F(X11Desktop, FramesTellWhichContentTheyShow) {
    Term& red = xterm("red", "40x10+100+100", "Red term");
    Term& blue = xterm("blue", "40x10+500+100", "Blue term");
    std::mutex mutex;
    std::vector<std::pair<int, QRgb>> seen; // content, middle pixel
    auto stream = services.screenCapture->makeStream(
        ContentFilter::window(captured(red.window)), sized({200, 100}),
        {[&](const CaptureFrame& f) {
             std::lock_guard lock(mutex);
             seen.emplace_back(f.content, f.image.pixel(100, 50) | 0xff000000u);
         },
         {}});
    auto shows = [&](int content, QRgb colour) {
        return waitUntil([&] {
            std::lock_guard lock(mutex);
            return !seen.empty() && seen.back() == std::pair{content, colour};
        });
    };
    QCoro::waitFor(stream->startCapture());
    EXPECT_TRUE(shows(0, kRed));
    QCoro::waitFor(stream->updateContentFilter(ContentFilter::window(captured(blue.window))));
    EXPECT_TRUE(shows(1, kBlue)) << "a still window still sends the frame its retarget owes";
    CaptureWindow gone;
    gone.windowID = 0x7ffffff;
    EXPECT_TRUE(captureFailure(stream->updateContentFilter(ContentFilter::window(gone))));
    QCoro::waitFor(stream->updateContentFilter(ContentFilter::window(captured(red.window))));
    EXPECT_TRUE(shows(2, kRed));
    QCoro::waitFor(stream->stopCapture());
    std::lock_guard lock(mutex);
    for (const auto& [content, colour] : seen)
        EXPECT_EQ(colour, content == 1 ? kBlue : kRed) << "content " << content;
}

TEST_F(X11Desktop, MisbehavingClientsNeitherCrashNorBlock) {
    Term& odd = xterm("red", "40x10+100+100", "Odd term");
    const QString id = QString::number(odd.window);
    // A lying _NET_WM_PID, a malformed giant icon and a huge title.
    ASSERT_TRUE(succeeds("xprop", {"-id", id, "-f", "_NET_WM_PID", "32c", "-set", "_NET_WM_PID", "1"}));
    ASSERT_TRUE(succeeds(
        "xprop", {"-id", id, "-f", "_NET_WM_ICON", "32c", "-set", "_NET_WM_ICON", "4000,4000,1,2,3"}));
    const QString huge = QString(100000, 'x') + " - Gmail";
    ASSERT_TRUE(succeeds("xdotool", {"set_window", "--name", huge, id}));
    ASSERT_TRUE(waitUntil([&] {
        auto w = services.windowList->window(odd.window);
        return w && w->name && w->name->startsWith("xxx");
    }));
    const WindowInfo entry = *services.windowList->window(odd.window);
    EXPECT_EQ(entry.ownerPid, odd.pid) << "the server's record of the client wins";
    EXPECT_LE(entry.name->size(), kMaxTitleLength);
    EXPECT_TRUE(entry.name->endsWith("xxx - Gmail")) << "the end of a long title is kept";
    const RunningApplication app = application(odd.pid);
    EXPECT_EQ(app.appId, "debian-xterm");

    // A window without any name.
    ASSERT_TRUE(succeeds("xprop", {"-id", id, "-remove", "WM_NAME"}));
    ASSERT_TRUE(succeeds("xprop", {"-id", id, "-remove", "_NET_WM_NAME"}));
    waitUntil([&] { return !services.windowList->window(odd.window)->name.value_or("").startsWith("xxx"); },
              2000);

    // Gone between the list and the capture.
    const CaptureWindow window = captured(odd.window);
    odd.process->kill();
    odd.process->waitForFinished();
    waitUntil([&] { return !services.windowList->window(odd.window); });
    auto stream = services.screenCapture->makeStream(ContentFilter::window(window), sized({100, 100}), {});
    const auto failure = captureFailure(stream->startCapture());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), CaptureError::Code::ContentUnavailable);
}

TEST_F(X11Desktop, ListsManyWindowsFrontToBackAndOrdersBelow) {
    std::vector<std::unique_ptr<QWidget>> widgets;
    for (int i = 0; i < 40; ++i) {
        auto w = std::make_unique<QWidget>();
        w->setWindowTitle(QStringLiteral("Many %1").arg(i));
        w->setGeometry(20 + i * 10, 20 + i * 5, 300, 200);
        w->show();
        widgets.push_back(std::move(w));
    }
    ASSERT_TRUE(waitUntil([&] {
        int n = 0;
        for (const WindowInfo& w : services.windowList->onScreenWindows())
            n += w.name && w.name->startsWith("Many ");
        return n == 40;
    }));
    const auto list = services.windowList->onScreenWindows();
    const WindowInfo& front = list.front();
    EXPECT_EQ(front.name, "Many 39");
    EXPECT_EQ(front.ownerPid, QCoreApplication::applicationPid());
    EXPECT_EQ(front.layer, 0);
    // Ordering one window directly below another.
    const WId first = widgets[0]->winId();
    ASSERT_TRUE(services.windowList->orderBelow(first, front.number));

    ASSERT_TRUE(waitUntil([&] {
        const auto now = services.windowList->onScreenWindows();
        return now.size() > 1 && now[1].number == std::uint32_t(first);
    }));
    const auto above = services.windowList->windowsAbove(std::uint32_t(first));
    ASSERT_EQ(above.size(), 1u);
    EXPECT_EQ(above[0].number, front.number);
    EXPECT_EQ(services.windowList->frontWindow(QCoreApplication::applicationPid(), 200, 150), front.number);
}

// Run by the compositor variant (scripts/desktop-session --compositor); skipped elsewhere.
TEST_F(X11Desktop, CompositorFullScreenWindowStillCaptures) {
    if (!run("sh", {"-c", "xwininfo -root -tree | grep -qi picom || pgrep -x picom >/dev/null"}))
        GTEST_SKIP() << "no compositing manager in this session";
    Term& green = xterm("green", "40x10+100+100", "Green term");
    ASSERT_TRUE(succeeds("wmctrl", {"-i", "-r", QString::number(green.window), "-b", "add,fullscreen"}));
    ASSERT_TRUE(waitUntil([&] {
        auto w = services.windowList->window(green.window);
        return w && w->bounds && w->bounds->width() >= 1900;
    }));
    QThread::msleep(300);
    const CaptureWindow window = captured(green.window);
    auto mostlyGreen = [](const QImage& f) {
        return countColour(f, kGreen) > f.width() * f.height() * 9 / 10;
    };
    EXPECT_TRUE(mostlyGreen(frameOf(ContentFilter::window(window), sized({960, 540}), mostlyGreen)));
    const CaptureDisplay display = content().displays.front();
    EXPECT_TRUE(mostlyGreen(frameOf(ContentFilter::display(display, {}), sized({960, 540}), mostlyGreen)));
}

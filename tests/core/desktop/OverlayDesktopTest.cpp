#include "stage/overlays/OverlayView.h"
#include "stage/overlays/PresenterOverlays.h"
#include "platform/desktop/LinuxPlatform.h"
#include "platform/sim/SimReduceMotion.h"
#include "platform/x11/X11Desktop.h"

#include "support/DesktopKit.h"
#include "support/DisplayCapture.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vx;
using namespace vx::desktoptest;

namespace {

std::uint32_t windowNamed(const QString& title) {
    const QString id =
        QString::fromLatin1(output("xdotool", {"search", "--sync", "--name", "^" + title + "$"}))
            .split('\n')
            .value(0);
    return id.trimmed().toUInt();
}

// A client window's rectangle in root coordinates (xwininfo, as xdotool counts the frame twice).
QRect geometryOf(std::uint32_t window) {
    const QString info = QString::fromLatin1(output("xwininfo", {"-id", QString::number(window)}));
    auto field = [&](const char* name) {
        const QRegularExpression re(QString("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        return re.match(info).captured(1).toInt();
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
}

std::uint32_t activeWindow() {
    return QString::fromLatin1(output("xdotool", {"getactivewindow"})).trimmed().toUInt();
}

// The root's children, top first, each with the client windows it holds.
QStringList stackingTopFirst() {
    QStringList out;
    static const QRegularExpression id("^\\s+(0x[0-9a-f]+)");
    for (const QString& line : QString::fromLatin1(output("xwininfo", {"-root", "-children"})).split('\n')) {
        const auto m = id.match(line);
        if (m.hasMatch()) out << m.captured(1);
    }
    return out;
}

QString hex(std::uint64_t window) {
    return "0x" + QString::number(window, 16);
}

// The root child that holds a client (its window manager frame).
QString frameOf(std::uint32_t window) {
    QString current = hex(window);
    for (int i = 0; i < 8; ++i) {
        const QString tree = QString::fromLatin1(output("xwininfo", {"-tree", "-id", current}));
        static const QRegularExpression parent("Parent window id: (0x[0-9a-f]+)( \\(the root window\\))?");
        const auto m = parent.match(tree);
        if (!m.hasMatch()) return {};
        if (!m.captured(2).isEmpty()) return current;
        current = m.captured(1);
    }
    return {};
}

} // namespace

// The glow sits directly above the shared xterm, under a window that comes in front of it, lets
// clicks through to the xterm. Its line shows with or without a compositing manager.
TEST(OverlaysOnTheDesktop, TheGlowStacksAboveTheSharedWindowAndLetsClicksThrough) {
    Platform platform = makeLinuxPlatform();
    ASSERT_TRUE(platform.overlaySupport && platform.overlaySupport->translucent);
    auto still = std::make_shared<SimReduceMotion>();
    still->setOn(true);
    platform.reduceMotion = still;

    Xterm shared("vx-glow-shared", {.geometry = "60x20+200+200", .colour = "black"});
    ASSERT_TRUE(shared.ok());
    const std::uint32_t sharedId = windowNamed("vx-glow-shared");
    const QRect rect = geometryOf(sharedId);
    ASSERT_GT(rect.width(), 100);

    GlowOverlay glow(platform);
    glow.update(sharedId, std::nullopt, ScreenRect(rect));
    ASSERT_NE(glow.window.view(), nullptr);
    const QString overlay = hex(glow.window.view()->winId());
    const QString sharedFrame = frameOf(sharedId);
    ASSERT_FALSE(sharedFrame.isEmpty());
    auto directlyAbove = [&](const QString& upper, const QString& lower) {
        const QStringList stack = stackingTopFirst();
        const auto i = stack.indexOf(upper), j = stack.indexOf(lower);
        return i >= 0 && j == i + 1;
    };
    EXPECT_TRUE(waitUntil([&] { return directlyAbove(overlay, sharedFrame); }, 5000));

    // Its line is drawn just outside the xterm's content, opaque amber to orange.
    settle(200);
    QTemporaryDir dir;
    const QString shot = dir.filePath("root.png");
    ASSERT_EQ(run("import", {"-window", "root", shot}), 0);
    const QImage root(shot);
    ASSERT_FALSE(root.isNull());
    const QColor line = root.pixelColor(rect.left() - 2, rect.center().y());
    EXPECT_GT(line.red(), 200);
    EXPECT_GT(line.green(), 120);
    EXPECT_LT(line.blue(), 90);

    // A capture of the whole display leaves the glow out.
    const QImage captured = captureDisplay();
    ASSERT_EQ(captured.size(), root.size());
    const QColor there = captured.pixelColor(rect.left() - 2, rect.center().y());
    EXPECT_FALSE(there.red() > 200 && there.green() > 120 && there.blue() < 90) << there.name().toStdString();

    // Another window in front: the next update keeps the glow under it, right above the xterm.
    Xterm front("vx-glow-front", {.geometry = "40x10+260+260"});
    ASSERT_TRUE(front.ok());
    const std::uint32_t frontId = windowNamed("vx-glow-front");
    glow.update(sharedId, std::nullopt, ScreenRect(rect));
    EXPECT_TRUE(waitUntil([&] { return directlyAbove(overlay, sharedFrame); }, 5000));
    const QStringList stack = stackingTopFirst();
    EXPECT_LT(stack.indexOf(frameOf(frontId)), stack.indexOf(overlay));

    // A click inside the glow's window, away from the front xterm, reaches the shared xterm.
    ASSERT_EQ(activeWindow(), frontId);
    pointerTo(QPoint(rect.left() + 20, rect.bottom() - 20));
    xdotool({"click", "1"});
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == sharedId; }, 5000));
}

#pragma once
#include <QIcon>
#include <QRect>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace vx {

// A running application as the window list and the capture service know it.
struct RunningApplication {
    QString appId;  // our application id (desktop id, WM_CLASS class, ...)
    qint64 pid = 0; // 0 when unknown
    QString name;   // display name; may be empty
    QIcon icon;     // null when none is known
};

// A capturable display. Frames are in points (Qt logical pixels) with the origin at the top left
// of the first display.
struct CaptureDisplay {
    std::uint32_t displayID = 0;
    QRectF frame;
    double scale = 1.0;
    QRect pixelFrame; // the same area in X pixels (root coordinates)
};

// A capturable window.
struct CaptureWindow {
    std::uint32_t windowID = 0;
    std::optional<QString> title; // absent when the window has no title at all
    std::optional<RunningApplication> owningApplication;
    QRectF frame;
    int layer = 0;
    bool onScreen = true;
    QRect pixelFrame;   // the same area in X pixels (root coordinates)
    double scale = 1.0; // pixels per point of the display the window is on
};

// What the capture service offers at one moment.
struct ShareableContent {
    std::vector<CaptureDisplay> displays;
    std::vector<CaptureWindow> windows;
    std::vector<RunningApplication> applications;
};

} // namespace vx

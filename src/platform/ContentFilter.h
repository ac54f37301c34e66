#pragma once
#include "platform/ShareableContent.h"

#include <QRectF>
#include <cstdint>
#include <vector>

namespace vx {

// What a capture stream shows: one window wherever it is and whatever covers it; a display with
// some applications left out; or a display showing only some windows.
class ContentFilter {
public:
    enum class Kind { Window, DisplayExcludingApplications, DisplayIncludingWindows };

    static ContentFilter window(CaptureWindow window);
    static ContentFilter display(CaptureDisplay display, std::vector<RunningApplication> excluding);
    static ContentFilter displayIncluding(CaptureDisplay display, std::vector<CaptureWindow> including);

    Kind kind() const { return kind_; }
    // The captured window (Kind::Window) or the display (the other kinds).
    const CaptureWindow& capturedWindow() const { return window_; }
    const CaptureDisplay& capturedDisplay() const { return display_; }
    const std::vector<RunningApplication>& excludedApplications() const { return excluded_; }
    const std::vector<CaptureWindow>& includedWindows() const { return included_; }

    // The captured area in points with its origin at (0, 0).
    QRectF contentRect() const;
    // Pixels per point of the captured content.
    double pointPixelScale() const;
    // The pixel size of the captured area.
    QSize pixelSize() const;

    bool operator==(const ContentFilter& other) const;

private:
    ContentFilter(Kind kind, CaptureWindow window, CaptureDisplay display,
                  std::vector<RunningApplication> excluded, std::vector<CaptureWindow> included);
    Kind kind_ = Kind::Window;
    CaptureWindow window_;
    CaptureDisplay display_;
    std::vector<RunningApplication> excluded_;
    std::vector<CaptureWindow> included_;
};

} // namespace vx

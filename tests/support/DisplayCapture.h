#pragma once
// One picture of the first display through this program's own capture service, which leaves the
// program's own windows out. Desktop tests that link the Linux platform use it.
#include "platform/x11/X11Desktop.h"
#include "support/DesktopKit.h"

#include <QImage>
#include <mutex>

namespace vx::desktoptest {

// A null image when the display cannot be captured in time.
inline QImage captureDisplay() {
    X11Services services = makeX11Services();
    const ShareableContent content = QCoro::waitFor(services.screenCapture->shareableContent(ContentQuery{}));
    if (content.displays.empty()) return {};
    const CaptureDisplay display = content.displays.front();
    StreamConfiguration config;
    config.width = display.pixelFrame.width(), config.height = display.pixelFrame.height();
    config.showsCursor = false;
    std::mutex mutex;
    QImage captured;
    auto stream = services.screenCapture->makeStream(ContentFilter::display(display, {}), config,
                                                     {[&](const CaptureFrame& f) {
                                                          std::lock_guard lock(mutex);
                                                          captured = f.image;
                                                      },
                                                      {}});
    QCoro::waitFor(stream->startCapture());
    waitUntil([&] {
        std::lock_guard lock(mutex);
        return !captured.isNull();
    });
    QCoro::waitFor(stream->stopCapture());
    std::lock_guard lock(mutex);
    return captured;
}

} // namespace vx::desktoptest

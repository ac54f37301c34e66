#pragma once
#include "platform/sim/SimDesktop.h"

#include <memory>

namespace vx::test {

// Forwards to the scripted desktop and keeps the last stream's handlers, so a test can hand the
// capture frames the desktop would never produce.
class RecordingCapture final : public ScreenCapture {
public:
    explicit RecordingCapture(std::shared_ptr<SimDesktop> d) : desktop(std::move(d)) {}
    QCoro::Task<ShareableContent> shareableContent(ContentQuery q) override {
        return desktop->shareableContent(q);
    }
    std::shared_ptr<CaptureStream> makeStream(ContentFilter f, StreamConfiguration c,
                                              StreamHandlers h) override {
        ++made;
        handlers = h;
        return desktop->makeStream(std::move(f), std::move(c), std::move(h));
    }
    std::shared_ptr<SimDesktop> desktop;
    StreamHandlers handlers;
    int made = 0;
};

} // namespace vx::test

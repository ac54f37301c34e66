#include "platform/ContentFilter.h"

namespace vx {

ContentFilter::ContentFilter(Kind kind, CaptureWindow window, CaptureDisplay display,
                             std::vector<RunningApplication> excluded, std::vector<CaptureWindow> included)
    : kind_(kind), window_(std::move(window)), display_(std::move(display)), excluded_(std::move(excluded)),
      included_(std::move(included)) {}

ContentFilter ContentFilter::window(CaptureWindow window) {
    return ContentFilter(Kind::Window, std::move(window), {}, {}, {});
}

ContentFilter ContentFilter::display(CaptureDisplay display, std::vector<RunningApplication> excluding) {
    return ContentFilter(Kind::DisplayExcludingApplications, {}, std::move(display), std::move(excluding),
                         {});
}

ContentFilter ContentFilter::displayIncluding(CaptureDisplay display, std::vector<CaptureWindow> including) {
    return ContentFilter(Kind::DisplayIncludingWindows, {}, std::move(display), {}, std::move(including));
}

QRectF ContentFilter::contentRect() const {
    const QRectF frame = kind_ == Kind::Window ? window_.frame : display_.frame;
    return QRectF(QPointF(0, 0), frame.size());
}

double ContentFilter::pointPixelScale() const {
    return kind_ == Kind::Window ? window_.scale : display_.scale;
}

QSize ContentFilter::pixelSize() const {
    return (kind_ == Kind::Window ? window_.pixelFrame : display_.pixelFrame).size();
}

bool ContentFilter::operator==(const ContentFilter& o) const {
    if (kind_ != o.kind_) return false;
    if (kind_ == Kind::Window) return window_.windowID == o.window_.windowID;
    if (display_.displayID != o.display_.displayID) return false;
    auto sameKeys = [](const auto& a, const auto& b, auto key) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [&](const auto& x, const auto& y) { return key(x) == key(y); });
    };
    return sameKeys(excluded_, o.excluded_, [](const RunningApplication& a) { return a.pid; }) &&
           sameKeys(included_, o.included_, [](const CaptureWindow& w) { return w.windowID; });
}

} // namespace vx

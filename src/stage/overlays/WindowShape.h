#pragma once
#include <QImage>
#include <QtGlobal>
#include <optional>

namespace vx {

// The measured outline of a captured window: the transparent margin on each side and the corner
// radius of the visible content, in pixels of the measured frame.
struct WindowShape {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double radius = 0;
    bool operator==(const WindowShape&) const = default;

    // Reads the alpha bytes of 32-bit BGRA pixels, rows top down at `bytesPerRow`; none when the
    // picture gives no usable outline. Reads at most 8 × min(width, height) / 4 pixels.
    static std::optional<WindowShape> measure(int width, int height, const uchar* bits,
                                              qsizetype bytesPerRow);
    // The same over a captured frame. Only a frame with real alpha (a window with a 32-bit visual)
    // has an outline: an opaque frame's alpha is forced, so it would always measure as a plain
    // rectangle and replace a shape that was right.
    static std::optional<WindowShape> measureFrame(const QImage& frame);
};

} // namespace vx

#pragma once
#include <QSizeF>
#include <QWindow>

namespace vx {

// What the desktop does for the window the presenter shares in a meeting (the stage window).
class WindowSharing {
public:
    virtual ~WindowSharing() = default;
    // Keeps the window's pixels held by the display server at all times, so a meeting application
    // that starts reading it while it is covered and unchanging gets its picture at once.
    virtual void keepPixels(WId window) = 0;
    // Asks the window manager to keep the window's content at `aspect` while it is resized. Call
    // again after each change of the window's geometry or minimum size made by the program: the
    // toolkit rewrites the window's size hints then.
    virtual void keepAspect(WId window, QSizeF aspect) = 0;
};

} // namespace vx

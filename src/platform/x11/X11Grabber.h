#pragma once
// Reading pixels from the server for one capture thread: MIT-SHM when the server offers it (plain
// GetImage otherwise), and composition of window pixmaps with XRender into a scratch pixmap.
#include "platform/x11/X11Connection.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <map>

namespace vx::x11 {

class X11Grabber {
public:
    // A window drawn by compose(): its named pixmap covers `rect` (root pixels, border included).
    struct Layer {
        xcb_window_t window = 0;
        QRect rect;
        std::uint8_t depth = 24;
        xcb_visualid_t visual = 0;
    };

    explicit X11Grabber(X11Connection& c);
    ~X11Grabber();
    X11Grabber(const X11Grabber&) = delete;
    X11Grabber& operator=(const X11Grabber&) = delete;

    // Pixels of `area` of a drawable into `out` (reallocated when its size or format differ or
    // someone else holds it). Depth-24 pixels get opaque alpha, depth-30 ones are narrowed to 8
    // bits, depth-32 ones keep their (premultiplied) alpha. False when the drawable is gone.
    bool grab(xcb_drawable_t drawable, const QRect& area, std::uint8_t depth, xcb_visualid_t visual,
              QImage& out);
    bool grabRoot(const QRect& area, QImage& out);
    // One window's own pixels (it must be redirected); `area` in window pixels.
    bool grabWindow(xcb_window_t window, const QRect& area, std::uint8_t depth, xcb_visualid_t visual,
                    QImage& out);

    // Paints `layers` bottom to top into a scratch pixmap covering `area` (root pixels), only inside
    // `clip` when it is given. With `fromScreen` the pixmap starts as what the screen shows and the
    // clipped parts over the desktop background; else it starts black. Returns the pixmap, valid
    // until the next call, or 0 without XRender.
    xcb_pixmap_t compose(const QRect& area, const std::vector<Layer>& layers,
                         const std::optional<QRegion>& clip, bool fromScreen);
    std::uint8_t rootDepth() const;
    xcb_visualid_t rootVisual() const;

private:
    bool ensureShm(std::size_t bytes);
    void releaseShm();
    std::uint32_t formatFor(xcb_visualid_t visual); // XRender picture format, 0 when unknown
    X11Connection& c_;
    // MIT-SHM segment
    std::uint32_t shmSeg_ = 0;
    int shmId_ = -1;
    unsigned char* shmAddr_ = nullptr;
    std::size_t shmSize_ = 0;
    bool shmBroken_ = false;
    // composition
    std::map<xcb_visualid_t, std::uint32_t> formats_;
    bool formatsRead_ = false;
    xcb_pixmap_t scratch_ = 0;
    std::uint32_t scratchPicture_ = 0;
    QSize scratchSize_;
    xcb_gcontext_t gc_ = 0;
};

} // namespace vx::x11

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
    // A window drawn by compose() or grabScreenWithout(): its named pixmap covers `rect` (root pixels, border
    // included).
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
    // What the screen shows of `area` (root pixels) with `hidden` repainted from `layers`, bottom to
    // top, over the desktop background. Only the shown parts are read from the screen, and every
    // request goes out before the first answer is awaited. False without XRender or when a read
    // fails: nothing is shown rather than something hidden.
    bool grabScreenWithout(const QRect& area, const QRegion& hidden, const std::vector<Layer>& layers,
                           QImage& out);
    // One window's own pixels (it must be redirected); `area` in window pixels.
    bool grabWindow(xcb_window_t window, const QRect& area, std::uint8_t depth, xcb_visualid_t visual,
                    QImage& out);

    // Paints `layers` bottom to top over black into a scratch pixmap whose top left is `area`'s
    // (root pixels). Returns the pixmap, valid until the next call, or 0 without XRender.
    xcb_pixmap_t compose(const QRect& area, const std::vector<Layer>& layers);
    std::uint8_t rootDepth() const;
    xcb_visualid_t rootVisual() const;

private:
    // One rectangle of a drawable read into the picture at `to`.
    struct Piece {
        xcb_drawable_t drawable = 0;
        QRect from;
        QPoint to;
        std::size_t offset = 0; // in the shared segment
        int stride = 0;
        unsigned int sequence = 0;             // of its request
        const unsigned char* pixels = nullptr; // once answered
    };
    // A batch of pieces of one depth: laid out, sent without waiting, then collected in order.
    struct Batch {
        std::vector<Piece> pieces; // never overlapping
        std::vector<QRect> black;  // picture pixels filled with opaque black, beside the pieces
        std::uint8_t depth = 24;
        int bpp = 32;
        bool shm = false;
        bool swap = false;
    };
    bool plan(Batch& batch, std::uint8_t depth);
    void send(Batch& batch, std::size_t first, std::size_t end);
    bool collect(Batch& batch, const QSize& size, QImage& out);
    bool ensureScratch(const QSize& size);
    // The desktop background's pixmap, 0 when no desktop set one.
    xcb_get_property_cookie_t requestBackground();
    xcb_pixmap_t readBackground(xcb_get_property_cookie_t cookie);
    // What each layer shows of `clip`, and in `open` what no opaque layer covers.
    std::vector<QRegion> visibleParts(const std::vector<Layer>& layers, const QRegion& clip, QRegion& open);
    void clipTo(const QRect& area, const QRegion& clip);
    // Paints black, the background and `layers` into the scratch pixmap, whose origin is `area`'s
    // top left, only inside `clip` (root pixels).
    void paint(const QRect& area, const std::vector<Layer>& layers, const QRegion& clip,
               xcb_pixmap_t background);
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
    std::optional<xcb_pixmap_t> background_; // as last read
    std::vector<xcb_rectangle_t> clipRects_;
    // One stretch of the picture: a piece (by index) or black (-1). Members, so that each frame
    // reuses their memory.
    struct Span {
        QRect to;
        int piece = -1;
    };
    std::vector<Span> spans_;
    std::vector<int> edges_;
    std::vector<const Span*> active_;
};

} // namespace vx::x11

#include "platform/x11/X11Grabber.h"

#include <algorithm>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/composite.h>
#include <xcb/render.h>
#include <xcb/shm.h>

namespace vx::x11 {

namespace {
// Four pixels at a time in the compiler's vector type: at -O2 a plain per-pixel loop stays scalar.
using Pixels = std::uint32_t __attribute__((vector_size(16)));

template <typename Op> void mapRow(const unsigned char* src, std::uint32_t* dst, int width, Op op) {
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        Pixels v;
        std::memcpy(&v, src + std::size_t(x) * 4, sizeof v);
        v = op(v);
        std::memcpy(dst + x, &v, sizeof v);
    }
    for (; x < width; ++x) {
        std::uint32_t p;
        std::memcpy(&p, src + std::size_t(x) * 4, sizeof p);
        dst[x] = op(p);
    }
}

void fillRow(std::uint32_t* dst, int width, std::uint32_t pixel) {
    const Pixels v = {pixel, pixel, pixel, pixel};
    int x = 0;
    for (; x + 4 <= width; x += 4)
        std::memcpy(dst + x, &v, sizeof v);
    for (; x < width; ++x)
        dst[x] = pixel;
}

// Copies one row of server pixels into 32-bit BGRA.
void convertRow(const unsigned char* src, std::uint32_t* dst, int width, int depth, int bpp, bool swap) {
    if (bpp == 32 && !swap) {
        if (depth == 32) {
            if (src != reinterpret_cast<const unsigned char*>(dst))
                std::memcpy(dst, src, std::size_t(width) * 4);
        } else if (depth == 30) { // x2r10g10b10: keep the top 8 bits of each channel
            mapRow(src, dst, width, [](auto p) {
                return 0xff000000u | ((p >> 6) & 0xff0000u) | ((p >> 4) & 0xff00u) | ((p >> 2) & 0xffu);
            });
        } else {
            mapRow(src, dst, width, [](auto p) { return p | 0xff000000u; });
        }
    } else if (bpp == 32) {
        const auto* s = reinterpret_cast<const std::uint32_t*>(src);
        for (int x = 0; x < width; ++x)
            dst[x] = __builtin_bswap32(s[x]);
        convertRow(reinterpret_cast<const unsigned char*>(dst), dst, width, depth, bpp, false);
    } else if (bpp == 16) { // r5g6b5
        const auto* s = reinterpret_cast<const std::uint16_t*>(src);
        for (int x = 0; x < width; ++x) {
            const std::uint16_t p = swap ? __builtin_bswap16(s[x]) : s[x];
            const std::uint32_t r = (p >> 11) & 0x1f, g = (p >> 5) & 0x3f, b = p & 0x1f;
            dst[x] = 0xff000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
        }
    }
}
} // namespace

X11Grabber::X11Grabber(X11Connection& c) : c_(c) {}

X11Grabber::~X11Grabber() {
    xcb_connection_t* x = c_.xcb();
    if (scratchPicture_) xcb_render_free_picture(x, scratchPicture_);
    if (scratch_) xcb_free_pixmap(x, scratch_);
    releaseShm();
    xcb_flush(x);
}

std::uint8_t X11Grabber::rootDepth() const {
    return c_.screen()->root_depth;
}
xcb_visualid_t X11Grabber::rootVisual() const {
    return c_.screen()->root_visual;
}

bool X11Grabber::ensureShm(std::size_t bytes) {
    if (!c_.extensions().shm || shmBroken_) return false;
    if (shmAddr_ && shmSize_ >= bytes) return true;
    releaseShm();
    const std::size_t size = std::max<std::size_t>(bytes, 1920 * 1080 * 4);
    shmId_ = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shmId_ < 0) return !(shmBroken_ = true);
    void* addr = shmat(shmId_, nullptr, 0);
    if (addr == reinterpret_cast<void*>(-1)) {
        shmctl(shmId_, IPC_RMID, nullptr);
        shmId_ = -1;
        return !(shmBroken_ = true);
    }
    shmAddr_ = static_cast<unsigned char*>(addr);
    shmSize_ = size;
    shmSeg_ = xcb_generate_id(c_.xcb());
    xcb_generic_error_t* error =
        xcb_request_check(c_.xcb(), xcb_shm_attach_checked(c_.xcb(), shmSeg_, shmId_, 0));
    // Once the server holds it, the segment goes away with the last detach, even if we crash.
    shmctl(shmId_, IPC_RMID, nullptr);
    if (error) { // a remote server cannot share memory with us
        std::free(error);
        shmdt(shmAddr_);
        shmAddr_ = nullptr, shmSeg_ = 0, shmSize_ = 0, shmId_ = -1;
        return !(shmBroken_ = true);
    }
    return true;
}

void X11Grabber::releaseShm() {
    if (!shmAddr_) return;
    xcb_shm_detach(c_.xcb(), shmSeg_);
    // The server must let go before our mapping does.
    std::free(xcb_get_input_focus_reply(c_.xcb(), xcb_get_input_focus(c_.xcb()), nullptr));
    shmdt(shmAddr_);
    shmAddr_ = nullptr, shmSeg_ = 0, shmSize_ = 0, shmId_ = -1;
}

bool X11Grabber::plan(Batch& batch, std::uint8_t depth) {
    const auto format = c_.pixmapFormat(depth);
    if (!format || (format->first != 32 && format->first != 16)) return false;
    const int bpp = format->first, pad = format->second;
    std::size_t bytes = 0;
    for (Piece& piece : batch.pieces) {
        piece.stride = ((piece.from.width() * bpp + pad - 1) / pad) * pad / 8;
        piece.offset = bytes;
        bytes += std::size_t(piece.stride) * piece.from.height();
    }
    batch.depth = depth;
    batch.bpp = bpp;
    batch.swap = xcb_get_setup(c_.xcb())->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    batch.shm = ensureShm(bytes);
    return true;
}

void X11Grabber::send(Batch& batch, std::size_t first, std::size_t end) {
    xcb_connection_t* x = c_.xcb();
    for (std::size_t i = first; i < end; ++i) {
        Piece& p = batch.pieces[i];
        const auto px = std::int16_t(p.from.x()), py = std::int16_t(p.from.y());
        const auto pw = std::uint16_t(p.from.width()), ph = std::uint16_t(p.from.height());
        p.sequence =
            batch.shm ? xcb_shm_get_image(x, p.drawable, px, py, pw, ph, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                          shmSeg_, std::uint32_t(p.offset))
                            .sequence
                      : xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, p.drawable, px, py, pw, ph, ~0u).sequence;
    }
}

bool X11Grabber::collect(Batch& batch, const QSize& size, QImage& out) {
    xcb_connection_t* x = c_.xcb();
    const QImage::Format wanted =
        batch.depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (out.size() != size || out.format() != wanted || !out.isDetached()) out = QImage(size, wanted);
    // Every answer is read, even after a failure, so none is left waiting in the connection.
    bool ok = true;
    std::vector<Reply<xcb_get_image_reply_t>> plain(batch.shm ? 0 : batch.pieces.size());
    for (std::size_t i = 0; i < batch.pieces.size(); ++i) {
        Piece& p = batch.pieces[i];
        if (batch.shm) {
            ok = VX_REPLY(xcb_shm_get_image, x, xcb_shm_get_image_cookie_t{p.sequence}) && ok;
            p.pixels = shmAddr_ + p.offset;
            continue;
        }
        plain[i] = VX_REPLY(xcb_get_image, x, xcb_get_image_cookie_t{p.sequence});
        ok = plain[i] &&
             std::size_t(xcb_get_image_data_length(plain[i].get())) >=
                 std::size_t(p.stride) * p.from.height() &&
             ok;
        if (plain[i]) p.pixels = xcb_get_image_data(plain[i].get());
    }
    if (!ok) return false;
    // The picture is written once, row by row and left to right within each row, however it was
    // cut: pieces and black spans land in the order of their place, as one whole-screen read does.
    spans_.clear();
    for (std::size_t i = 0; i < batch.pieces.size(); ++i)
        spans_.push_back({QRect(batch.pieces[i].to, batch.pieces[i].from.size()), int(i)});
    for (const QRect& r : batch.black)
        spans_.push_back({r, -1});
    std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) { return a.to.x() < b.to.x(); });
    edges_.clear();
    for (const Span& s : spans_) {
        edges_.push_back(s.to.top());
        edges_.push_back(s.to.bottom() + 1);
    }
    std::sort(edges_.begin(), edges_.end());
    edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
    uchar* const bits = out.bits();
    const qsizetype bytesPerLine = out.bytesPerLine();
    for (std::size_t band = 0; band + 1 < edges_.size(); ++band) {
        const int top = edges_[band], end = edges_[band + 1];
        active_.clear();
        for (const Span& s : spans_)
            if (s.to.top() <= top && s.to.bottom() >= end - 1) active_.push_back(&s);
        for (int y = top; y < end; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine);
            for (const Span* s : active_) {
                if (s->piece < 0) {
                    fillRow(row + s->to.x(), s->to.width(), 0xff000000u);
                    continue;
                }
                const Piece& p = batch.pieces[std::size_t(s->piece)];
                convertRow(p.pixels + std::size_t(y - p.to.y()) * p.stride, row + p.to.x(), p.from.width(),
                           batch.depth, batch.bpp, batch.swap);
            }
        }
    }
    return true;
}

bool X11Grabber::grab(xcb_drawable_t drawable, const QRect& area, std::uint8_t depth, xcb_visualid_t visual,
                      QImage& out) {
    Q_UNUSED(visual);
    if (area.isEmpty()) return false;
    Batch batch;
    batch.pieces.push_back({drawable, area, QPoint(0, 0)});
    if (!plan(batch, depth)) return false;
    send(batch, 0, 1);
    return collect(batch, area.size(), out);
}

bool X11Grabber::grabScreenWithout(const QRect& area, const QRegion& hidden, const std::vector<Layer>& layers,
                                   QImage& out) {
    const QRegion cut = hidden.intersected(area);
    if (cut.isEmpty()) return grabRoot(area, out);
    if (!c_.extensions().render || !c_.extensions().composite || !formatFor(rootVisual())) return false;
    xcb_connection_t* x = c_.xcb();
    QRegion open;
    const std::vector<QRegion> drawn = visibleParts(layers, cut, open);
    // Opaque windows of the screen's own format are read straight from their pixmaps, as cheap as
    // the screen itself; anything else is painted into the scratch pixmap first.
    bool direct = true;
    for (std::size_t i = 0; i < layers.size(); ++i)
        direct = direct &&
                 (drawn[i].isEmpty() || (layers[i].depth == rootDepth() && layers[i].visual == rootVisual()));
    // The server answers a batch at once, so nothing may wait halfway: the cut-out is painted over
    // the background read last time, and painted again in the rare frame where it changed.
    if (!background_) background_ = readBackground(requestBackground());
    for (int attempt = 0; attempt < 3; ++attempt) {
        const bool straight = direct && (open.isEmpty() || !*background_);
        const auto check = requestBackground();
        Batch batch;
        for (const QRect& r : QRegion(area).subtracted(cut))
            batch.pieces.push_back({c_.root(), r, r.topLeft() - area.topLeft()});
        const std::size_t shown = batch.pieces.size();
        std::vector<xcb_pixmap_t> named;
        const QRect bounds = cut.boundingRect();
        if (straight) {
            for (std::size_t i = 0; i < layers.size(); ++i) {
                if (drawn[i].isEmpty()) continue;
                named.push_back(xcb_generate_id(x));
                xcb_composite_name_window_pixmap(x, layers[i].window, named.back());
                for (const QRect& r : drawn[i])
                    batch.pieces.push_back({named.back(), r.translated(-layers[i].rect.topLeft()),
                                            r.topLeft() - area.topLeft()});
            }
        } else {
            if (!ensureScratch(bounds.size())) return false;
            for (const QRect& r : cut)
                batch.pieces.push_back(
                    {scratch_, r.translated(-bounds.topLeft()), r.topLeft() - area.topLeft()});
        }
        if (straight) // nothing lies beneath there: black, filled on our side
            for (const QRect& r : open)
                batch.black.push_back(r.translated(-area.topLeft()));
        if (!plan(batch, rootDepth())) return false;
        send(batch, 0, shown);
        if (!straight) paint(bounds, layers, cut, *background_);
        send(batch, shown, batch.pieces.size());
        const bool ok = collect(batch, area.size(), out);
        for (xcb_pixmap_t pixmap : named)
            xcb_free_pixmap(x, pixmap);
        const xcb_pixmap_t now = readBackground(check);
        if (straight && !ok) { // a window went since the scan: paint what is left
            direct = false;
            continue;
        }
        if (now != *background_) {
            background_ = now;
            continue;
        }
        return ok;
    }
    return false;
}

bool X11Grabber::grabRoot(const QRect& area, QImage& out) {
    return grab(c_.root(), area, rootDepth(), rootVisual(), out);
}

bool X11Grabber::grabWindow(xcb_window_t window, const QRect& area, std::uint8_t depth, xcb_visualid_t visual,
                            QImage& out) {
    xcb_connection_t* x = c_.xcb();
    const xcb_pixmap_t pixmap = xcb_generate_id(x);
    xcb_composite_name_window_pixmap(x, window, pixmap);
    const bool ok = grab(pixmap, area, depth, visual, out);
    xcb_free_pixmap(x, pixmap);
    return ok;
}

std::uint32_t X11Grabber::formatFor(xcb_visualid_t visual) {
    if (!formatsRead_) {
        formatsRead_ = true;
        auto r = VX_REPLY(xcb_render_query_pict_formats, c_.xcb(), xcb_render_query_pict_formats(c_.xcb()));
        if (r) {
            for (auto s = xcb_render_query_pict_formats_screens_iterator(r.get()); s.rem;
                 xcb_render_pictscreen_next(&s))
                for (auto d = xcb_render_pictscreen_depths_iterator(s.data); d.rem;
                     xcb_render_pictdepth_next(&d))
                    for (auto v = xcb_render_pictdepth_visuals_iterator(d.data); v.rem;
                         xcb_render_pictvisual_next(&v))
                        formats_[v.data->visual] = v.data->format;
        }
    }
    auto it = formats_.find(visual);
    return it == formats_.end() ? 0 : it->second;
}

bool X11Grabber::ensureScratch(const QSize& size) {
    xcb_connection_t* x = c_.xcb();
    const xcb_render_pictformat_t rootFormat = formatFor(rootVisual());
    if (!rootFormat) return false;
    // It only grows, so cut-outs of changing sizes reuse one pixmap.
    if (scratchSize_.width() >= size.width() && scratchSize_.height() >= size.height()) return true;
    if (scratchPicture_) xcb_render_free_picture(x, scratchPicture_);
    if (scratch_) xcb_free_pixmap(x, scratch_);
    scratchSize_ = scratchSize_.expandedTo(size);
    scratch_ = xcb_generate_id(x);
    xcb_create_pixmap(x, rootDepth(), scratch_, c_.root(), std::uint16_t(scratchSize_.width()),
                      std::uint16_t(scratchSize_.height()));
    scratchPicture_ = xcb_generate_id(x);
    xcb_render_create_picture(x, scratchPicture_, scratch_, rootFormat, 0, nullptr);
    return true;
}

xcb_get_property_cookie_t X11Grabber::requestBackground() {
    return c_.requestProperty(c_.root(), c_.atom(Atom::XRootPmapId), 4);
}

xcb_pixmap_t X11Grabber::readBackground(xcb_get_property_cookie_t cookie) {
    const auto background = c_.readProperty(cookie);
    return background && !background->cardinals().empty() ? background->cardinals().front() : 0;
}

void X11Grabber::clipTo(const QRect& area, const QRegion& clip) {
    clipRects_.clear();
    for (const QRect& r : clip) {
        const QRect local = r.translated(-area.topLeft());
        clipRects_.push_back({std::int16_t(local.x()), std::int16_t(local.y()), std::uint16_t(local.width()),
                              std::uint16_t(local.height())});
    }
    xcb_render_set_picture_clip_rectangles(c_.xcb(), scratchPicture_, 0, 0, std::uint32_t(clipRects_.size()),
                                           clipRects_.data());
}

std::vector<QRegion> X11Grabber::visibleParts(const std::vector<Layer>& layers, const QRegion& clip,
                                              QRegion& open) {
    // Each layer shows only where no opaque layer above it covers, so most pixels are drawn once.
    std::vector<QRegion> drawn(layers.size());
    open = clip;
    for (std::size_t i = layers.size(); i-- > 0;) {
        const Layer& layer = layers[i];
        if (!formatFor(layer.visual)) continue;
        drawn[i] = open.intersected(layer.rect);
        if (layer.depth != 32) open -= layer.rect;
    }
    return drawn;
}

void X11Grabber::paint(const QRect& area, const std::vector<Layer>& layers, const QRegion& clip,
                       xcb_pixmap_t background) {
    xcb_connection_t* x = c_.xcb();
    // The black beneath keeps a window gone since the scan from showing stale pixels.
    QRegion open;
    const std::vector<QRegion> drawn = visibleParts(layers, clip, open);
    clipTo(area, clip);
    const xcb_rectangle_t whole{0, 0, std::uint16_t(area.width()), std::uint16_t(area.height())};
    const xcb_render_color_t black{0, 0, 0, 0xffff};
    xcb_render_fill_rectangles(x, XCB_RENDER_PICT_OP_SRC, scratchPicture_, black, 1, &whole);
    const xcb_render_pictformat_t rootFormat = formatFor(rootVisual());
    if (background && !open.isEmpty()) {
        clipTo(area, open);
        const xcb_render_picture_t picture = xcb_generate_id(x);
        xcb_render_create_picture(x, picture, background, rootFormat, 0, nullptr);
        xcb_render_composite(x, XCB_RENDER_PICT_OP_SRC, picture, 0, scratchPicture_, std::int16_t(area.x()),
                             std::int16_t(area.y()), 0, 0, 0, 0, std::uint16_t(area.width()),
                             std::uint16_t(area.height()));
        xcb_render_free_picture(x, picture);
    }
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        if (drawn[i].isEmpty()) continue;
        clipTo(area, drawn[i]);
        const xcb_pixmap_t pixmap = xcb_generate_id(x);
        xcb_composite_name_window_pixmap(x, layer.window, pixmap);
        const xcb_render_picture_t picture = xcb_generate_id(x);
        xcb_render_create_picture(x, picture, pixmap, formatFor(layer.visual), 0, nullptr);
        xcb_render_composite(x, layer.depth == 32 ? XCB_RENDER_PICT_OP_OVER : XCB_RENDER_PICT_OP_SRC, picture,
                             0, scratchPicture_, 0, 0, 0, 0, std::int16_t(layer.rect.x() - area.x()),
                             std::int16_t(layer.rect.y() - area.y()), std::uint16_t(layer.rect.width()),
                             std::uint16_t(layer.rect.height()));
        xcb_render_free_picture(x, picture);
        xcb_free_pixmap(x, pixmap);
    }
}

xcb_pixmap_t X11Grabber::compose(const QRect& area, const std::vector<Layer>& layers) {
    if (!c_.extensions().render || !c_.extensions().composite || area.isEmpty()) return 0;
    if (!ensureScratch(area.size())) return 0;
    paint(area, layers, QRegion(area), 0);
    return scratch_;
}

} // namespace vx::x11

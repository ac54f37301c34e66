#include "platform/x11/X11CaptureWorker.h"
#include "base/LogCategories.h"

#include "base/TraceLog.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstring>

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

namespace vx::x11 {

namespace {
constexpr int kPoolSize = 4;
// A source whose grabs keep failing ends its stream rather than freezing the stage unnoticed; a
// single failure (a resize racing the grab) is retried.
constexpr int kGrabAttempts = 3;
constexpr int kRetryMs = 100;
// Reads of a display picture while the left-out windows keep moving before it gives none this time.
constexpr int kSceneAttempts = 3;
// A program that warps the pointer (automation, remote control, a window manager) moves no device,
// so no raw motion tells: while the cursor is drawn the pointer is also looked at this often, or at
// the frame pace when that is slower; once it has rested a while, more loosely.
constexpr int kPollMs = 16;
constexpr int kRestingPollMs = 100;
constexpr int kRestMs = 1000;

CaptureError stoppedError() {
    return CaptureError(CaptureError::Code::StreamStopped, QStringLiteral("The stream has stopped."));
}

CaptureError lostConnection() {
    return CaptureError(CaptureError::Code::NoDisplay, QStringLiteral("The connection to the display was lost."));
}

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

CaptureTarget CaptureTarget::from(const ContentFilter& filter) {
    CaptureTarget t;
    t.kind = filter.kind();
    if (t.kind == ContentFilter::Kind::Window) {
        t.window = filter.capturedWindow().windowID;
        return t;
    }
    t.displayID = filter.capturedDisplay().displayID;
    t.display = filter.capturedDisplay().pixelFrame;
    if (t.kind == ContentFilter::Kind::DisplayExcludingApplications) {
        // The stage never shows itself.
        t.excludedPids.insert(QCoreApplication::applicationPid());
        for (const RunningApplication& app : filter.excludedApplications())
            if (app.pid > 0) t.excludedPids.insert(app.pid);
    } else {
        for (const CaptureWindow& w : filter.includedWindows())
            t.included.push_back(w.windowID);
    }
    return t;
}

CaptureSettings CaptureSettings::from(const StreamConfiguration& c, const ContentFilter& filter) {
    CaptureSettings s;
    s.size = QSize(c.width, c.height);
    s.scalesToFit = c.scalesToFit;
    s.cursor = c.showsCursor;
    s.intervalMs = int(std::lround(std::max(0.0, c.minimumFrameInterval) * 1000));
    if (c.sourceRect) {
        const double k = filter.pointPixelScale();
        const QRectF r = *c.sourceRect;
        s.crop = QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k).toRect();
    }
    return s;
}

X11CaptureWorker::X11CaptureWorker(StreamHandlers handlers)
    : handlers_(std::move(handlers)), timer_(new QTimer(this)), poll_(new QTimer(this)) {
    timer_->setSingleShot(true);
    clock_.start();
    connect(timer_, &QTimer::timeout, this, &X11CaptureWorker::makeFrame);
    connect(poll_, &QTimer::timeout, this, &X11CaptureWorker::pollPointer);
}

X11CaptureWorker::~X11CaptureWorker() = default;

void X11CaptureWorker::start(const CaptureTarget& target, const CaptureSettings& settings) {
    if (running_ || conn_)
        throw CaptureError(CaptureError::Code::Failed, QStringLiteral("The stream was already started."));
    conn_ = X11Connection::open();
    if (!conn_)
        throw CaptureError(CaptureError::Code::NoDisplay, QStringLiteral("No X11 display is available."));
    const Extensions& ext = conn_->extensions();
    if (!ext.composite || !ext.render)
        throw CaptureError(
            CaptureError::Code::NoDisplay,
            QStringLiteral("The X server lacks the Composite or RENDER extension needed for capture."));
    grabber_ = std::make_unique<X11Grabber>(*conn_);
    conn_->watch([this](xcb_generic_event_t* e) { handle(e); });
    validate(target);
    target_ = target;
    settings_ = settings;
    watchTarget(true);
    watchPointer(settings_.cursor);
    running_ = true;
    content_ = 0;
    frameOwed_ = true;
    xcb_flush(conn_->xcb());
    followPointer();
    changed();
}

void X11CaptureWorker::configure(const CaptureSettings& settings) {
    if (!running_) throw stoppedError();
    if (settings.cursor != settings_.cursor) watchPointer(settings.cursor);
    settings_ = settings;
    frameOwed_ = true; // what the source shows now, also when unchanged
    xcb_flush(conn_->xcb());
    followPointer();
    changed();
}

void X11CaptureWorker::retarget(const CaptureTarget& target, const CaptureSettings& settings) {
    if (!running_) throw stoppedError();
    validate(target); // a refused target leaves the stream as it was
    watchTarget(false);
    target_ = target;
    settings_ = settings;
    ++content_;
    sceneDirty_ = true;
    watchTarget(true);
    xcb_flush(conn_->xcb());
    // The frame rate paces frames of one content; the new content's first frame goes at once.
    timer_->stop();
    lastFrame_ = -1000000;
    frameOwed_ = true;
    followPointer();
    changed();
}

void X11CaptureWorker::stop() {
    timer_->stop();
    poll_->stop();
    pointerAsked_.reset(); // its reply goes with the connection
    cursorSeen_.reset();
    if (conn_ && !conn_->broken()) {
        if (running_) watchTarget(false);
        watchPointer(false);
        xcb_flush(conn_->xcb());
    }
    running_ = false;
    pending_ = damaged_ = false;
    grabber_.reset();
    conn_.reset(); // redirections and damage objects made on this connection end with it
    damage_ = damageRegion_ = 0;
    damageBeneath_.clear();
    damageIncluded_.clear();
    pool_.clear();
    raw_ = QImage();
    lastSent_ = QImage();
}

void X11CaptureWorker::validate(const CaptureTarget& target) {
    xcb_connection_t* x = conn_->xcb();
    if (target.kind == ContentFilter::Kind::Window) {
        auto attributesCookie = xcb_get_window_attributes(x, target.window);
        auto geometryCookie = xcb_get_geometry(x, target.window);
        auto shadowCookie = conn_->requestProperty(target.window, conn_->atom(Atom::GtkFrameExtents), 16);
        auto attributes = VX_REPLY(xcb_get_window_attributes, x, attributesCookie);
        auto geometry = VX_REPLY(xcb_get_geometry, x, geometryCookie);
        auto shadow = conn_->readProperty(shadowCookie);
        if (!target.window || !attributes || !geometry || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            throw CaptureError(CaptureError::Code::ContentUnavailable,
                               QStringLiteral("The window is no longer available."));
        viewable_ = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        windowVisual_ = attributes->visual;
        windowDepth_ = geometry->depth;
        windowSize_ = QSize(geometry->width, geometry->height);
        shadow_ = QMargins();
        if (shadow && shadow->cardinals().size() == 4) {
            const auto e = shadow->cardinals();
            shadow_ = QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
        }
        return;
    }
    for (const RawDisplay& d : scanDisplays(*conn_)) {
        if (d.id == target.displayID) return;
    }
    throw CaptureError(CaptureError::Code::ContentUnavailable,
                       QStringLiteral("The display is no longer available."));
}

void X11CaptureWorker::watchTarget(bool on) {
    xcb_connection_t* x = conn_->xcb();
    const Extensions& ext = conn_->extensions();
    if (damage_) {
        xcb_damage_destroy(x, damage_);
        damage_ = 0;
    }
    watchBeneath({});
    watchEach(damageIncluded_, {});
    auto selectOn = [&](xcb_window_t w, std::uint32_t mask) {
        xcb_change_window_attributes(x, w, XCB_CW_EVENT_MASK, &mask);
    };
    auto damageOn = [&](xcb_drawable_t d) {
        if (!ext.damage) return;
        damage_ = xcb_generate_id(x);
        xcb_damage_create(x, damage_, d, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    };
    const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (target_.kind == ContentFilter::Kind::Window) {
        if (on) {
            // Redirected by us, the window keeps its own pixels wherever it is and whatever covers it.
            xcb_composite_redirect_window(x, target_.window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
            selectOn(target_.window, structure);
            damageOn(target_.window);
        } else {
            xcb_composite_unredirect_window(x, target_.window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
            selectOn(target_.window, 0);
        }
        return;
    }
    const std::uint32_t rootMask =
        on ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE : 0;
    selectOn(conn_->root(), rootMask);
    if (ext.randr)
        xcb_randr_select_input(x, conn_->root(),
                               on ? XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                        XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
                                        XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE
                                  : 0);
    if (on) damageOn(conn_->root());
    if (on && damage_ && ext.xfixes && !damageRegion_) {
        damageRegion_ = xcb_generate_id(x);
        xcb_xfixes_create_region(x, damageRegion_, 0, nullptr);
    }
    if (target_.kind == ContentFilter::Kind::DisplayExcludingApplications) {
        // Left-out regions are repainted from the pixmaps of the windows below them.
        if (on != subwindowsRedirected_) {
            if (on)
                xcb_composite_redirect_subwindows(x, conn_->root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
            else
                xcb_composite_unredirect_subwindows(x, conn_->root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
            subwindowsRedirected_ = on;
        }
    } else {
        for (xcb_window_t w : target_.included) {
            if (on)
                xcb_composite_redirect_window(x, w, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
            else
                xcb_composite_unredirect_window(x, w, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
            selectOn(w, on ? structure : 0);
        }
        // Drawn into their own pixmaps, the parts another window covers never reach the root.
        if (on) watchEach(damageIncluded_, target_.included);
    }
}

void X11CaptureWorker::watchPointer(bool on) {
    const Extensions& ext = conn_->extensions();
    // A new cursor shape under a still pointer (a busy cursor, one set by a program) is told too.
    if (ext.xfixes)
        xcb_xfixes_select_cursor_input(conn_->xcb(), conn_->root(),
                                       on ? XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR : 0);
    if (!ext.xinput) return;
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                on ? std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION) : 0u};
    xcb_input_xi_select_events(conn_->xcb(), conn_->root(), 1, &selection.head);
}

bool X11CaptureWorker::pointerWanted() const {
    const bool shown = target_.kind != ContentFilter::Kind::Window || viewable_;
    return running_ && settings_.cursor && conn_->extensions().xfixes && shown;
}

void X11CaptureWorker::followPointer() {
    if (!pointerWanted()) {
        poll_->stop();
        forgetPointerQuestion();
        return;
    }
    const int gap = pollGap();
    if (!poll_->isActive() || poll_->interval() != gap) poll_->start(gap);
}

void X11CaptureWorker::forgetPointerQuestion() {
    if (pointerAsked_) xcb_discard_reply(conn_->xcb(), pointerAsked_->sequence);
    pointerAsked_.reset();
}

int X11CaptureWorker::pollGap() const {
    const int pace = std::max(settings_.intervalMs, kPollMs);
    return clock_.elapsed() - lastMoved_ < kRestMs ? pace : std::max(pace, kRestingPollMs);
}

// One small question per poll: asked now, its answer read at the next poll, when it is long there.
// Only a pointer that moved since the last frame asks for another.
void X11CaptureWorker::pollPointer() {
    if (!pointerWanted()) return followPointer();
    xcb_connection_t* x = conn_->xcb();
    if (pointerAsked_) {
        const auto pointer = VX_REPLY(xcb_query_pointer, x, *pointerAsked_);
        pointerAsked_.reset();
        if (pointer && pointer->same_screen) {
            const QPoint at(pointer->root_x, pointer->root_y);
            if (at != cursorSeen_) {
                cursorSeen_ = at;
                lastMoved_ = clock_.elapsed();
                changed();
            }
        }
        // An unmap or a closed window read along with the reply counts before we ask again.
        conn_->dispatchQueuedNow();
    }
    if (conn_->broken()) return fail(lostConnection());
    // What was just handled may have stopped the poll: it stays stopped.
    if (!pointerWanted()) return;
    if (const int gap = pollGap(); poll_->interval() != gap) poll_->start(gap);
    if (pending_) return; // the frame on its way reads the pointer itself
    pointerAsked_ = xcb_query_pointer(x, conn_->root());
    xcb_flush(x);
}

void X11CaptureWorker::handle(xcb_generic_event_t* event) {
    if (!running_) return;
    const Extensions& ext = conn_->extensions();
    const std::uint8_t type = event->response_type & 0x7f;
    const bool windowCapture = target_.kind == ContentFilter::Kind::Window;
    auto isTarget = [&](xcb_window_t w) { return windowCapture && w == target_.window; };
    if (ext.damage && type == ext.damageEvent + XCB_DAMAGE_NOTIFY) {
        const bool root = reinterpret_cast<xcb_damage_notify_event_t*>(event)->damage == damage_;
        return root && target_.kind == ContentFilter::Kind::DisplayExcludingApplications ? damaged()
                                                                                         : changed();
    }
    if (ext.xfixes && type == ext.xfixesEvent + XCB_XFIXES_CURSOR_NOTIFY) {
        if (settings_.cursor) changed();
        return;
    }
    if (type == XCB_GE_GENERIC) {
        const auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        if (ge->extension == ext.xinputOpcode && settings_.cursor) {
            lastMoved_ = clock_.elapsed();
            changed();
        }
        return;
    }
    if (ext.randr && (type == ext.randrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                      type == ext.randrEvent + XCB_RANDR_NOTIFY)) {
        if (windowCapture) return;
        for (const RawDisplay& d : scanDisplays(*conn_)) {
            if (d.id != target_.displayID) continue;
            target_.display = d.pixels;
            sceneDirty_ = true;
            return changed();
        }
        return fail(CaptureError(CaptureError::Code::DisplayRemoved,
                                 QStringLiteral("The display was disconnected.")));
    }
    switch (type) {
    case XCB_DESTROY_NOTIFY: {
        const xcb_window_t w = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
        if (isTarget(w))
            return fail(
                CaptureError(CaptureError::Code::WindowClosed, QStringLiteral("The window was closed.")));
        if (std::erase(target_.included, w)) watchEach(damageIncluded_, target_.included);
        break;
    }
    case XCB_UNMAP_NOTIFY:
        if (isTarget(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window)) {
            viewable_ = false; // minimised: no frames
            followPointer();
        }
        break;
    case XCB_MAP_NOTIFY:
        if (isTarget(reinterpret_cast<xcb_map_notify_event_t*>(event)->window)) {
            viewable_ = true;
            followPointer();
        }
        break;
    case XCB_CONFIGURE_NOTIFY: {
        const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        if (isTarget(e->window)) windowSize_ = QSize(e->width, e->height);
        break;
    }
    case XCB_CREATE_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_PROPERTY_NOTIFY:
        break;
    default:
        return;
    }
    sceneDirty_ = true;
    changed();
}

void X11CaptureWorker::changed() {
    if (!running_) return;
    pending_ = true;
    schedule();
}

void X11CaptureWorker::damaged() {
    if (!running_) return;
    damaged_ = true;
    schedule();
}

void X11CaptureWorker::schedule() {
    if (timer_->isActive()) return;
    timer_->start(int(std::max<qint64>(0, lastFrame_ + settings_.intervalMs - clock_.elapsed())));
}

QRect X11CaptureWorker::sourceArea() const {
    QRect content;
    if (target_.kind == ContentFilter::Kind::Window) {
        const QRect whole(QPoint(0, 0), windowSize_);
        content = whole.marginsRemoved(shadow_);
        if (content.isEmpty()) content = whole;
    } else {
        content = target_.display;
    }
    if (!settings_.crop) return content;
    return settings_.crop->translated(content.topLeft()).intersected(content);
}

QImage& X11CaptureWorker::freeBuffer(const QSize& size, QImage::Format format) {
    for (QImage& image : pool_)
        if (image.size() == size && image.format() == format && image.isDetached()) return image;
    // Every buffer is still held by someone: make another and let the oldest go to its holders.
    if (int(pool_.size()) >= kPoolSize) pool_.erase(pool_.begin());
    pool_.emplace_back(size, format);
    return pool_.back();
}

void X11CaptureWorker::makeFrame() {
    if (!running_ || (!pending_ && !damaged_)) return;
    // Looking at the damage is paced like a frame: our own windows may repaint all the time.
    lastFrame_ = clock_.elapsed();
    const bool shows = pending_ || damageShows();
    pending_ = damaged_ = false;
    if (shows) {
        ++picturesRead_;
        grabFailed_ = false;
        const QImage frame = frameNow();
        if (grabFailed_) {
            grabFailed();
        } else if (!frame.isNull()) {
            failedGrabs_ = 0;
            handOn(frame);
        }
    }
    if (conn_) conn_->dispatchQueued(); // damage that arrived while we waited for pixels
}

void X11CaptureWorker::handOn(const QImage& frame) {
    const bool same = !frameOwed_ && frame.size() == lastSent_.size() &&
                      frame.format() == lastSent_.format() &&
                      frame.bytesPerLine() == lastSent_.bytesPerLine() &&
                      std::memcmp(frame.constBits(), lastSent_.constBits(), size_t(frame.sizeInBytes())) == 0;
    if (same) return;
    lastSent_ = frame;
    if (handlers_.frame) handlers_.frame(CaptureFrame{frame, monotonicSeconds(), content_});
    frameOwed_ = false;
}

void X11CaptureWorker::rearm() {
    xcb_connection_t* x = conn_->xcb();
    if (damage_) xcb_damage_subtract(x, damage_, XCB_NONE, XCB_NONE);
    for (const auto* watched : {&damageBeneath_, &damageIncluded_})
        for (const auto& [window, damage] : *watched)
            xcb_damage_subtract(x, damage, XCB_NONE, XCB_NONE);
}

bool X11CaptureWorker::damageShows() {
    if (!damage_ || !damageRegion_) return true;
    xcb_connection_t* x = conn_->xcb();
    xcb_damage_subtract(x, damage_, XCB_NONE, damageRegion_);
    const auto region = VX_REPLY(xcb_xfixes_fetch_region, x, xcb_xfixes_fetch_region(x, damageRegion_));
    if (!region) return !conn_->broken();
    const QRect area = sourceArea();
    QRegion shown(area);
    shown -= leftOutPart(area);
    const xcb_rectangle_t* r = xcb_xfixes_fetch_region_rectangles(region.get());
    for (int i = 0, n = xcb_xfixes_fetch_region_rectangles_length(region.get()); i < n; ++i)
        if (shown.intersects(QRect(r[i].x, r[i].y, r[i].width, r[i].height))) return true;
    return false;
}

QRegion X11CaptureWorker::leftOutPart(const QRect& area) {
    refreshScene();
    std::set<xcb_window_t> leftOut;
    for (const RawWindow& w : scene_)
        if (target_.excludedPids.count(w.pid)) leftOut.insert(w.topLevel);
    QRegion hidden;
    for (const RawWindow& w : scene_)
        if (leftOut.count(w.topLevel)) hidden += w.topRect.intersected(area);
    return hidden;
}

std::vector<X11Grabber::Layer> X11CaptureWorker::paintedInto(const QRegion& hidden) {
    std::vector<X11Grabber::Layer> beneath;
    std::set<xcb_window_t> seen;
    for (auto it = scene_.rbegin(); it != scene_.rend(); ++it) {
        if (target_.excludedPids.count(it->pid) || !seen.insert(it->topLevel).second) continue;
        if (!hidden.intersects(it->topRect)) continue;
        beneath.push_back({it->topLevel, it->topRect, std::uint8_t(it->topDepth), it->topVisual});
    }
    watchBeneath(beneath);
    return beneath;
}

// What changes under a left-out window shows in the picture but not on the root: each window
// painted there is watched on its own.
void X11CaptureWorker::watchBeneath(const std::vector<X11Grabber::Layer>& layers) {
    std::vector<xcb_window_t> windows;
    for (const X11Grabber::Layer& l : layers)
        windows.push_back(l.window);
    watchEach(damageBeneath_, windows);
}

void X11CaptureWorker::watchEach(std::map<xcb_window_t, std::uint32_t>& watched,
                                 const std::vector<xcb_window_t>& windows) {
    xcb_connection_t* x = conn_->xcb();
    for (auto it = watched.begin(); it != watched.end();) {
        if (std::find(windows.begin(), windows.end(), it->first) != windows.end()) {
            ++it;
            continue;
        }
        xcb_damage_destroy(x, it->second); // an error when the window is gone: ignored
        it = watched.erase(it);
    }
    if (!conn_->extensions().damage) return;
    for (const xcb_window_t w : windows) {
        if (watched.count(w)) continue;
        const std::uint32_t damage = xcb_generate_id(x);
        xcb_damage_create(x, damage, w, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        watched[w] = damage;
    }
}

void X11CaptureWorker::grabFailed() {
    if (conn_->broken()) return fail(lostConnection());
    if (++failedGrabs_ < kGrabAttempts) {
        pending_ = true;
        timer_->start(kRetryMs);
        return;
    }
    qCWarning(lcCapture).noquote() << QStringLiteral(
                                          "Velantrix: %1 grabs of %2 failed in a row; the stream stops")
                                          .arg(failedGrabs_)
                                          .arg(target_.kind == ContentFilter::Kind::Window
                                                   ? QStringLiteral("a window")
                                                   : QStringLiteral("a display"));
    fail(CaptureError(CaptureError::Code::Failed,
                      target_.kind == ContentFilter::Kind::Window
                          ? QStringLiteral("The window can no longer be captured.")
                          : QStringLiteral("The screen can no longer be captured.")));
}

QImage X11CaptureWorker::frameNow() {
    if (!running_) return {};
    // Re-armed before reading, so changes made while we read bring another frame.
    rearm();
    const QRect area = sourceArea();
    if (area.isEmpty()) return {};
    const QImage::Format format = target_.kind == ContentFilter::Kind::Window && windowDepth_ == 32
                                      ? QImage::Format_ARGB32_Premultiplied
                                      : QImage::Format_RGB32;
    const QSize size = settings_.size.isValid() && !settings_.size.isEmpty() ? settings_.size : area.size();
    const bool direct = area.size() == size;
    QImage* frame = direct ? &freeBuffer(size, format) : &raw_;
    if (!grabContent(area, *frame)) return {};
    QRectF placed(QPointF(0, 0), QSizeF(size));
    if (!direct) {
        QImage& out = freeBuffer(size, format);
        out.fill(format == QImage::Format_RGB32 ? Qt::black : Qt::transparent);
        placed = outputRect(QSizeF(area.size()), QSizeF(size), settings_.scalesToFit);
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(placed, raw_);
        frame = &out;
    }
    if (settings_.cursor) drawCursor(*frame, area, placed);
    return *frame;
}

bool X11CaptureWorker::grabContent(const QRect& area, QImage& out) {
    xcb_connection_t* x = conn_->xcb();
    switch (target_.kind) {
    case ContentFilter::Kind::Window: {
        if (!viewable_) return false; // minimised or on another desktop: no frames
        if (grabber_->grabWindow(target_.window, area, windowDepth_, windowVisual_, out)) return true;
        // Gone between two events, hidden with its frame, or refused: ask the server which.
        const auto attributes =
            VX_REPLY(xcb_get_window_attributes, x, xcb_get_window_attributes(x, target_.window));
        if (!attributes && !conn_->broken())
            fail(CaptureError(CaptureError::Code::WindowClosed, QStringLiteral("The window was closed.")));
        else if (!attributes || attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            grabFailed_ = true;
        return false;
    }
    case ContentFilter::Kind::DisplayExcludingApplications:
        grabFailed_ = !grabDisplayWithout(area, out);
        return !grabFailed_ && !lookAgain_;
    case ContentFilter::Kind::DisplayIncludingWindows: {
        refreshScene();
        std::vector<X11Grabber::Layer> layers;
        for (auto it = scene_.rbegin(); it != scene_.rend(); ++it) {
            if (std::find(target_.included.begin(), target_.included.end(), it->window) ==
                target_.included.end())
                continue;
            layers.push_back({it->window, it->area, std::uint8_t(it->depth), it->visual});
        }
        const xcb_pixmap_t picture = grabber_->compose(area, layers);
        grabFailed_ = !picture || !grabber_->grab(picture, QRect(QPoint(0, 0), area.size()),
                                                  grabber_->rootDepth(), grabber_->rootVisual(), out);
        return !grabFailed_;
    }
    }
    return false;
}

// The scene is read before the pixels, and a window can move, appear or be restacked in between: one
// of ours or of a left-out application, freshly mapped or resized, would then show where the scene
// said none was, with whatever its new pixmap holds. Every such change reaches us before the answer
// to the pixels, so once they are read the queued events tell whether the place left out held. If a
// left-out window lies anywhere else now, the picture is read again, leaving out every place it
// had; a window that keeps moving gives no picture this time, and its moves bring the next one.
bool X11CaptureWorker::grabDisplayWithout(const QRect& area, QImage& out) {
    lookAgain_ = true;
    conn_->dispatchQueuedNow();
    QRegion hidden;
    for (int attempt = 0; attempt < kSceneAttempts && running_; ++attempt) {
        hidden += leftOutPart(area);
        const bool ok = hidden.isEmpty() ? grabber_->grabRoot(area, out)
                                         : grabber_->grabScreenWithout(area, hidden, paintedInto(hidden), out);
        if (!ok) return false;
        conn_->dispatchQueuedNow();
        if (!running_) break;
        if (!sceneDirty_ || leftOutPart(area).subtracted(hidden).isEmpty()) {
            lookAgain_ = false;
            break;
        }
    }
    return true;
}

void X11CaptureWorker::refreshScene() {
    if (!sceneDirty_) return;
    scene_ = scanWindows(*conn_, {.offScreen = false, .unmanaged = true}).windows;
    sceneDirty_ = false;
}

void X11CaptureWorker::drawCursor(QImage& frame, const QRect& area, const QRectF& placed) {
    if (!conn_->extensions().xfixes) return;
    xcb_connection_t* x = conn_->xcb();
    // The frame reads where the pointer is now: an earlier question is moot.
    forgetPointerQuestion();
    auto cursorCookie = xcb_xfixes_get_cursor_image(x);
    std::optional<xcb_translate_coordinates_cookie_t> originCookie;
    if (target_.kind == ContentFilter::Kind::Window)
        originCookie = xcb_translate_coordinates(x, target_.window, conn_->root(), 0, 0);
    auto cursor = VX_REPLY(xcb_xfixes_get_cursor_image, x, cursorCookie);
    if (cursor) cursorSeen_ = QPoint(cursor->x, cursor->y);
    QPoint origin = area.topLeft(); // root pixels of the content's top left
    if (originCookie) {
        auto r = VX_REPLY(xcb_translate_coordinates, x, *originCookie);
        if (!r) return;
        origin += QPoint(r->dst_x, r->dst_y);
    }
    if (!cursor || cursor->width == 0 || cursor->height == 0 ||
        xcb_xfixes_get_cursor_image_cursor_image_length(cursor.get()) < cursor->width * cursor->height)
        return;
    const QImage image(reinterpret_cast<const uchar*>(xcb_xfixes_get_cursor_image_cursor_image(cursor.get())),
                       cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
    const double scale = placed.width() / area.width();
    const QPointF topLeft =
        placed.topLeft() +
        QPointF(cursor->x - cursor->xhot - origin.x(), cursor->y - cursor->yhot - origin.y()) * scale;
    const QRectF target(topLeft, QSizeF(image.size()) * scale);
    if (!target.intersects(QRectF(frame.rect()))) return;
    QPainter p(&frame);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
}

void X11CaptureWorker::fail(const CaptureError& error) {
    if (!running_) return;
    running_ = false;
    timer_->stop();
    followPointer();
    if (handlers_.stopped) handlers_.stopped(error);
}

} // namespace vx::x11

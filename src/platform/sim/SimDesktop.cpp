#include "platform/sim/SimDesktop.h"

#include <QCoreApplication>
#include <QPainter>

#include "base/AppId.h"

namespace vx {

namespace {
QString describeConfiguration(const StreamConfiguration& c) {
    QString s = QStringLiteral("configure %1x%2").arg(c.width).arg(c.height);
    if (c.sourceRect) {
        const QRectF r = *c.sourceRect;
        s += QStringLiteral(" crop %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return s;
}
} // namespace

// --- SimStream -----------------------------------------------------------------------------

SimStream::SimStream(SimDesktop* desktop, ContentFilter filter, StreamConfiguration configuration,
                     StreamHandlers handlers)
    : desktop_(desktop), filter_(std::move(filter)), configuration_(std::move(configuration)),
      handlers_(std::move(handlers)) {}

QCoro::Task<> SimStream::operation(SimCaptureOperation which, QString log, bool needsRunning) {
    auto self = shared_from_this();
    if (!desktop_) throw CaptureError(CaptureError::Code::NoDisplay, QStringLiteral("No desktop."));
    if (needsRunning && !running_)
        throw CaptureError(CaptureError::Code::StreamStopped, QStringLiteral("The stream has stopped."));
    SimDesktop* desktop = desktop_;
    co_await desktop->gate();
    desktop->calls << log;
    desktop->throwIfFailing(which);
}

QCoro::Task<> SimStream::startCapture() {
    auto self = shared_from_this();
    auto step = operation(SimDesktop::Operation::Start, QStringLiteral("start ") + describe(filter_), false);
    co_await step;
    running_ = true;
}

QCoro::Task<> SimStream::updateConfiguration(StreamConfiguration configuration) {
    auto self = shared_from_this();
    auto step = operation(SimDesktop::Operation::Configuration, describeConfiguration(configuration), true);
    co_await step;
    configuration_ = std::move(configuration);
}

QCoro::Task<> SimStream::updateContentFilter(ContentFilter filter) {
    auto self = shared_from_this();
    auto step = operation(SimDesktop::Operation::Filter, QStringLiteral("filter ") + describe(filter), true);
    co_await step;
    filter_ = std::move(filter);
    ++content_;
}

QCoro::Task<> SimStream::stopCapture() {
    auto self = shared_from_this();
    if (!running_) co_return;
    running_ = false;
    if (desktop_) desktop_->calls << QStringLiteral("stop");
    co_return;
}

void SimStream::deliver(double timestamp) {
    if (handlers_.frame)
        handlers_.frame(CaptureFrame{desktop_->render(filter_, configuration_), timestamp, content_});
}

void SimStream::fail(const CaptureError& error) {
    running_ = false;
    if (handlers_.stopped) handlers_.stopped(error);
}

// --- SimDesktop ----------------------------------------------------------------------------

SimDesktop::SimDesktop() : ownPid_(QCoreApplication::applicationPid()) {
    displays_.push_back(CaptureDisplay{1, QRectF(0, 0, 1920, 1080), 1.0, QRect(0, 0, 1920, 1080)});
}

SimDesktop::~SimDesktop() {
    for (auto& weak : streams_)
        if (auto s = weak.lock()) s->desktop_ = nullptr;
}

void SimDesktop::setDisplays(std::vector<CaptureDisplay> displays) {
    displays_ = std::move(displays);
}

void SimDesktop::removeDisplay(std::uint32_t displayID) {
    std::erase_if(displays_, [&](const CaptureDisplay& d) { return d.displayID == displayID; });
    stopStreams(
        [&](const ContentFilter& f) {
            return f.kind() != ContentFilter::Kind::Window && f.capturedDisplay().displayID == displayID;
        },
        CaptureError(CaptureError::Code::DisplayRemoved, QStringLiteral("The display was disconnected.")));
}

RunningApplication SimDesktop::addApplication(const QString& appId, const QString& name, qint64 pid) {
    RunningApplication app{appId, pid ? pid : nextPid_++, name, {}};
    applications_.push_back(app);
    return app;
}

RunningApplication SimDesktop::ownApplication() const {
    if (const RunningApplication* own = application(ownPid_)) return *own;
    return RunningApplication{QString::fromLatin1(kAppId), ownPid_, QStringLiteral("Velantrix"), {}};
}

const RunningApplication* SimDesktop::application(qint64 pid) const {
    for (const auto& a : applications_)
        if (a.pid == pid) return &a;
    return nullptr;
}

std::uint32_t SimDesktop::addWindow(const RunningApplication& owner, const QString& title,
                                    const QRectF& frame, QColor color) {
    Window w;
    w.info.windowID = nextWindow_++;
    w.info.title = title;
    w.info.owningApplication = owner;
    w.info.frame = frame;
    w.info.pixelFrame = frame.toRect();
    w.color = color;
    if (!application(owner.pid) && owner.pid != ownPid_) applications_.push_back(owner);
    windows_.insert(windows_.begin(), w);
    return w.info.windowID;
}

SimDesktop::Window* SimDesktop::find(std::uint32_t number) {
    for (auto& w : windows_)
        if (w.info.windowID == number) return &w;
    return nullptr;
}

void SimDesktop::removeWindow(std::uint32_t number) {
    std::erase_if(windows_, [&](const Window& w) { return w.info.windowID == number; });
    if (active_ == number) active_.reset();
    stopStreams(
        [&](const ContentFilter& f) {
            return f.kind() == ContentFilter::Kind::Window && f.capturedWindow().windowID == number;
        },
        CaptureError(CaptureError::Code::WindowClosed, QStringLiteral("The window was closed.")));
}

void SimDesktop::setTitle(std::uint32_t number, const QString& title) {
    if (Window* w = find(number)) {
        w->info.title = title;
        Q_EMIT windowTitleChanged(number, title);
    }
}

void SimDesktop::setFrame(std::uint32_t number, const QRectF& frame) {
    if (Window* w = find(number)) {
        w->info.frame = frame;
        w->info.pixelFrame = frame.toRect();
    }
}

void SimDesktop::setOnScreen(std::uint32_t number, bool onScreen) {
    if (Window* w = find(number)) w->info.onScreen = onScreen;
}

void SimDesktop::activate(std::uint32_t number) {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [&](const Window& w) { return w.info.windowID == number; });
    if (it == windows_.end()) return;
    const auto before = frontmostApplication();
    std::rotate(windows_.begin(), it, it + 1);
    active_ = number;
    Q_EMIT activeWindowChanged(number);
    const auto after = frontmostApplication();
    if (after && (!before || before->pid != after->pid)) Q_EMIT applicationActivated(*after);
}

void SimDesktop::launch(const RunningApplication& application) {
    Q_EMIT applicationWillLaunch(application);
    Q_EMIT applicationDidLaunch(application);
}

void SimDesktop::failNext(Operation operation, CaptureError error) {
    failures_.insert_or_assign(operation, std::move(error));
}

void SimDesktop::throwIfFailing(Operation operation) {
    auto it = failures_.find(operation);
    if (it == failures_.end()) return;
    CaptureError error = it->second;
    failures_.erase(it);
    throw error;
}

void SimDesktop::releaseOperations(bool holdNext) {
    hold_ = holdNext;
    auto held = std::move(held_);
    held_.clear();
    for (auto h : held)
        h.resume();
}

int SimDesktop::deliverFrames() {
    int delivered = 0;
    std::erase_if(streams_, [](const auto& weak) { return weak.expired(); });
    for (auto& weak : std::vector(streams_)) {
        if (auto s = weak.lock(); s && s->running_) {
            s->deliver(timestamp_ += 1.0 / 60);
            ++delivered;
        }
    }
    return delivered;
}

void SimDesktop::stopStreams(const std::function<bool(const ContentFilter&)>& affected,
                             const CaptureError& error) {
    for (auto& weak : std::vector(streams_)) {
        if (auto s = weak.lock(); s && s->running_ && affected(s->filter_)) s->fail(error);
    }
}

QImage SimDesktop::render(const ContentFilter& filter, const StreamConfiguration& c) const {
    QImage out(std::max(c.width, 1), std::max(c.height, 1), QImage::Format_RGB32);
    out.fill(Qt::black);
    const QRectF source = c.sourceRect.value_or(filter.contentRect());
    if (source.isEmpty()) return out;
    const QRectF target = outputRect(source.size(), out.size(), c.scalesToFit);
    QPainter p(&out);
    p.translate(target.topLeft());
    p.scale(target.width() / source.width(), target.height() / source.height());
    p.translate(-source.topLeft());
    p.setClipRect(source);
    if (filter.kind() == ContentFilter::Kind::Window) {
        for (const Window& w : windows_)
            if (w.info.windowID == filter.capturedWindow().windowID)
                p.fillRect(filter.contentRect(), w.color);
        return out;
    }
    p.fillRect(filter.contentRect(), QColor(32, 32, 32));
    const QPointF origin = filter.capturedDisplay().frame.topLeft();
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        const Window& w = *it;
        const qint64 pid = w.info.owningApplication ? w.info.owningApplication->pid : 0;
        bool shown = w.info.onScreen && pid != ownPid_;
        if (filter.kind() == ContentFilter::Kind::DisplayExcludingApplications) {
            for (const auto& app : filter.excludedApplications())
                shown = shown && app.pid != pid;
        } else {
            const auto& inc = filter.includedWindows();
            shown = shown && std::any_of(inc.begin(), inc.end(), [&](const CaptureWindow& x) {
                        return x.windowID == w.info.windowID;
                    });
        }
        if (!shown) continue;
        QColor color = w.color;
        color.setAlphaF(float(w.alpha));
        p.fillRect(w.info.frame.translated(-origin), color);
    }
    return out;
}

std::optional<RunningApplication> SimDesktop::frontmostApplication() {
    if (!active_) return std::nullopt;
    if (Window* w = find(*active_)) return w->info.owningApplication;
    return std::nullopt;
}

std::vector<RunningApplication> SimDesktop::runningApplications() {
    std::vector<RunningApplication> apps = applications_;
    if (!application(ownPid_)) apps.push_back(ownApplication());
    return apps;
}

QCoro::Task<ShareableContent> SimDesktop::shareableContent(ContentQuery query) {
    co_await gate();
    calls << QStringLiteral("content");
    throwIfFailing(Operation::Content);
    ShareableContent content;
    content.displays = displays_;
    for (const Window& w : windows_) {
        if (!w.capturable || (query.onScreenWindowsOnly && !w.info.onScreen) ||
            (query.excludeDesktopWindows && w.desktopElement))
            continue;
        content.windows.push_back(w.info);
    }
    content.applications = runningApplications();
    co_return content;
}

std::shared_ptr<CaptureStream> SimDesktop::makeStream(ContentFilter filter, StreamConfiguration configuration,
                                                      StreamHandlers handlers) {
    auto stream =
        std::make_shared<SimStream>(this, std::move(filter), std::move(configuration), std::move(handlers));
    streams_.push_back(stream);
    return stream;
}

WindowInfo SimDesktop::entry(const Window& w) const {
    WindowInfo e;
    e.number = w.info.windowID;
    if (w.info.owningApplication) {
        e.ownerPid = w.info.owningApplication->pid;
        e.ownerName = w.info.owningApplication->name;
        e.ownerAppId = w.info.owningApplication->appId;
    }
    e.name = w.info.title;
    e.layer = w.info.layer;
    e.bounds = w.info.frame;
    e.alpha = w.alpha;
    e.onScreen = w.info.onScreen;
    return e;
}

std::vector<WindowInfo> SimDesktop::onScreenWindows() {
    std::vector<WindowInfo> out;
    if (!listReadable_) return out;
    for (const Window& w : windows_)
        if (w.info.onScreen && !w.desktopElement) out.push_back(entry(w));
    return out;
}

WindowLookup SimDesktop::lookUp(std::uint32_t number) {
    if (!listReadable_) return {WindowLookup::Status::unreadable, std::nullopt};
    if (Window* w = find(number)) return {WindowLookup::Status::listed, entry(*w)};
    return {WindowLookup::Status::gone, std::nullopt};
}

std::vector<WindowInfo> SimDesktop::windowsAbove(std::uint32_t number) {
    std::vector<WindowInfo> out;
    for (const Window& w : windows_) {
        if (w.info.windowID == number) return out;
        if (w.info.onScreen && !w.desktopElement) out.push_back(entry(w));
    }
    return {}; // not listed: nothing is above it
}

bool SimDesktop::orderBelow(WId ours, std::uint32_t other) {
    orderings.emplace_back(ours, other);
    return find(other) != nullptr;
}

bool SimDesktop::orderFront(WId ours) {
    orderings.emplace_back(ours, 0);
    return true;
}

std::optional<QRectF> SimDesktop::displayFrame(std::uint32_t displayID) {
    for (const CaptureDisplay& d : displays_)
        if (d.displayID == displayID) return d.frame;
    return std::nullopt;
}

bool SimDesktop::orderAbove(WId ours, WId sibling) {
    orderingsAbove.emplace_back(ours, sibling);
    return true;
}

} // namespace vx

#include "platform/x11/X11Apps.h"

#include "base/AppId.h"
#include "platform/AppIdentity.h"
#include "platform/ScreenMapping.h"

#include <QGuiApplication>
#include <set>

namespace vx::x11 {

RunningApplication X11Apps::own() const {
    const QString name = QGuiApplication::applicationDisplayName();
    return RunningApplication{QString::fromLatin1(kAppId), QCoreApplication::applicationPid(),
                              name.isEmpty() ? QStringLiteral("Velantrix") : name,
                              QGuiApplication::windowIcon()};
}

RunningApplication X11Apps::application(const RawWindow& w) {
    if (w.pid == QCoreApplication::applicationPid()) return own();
    const AppIdentity id =
        identifyApplication(w.gtkApplicationId, w.wmInstance, w.wmClass, *DesktopEntryIndex::system());
    RunningApplication app{id.appId, w.pid, id.name, {}};
    if (auto it = icons_.find(w.pid); it != icons_.end()) app.icon = it->second;
    return app;
}

std::vector<RawWindow> X11Apps::missingIcons(const std::vector<RawWindow>& windows) const {
    std::vector<RawWindow> out;
    std::set<qint64> seen;
    for (const RawWindow& w : windows) {
        if (w.pid > 0 && w.pid != QCoreApplication::applicationPid() && !icons_.count(w.pid) &&
            seen.insert(w.pid).second)
            out.push_back(w);
    }
    return out;
}

void X11Apps::setIcon(const RawWindow& w, const QImage& image) {
    if (!image.isNull()) {
        icons_[w.pid] = QIcon(QPixmap::fromImage(image));
        return;
    }
    const AppIdentity id =
        identifyApplication(w.gtkApplicationId, w.wmInstance, w.wmClass, *DesktopEntryIndex::system());
    icons_[w.pid] = QIcon::fromTheme(id.iconName);
}

WindowInfo X11Apps::entry(const RawWindow& w) {
    const RunningApplication app = application(w);
    WindowInfo e;
    e.number = w.window;
    e.ownerPid = w.pid;
    e.ownerName = app.name;
    e.ownerAppId = app.appId;
    e.name = w.title;
    e.layer = w.layer;
    e.bounds = ScreenMapping::current().toPoints(PixelRect(w.rect)).qt();
    e.alpha = w.alpha;
    e.onScreen = w.onScreen;
    return e;
}

CaptureWindow X11Apps::captureWindow(const RawWindow& w) {
    const ScreenMapping mapping = ScreenMapping::current();
    CaptureWindow c;
    c.windowID = w.window;
    c.title = w.title;
    if (w.pid > 0) c.owningApplication = application(w);
    c.frame = mapping.toPoints(PixelRect(w.rect)).qt();
    c.layer = w.layer;
    c.onScreen = w.onScreen;
    c.pixelFrame = w.rect;
    c.scale = mapping.ratioFor(PixelRect(w.rect));
    return c;
}

std::vector<RunningApplication> X11Apps::applications(const std::vector<RawWindow>& windows) {
    std::vector<RunningApplication> apps;
    std::set<qint64> seen;
    for (const RawWindow& w : windows) {
        if (w.pid > 0 && seen.insert(w.pid).second) apps.push_back(application(w));
    }
    if (!seen.count(QCoreApplication::applicationPid())) apps.push_back(own());
    return apps;
}

} // namespace vx::x11

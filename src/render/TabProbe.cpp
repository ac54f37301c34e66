#include "render/TabProbe.h"

#include "render/RenderOutput.h"
#include "base/Defaults.h"
#include "base/DefaultsSuites.h"
#include "platform/x11/X11Desktop.h"
#include "privacy/SitePattern.h"

#include <cstdio>
#include <limits>

namespace vx {

QList<GuardedSite> probeSites(const std::shared_ptr<Defaults>& suite, const QList<PresetGroup>& groups) {
    suite->clear();
    PrivacyList list(suite);
    for (const PresetGroup& group : groups)
        for (const GuardedSite& site : group.sites) {
            if (site.name.isEmpty() || !SitePattern::isValid(site.pattern) || list.hasSite(site.name))
                continue;
            list.setSites(list.sites() + QList<GuardedSite>{site});
            list.sortSites();
            list.saveSites();
        }
    suite->clear();
    return list.sites();
}

QString escapedTitle(const QString& title) {
    QString out;
    out.reserve(title.size());
    for (const QChar c : title) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        default:
            if (c.category() == QChar::Other_Control)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QByteArray probeReport(const std::vector<WindowInfo>& windows, const std::vector<RunningApplication>& apps,
                       const QList<GuardedSite>& sites) {
    QStringList lines;
    for (const WindowInfo& w : windows) {
        if (w.layer != 0 || w.ownerPid <= 0 || w.ownerPid > std::numeric_limits<qint32>::max()) continue;
        const auto app = std::find_if(apps.begin(), apps.end(),
                                      [&](const RunningApplication& a) { return a.pid == w.ownerPid; });
        if (app == apps.end() || app->appId.isEmpty() || !PrivacyList::isBrowser(app->appId)) continue;
        const QString title = w.name.value_or(QString());
        QString match = QStringLiteral("-");
        if (!title.isEmpty()) {
            const QString cleaned = PrivacyList::cleanTitle(title);
            for (const GuardedSite& site : sites)
                if (PrivacyList::siteMatches(site, cleaned)) {
                    match = site.name;
                    break;
                }
        }
        lines << app->appId + u'\t' + escapedTitle(title) + u'\t' + match;
    }
    return (lines.join(u'\n') + u'\n').toUtf8();
}

int probeTabs() {
    if (!x11DisplayReachable()) {
        printRenderError(
            QStringLiteral("probe failed: no X display to read the windows of (DISPLAY is unset or "
                           "its server does not answer)"));
        return 1;
    }
    MemoryDefaultsSuites suites(QStringLiteral("probe"));
    const QList<GuardedSite> sites = probeSites(suites.scratch(QStringLiteral("probe")));
    const X11Services x11 = makeX11Services();
    const QByteArray report =
        probeReport(x11.windowList->onScreenWindows(), x11.workspace->runningApplications(), sites);
    return writeStdout(report) ? 0 : 1;
}

} // namespace vx

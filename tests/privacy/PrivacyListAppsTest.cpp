#include "privacy/PrivacyList.h"

#include "base/AppId.h"
#include "base/Defaults.h"
#include "platform/AppIdentity.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vx {
namespace {

QStringList ids(const QList<GuardedApp>& apps) {
    QStringList out;
    for (const auto& a : apps)
        out << a.bundleID + "=" + a.name;
    return out;
}

TEST(PrivacyListApps, RunningCandidatesLeaveOutThisProgramTheListedAndTheNameless) {
    PrivacyList list(Defaults::inMemory(QStringLiteral("apps-test")));
    list.addApp("org.mail", "Mail");
    const std::vector<RunningApplication> running = {
        {"org.zed", 11, "zed", {}},       {QString::fromLatin1(kAppId), 12, "Velantrix", {}},
        {"org.mail", 13, "Mail", {}},     {"", 14, "No id", {}},
        {"org.notes.b", 15, "Notes", {}}, {"org.archive", 16, "", {}},
        {"org.notes.a", 17, "Notes", {}}, {"org.Alpha", 18, "alpha", {}},
    };
    // Sorted by name without regard to case; equal names keep the system's order; no name: the id.
    EXPECT_EQ(ids(list.runningCandidates(running)),
              QStringList({"org.Alpha=alpha", "org.notes.b=Notes", "org.notes.a=Notes",
                           "org.archive=org.archive", "org.zed=zed"}));
    EXPECT_TRUE(list.runningCandidates({}).isEmpty());
}

TEST(PrivacyListApps, IconsComeFromTheDesktopEntryElseARunningCopy) {
    QTemporaryDir dir;
    const QString png = dir.filePath("mail.png");
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(png));
    const DesktopEntryIndex entries({
        DesktopEntry{"org.mail", "Mail", png, {}},
        DesktopEntry{"org.gone", "Gone", dir.filePath("missing.png"), {}},
        DesktopEntry{"org.relative", "Relative", "../../etc/icon.png", {}},
    });
    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    const std::vector<RunningApplication> running = {{"org.editor", 5, "Editor", QIcon(blue)}};

    const QIcon mail = PrivacyList::appIcon("org.mail", running, entries);
    ASSERT_FALSE(mail.isNull());
    EXPECT_EQ(mail.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(PrivacyList::appIcon("org.editor", running, entries).pixmap(16, 16).toImage().pixelColor(8, 8),
              QColor(Qt::blue));
    // A missing file or a path that is not absolute names no icon.
    for (const char* id : {"org.gone", "org.relative", "org.unknown"})
        EXPECT_TRUE(PrivacyList::appIcon(id, running, entries).isNull()) << id;
}

TEST(PrivacyListApps, DesktopEntriesThatMenusHideAreNotListed) {
    QTemporaryDir dir;
    auto write = [&](const char* name, const char* body) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    };
    write("shown.desktop", "[Desktop Entry]\nType=Application\nName=Shown\nExec=shown\n");
    write("hidden-menu.desktop", "[Desktop Entry]\nType=Application\nName=Handler\nNoDisplay=true\n");
    write("link.desktop", "[Desktop Entry]\nType=Link\nName=A link\nURL=https://example.org\n");
    const DesktopEntryIndex index = DesktopEntryIndex::scan({dir.path()});
    QStringList listed;
    for (const DesktopEntry& e : index.entries())
        if (e.listed) listed << e.id;
    EXPECT_EQ(listed, QStringList({"shown"}));
    EXPECT_EQ(index.entries().size(), 3u) << "hidden entries still identify windows";
}

TEST(PrivacyListApps, OpenBrowserTitlesReadTheWindowList) {
    std::vector<WindowInfo> windows(3);
    windows[0] = {1,  10, "Chrome", "google-chrome", QStringLiteral("Inbox - Gmail - Google Chrome"), 0,
                  {}, 1,  true};
    windows[1] = {2, 11, "Editor", "org.editor", QStringLiteral("Notes"), 0, {}, 1, true};
    windows[2] = {3, 10, "Chrome", "google-chrome", QStringLiteral("Menu"), 101, {}, 1, true};
    EXPECT_EQ(PrivacyList::openBrowserTitles(windows), QStringList({"Inbox - Gmail"}));
}

} // namespace
} // namespace vx

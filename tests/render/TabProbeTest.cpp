#include "render/TabProbe.h"

#include "base/Defaults.h"
#include "base/DefaultsSuites.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(TabProbe, SitesAreTheValidPresetsOnceEachSortedAndTheSuiteIsLeftEmpty) {
    MemoryDefaultsSuites suites("standard");
    auto suite = suites.scratch("probe");
    suite->set("privateSites", QByteArray(R"([{"name":"Stale","pattern":"stale","symbol":"globe"}])"));
    const QList<PresetGroup> groups{
        {"one", {{"Zulu", "zulu", "globe"}, {"", "x", "globe"}, {"Broken", "(", "globe"}}},
        {"two", {{"mail", "first", "globe"}, {"Mail", "second", "globe"}, {"alpha", "a", "globe"}}},
    };
    const QList<GuardedSite> sites = probeSites(suite, groups);
    QStringList names, patterns;
    for (const GuardedSite& s : sites) {
        names << s.name;
        patterns << s.pattern;
    }
    EXPECT_EQ(names, QStringList({"alpha", "mail", "Zulu"}));
    EXPECT_EQ(patterns[1], "first");
    EXPECT_TRUE(suite->keys().isEmpty());
    // The built-in table gives the same list on every run.
    EXPECT_EQ(probeSites(suite), probeSites(suite));
}

TEST(TabProbe, EscapesControlCharactersInTitles) {
    const std::pair<QString, QString> cases[] = {
        {"plain title", "plain title"},
        {"a\\b", "a\\\\b"},
        {"tab\there", "tab\\there"},
        {"line\r\nbreak", "line\\r\\nbreak"},
        {QString("bell") + QChar(7) + QChar(0x7f) + QChar(0x85), "bell\\x07\\x7f\\x85"},
        {"Grüße — ok", "Grüße — ok"},
    };
    for (const auto& [raw, escaped] : cases)
        EXPECT_EQ(escapedTitle(raw), escaped) << raw.toStdString();
}

WindowInfo window(qint64 pid, std::optional<QString> title, int layer = 0) {
    WindowInfo w;
    w.ownerPid = pid;
    w.name = std::move(title);
    w.layer = layer;
    return w;
}

TEST(TabProbe, ReportsBrowserWindowsWithTheFirstMatchingSite) {
    const std::vector<RunningApplication> apps{{"firefox", 10, "Firefox", {}},
                                               {"org.gnome.Terminal", 20, "Terminal", {}},
                                               {"", 30, "", {}},
                                               {"chromium", 40, "Chromium", {}}};
    const std::vector<WindowInfo> windows{
        window(10, "Inbox - Gmail — Mozilla Firefox"), // matched on the cleaned title, shown raw
        window(20, "Inbox - Gmail"),                   // not a browser
        window(10, "Menu", 101),                       // above layer 0
        window(30, "Inbox - Gmail"),                   // no application id
        window(99, "Inbox - Gmail"),                   // no running application
        window(0, "Inbox - Gmail"),                    // no process
        window(40, std::nullopt),                      // no title
        window(40, "Google Calendar - Slack"),         // two sites: the first by name
        window(40, "weather\tnews\\today"),            // nothing matches; escaped
    };
    const QByteArray report = probeReport(windows, apps, probeSites(MemoryDefaultsSuites("s").scratch("p")));
    EXPECT_EQ(QString::fromUtf8(report), QStringLiteral("firefox\tInbox - Gmail — Mozilla Firefox\tGmail\n"
                                                        "chromium\t\t-\n"
                                                        "chromium\tGoogle Calendar - Slack\tGoogle Calendar\n"
                                                        "chromium\tweather\\tnews\\\\today\t-\n"));
    EXPECT_EQ(probeReport({}, apps, {}), QByteArray("\n"));
}

} // namespace
} // namespace vx

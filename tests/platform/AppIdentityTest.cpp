#include "platform/AppIdentity.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vx;

namespace {
DesktopEntryIndex sampleIndex() {
    return DesktopEntryIndex({
        {"debian-xterm", "XTerm", "mini.xterm", "XTerm"},
        {"org.gnome.Nautilus", "Files", "org.gnome.Nautilus", ""},
        {"firefox-esr", "Firefox ESR", "firefox-esr", "Firefox-esr"},
        {"org.kde.kate", "Kate", "kate", ""},
        {"vim", "Vim", "gvim", ""},
    });
}
} // namespace

TEST(AppIdentity, MatchesInTheDocumentedOrder) {
    struct Case {
        QString gtkId, instance, wmClass;
        QString appId, name;
    };
    const Case cases[] = {
        {"org.gnome.Nautilus", "org.gnome.Nautilus", "Org.gnome.Nautilus", "org.gnome.Nautilus", "Files"},
        {"org.example.NoEntry", "noentry", "Noentry", "org.example.NoEntry", "Noentry"},
        {"", "xterm", "XTerm", "debian-xterm", "XTerm"}, // StartupWMClass
        {"", "Navigator", "Firefox-esr", "firefox-esr", "Firefox ESR"},
        {"", "kate", "kate", "org.kde.kate", "Kate"},     // last part of a dotted id
        {"", "VIM", "Gvim", "vim", "Vim"},                // id, ignoring case
        {"", "unknown", "Unknown", "Unknown", "Unknown"}, // WM_CLASS's class
        {"", "", "", "", ""},                             // a window that says nothing
    };
    const DesktopEntryIndex index = sampleIndex();
    for (const Case& c : cases) {
        const AppIdentity id = identifyApplication(c.gtkId, c.instance, c.wmClass, index);
        EXPECT_EQ(id.appId, c.appId) << c.instance.toStdString();
        EXPECT_EQ(id.name, c.name) << c.instance.toStdString();
    }
}

TEST(AppIdentity, ParsesDesktopFilesAndSkipsHiddenOnes) {
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("app.one.desktop", "[Desktop Entry]\nName=One\nName[de]=Eins\nIcon=one\nStartupWMClass=One\n"
                             "[Desktop Action x]\nName=Other\n");
    write("hidden.desktop", "[Desktop Entry]\nName=Hidden\nHidden=true\n");
    write("notes.txt", "[Desktop Entry]\nName=Not a desktop file\n");
    const DesktopEntryIndex index = DesktopEntryIndex::scan({dir.path()});
    ASSERT_EQ(index.entries().size(), 1u);
    const DesktopEntry& e = index.entries().front();
    EXPECT_EQ(e.id, "app.one");
    EXPECT_EQ(e.name, "One");
    EXPECT_EQ(e.icon, "one");
    EXPECT_EQ(e.startupWMClass, "One");
}

TEST(AppIdentity, PicksTheIconNearestThePreferredSize) {
    auto icon = [](std::uint32_t size, std::uint32_t argb) {
        std::vector<std::uint32_t> v{size, size};
        v.insert(v.end(), size * size, argb);
        return v;
    };
    std::vector<std::uint32_t> data;
    for (auto part : {icon(16, 0xff0000ff), icon(128, 0xff00ff00), icon(48, 0xffff0000)})
        data.insert(data.end(), part.begin(), part.end());
    const QImage chosen = iconFromNetWmIcon(data, 64);
    EXPECT_EQ(chosen.size(), QSize(128, 128));
    EXPECT_EQ(chosen.pixel(5, 5), 0xff00ff00);
    EXPECT_EQ(iconFromNetWmIcon(data, 32).size(), QSize(48, 48));
    EXPECT_EQ(iconFromNetWmIcon(data, 400).size(), QSize(128, 128)); // nothing larger: the largest
}

TEST(AppIdentity, SurvivesMalformedIcons) {
    // Claims more pixels than there are; a zero size; an absurd size: no icon, no crash.
    const std::vector<std::uint32_t> cases[] = {
        {64, 64, 1, 2, 3}, {0, 5}, {100000, 100000}, {}, {7},
    };
    for (const auto& data : cases)
        EXPECT_TRUE(iconFromNetWmIcon(data).isNull());
    // A good icon followed by garbage keeps the good one.
    std::vector<std::uint32_t> mixed{2, 2, 1, 2, 3, 4, 999, 999, 5};
    EXPECT_EQ(iconFromNetWmIcon(mixed).size(), QSize(2, 2));
}

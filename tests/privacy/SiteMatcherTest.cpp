#include "privacy/SiteMatcher.h"

#include "privacy/PrivacyList.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

GuardedSite site(const char* name, const char* pattern) {
    return GuardedSite{QString::fromUtf8(name), QString::fromUtf8(pattern), QStringLiteral("globe")};
}

QString matched(const SiteMatcher& m, const char* title, const char* appId = "firefox",
                QSet<QString> muted = {}) {
    const auto s = m.match(QString::fromUtf8(title), QString::fromUtf8(appId), muted);
    return s ? s->name : QStringLiteral("none");
}

TEST(SiteMatcher, FirstListedUnmutedSiteOfABrowserWindowWins) {
    const SiteMatcher m({site("Alpha", "Board"), site("Beta", "Plan|Board")});
    EXPECT_EQ(matched(m, "Board - Mozilla Firefox"), "Alpha");
    EXPECT_EQ(matched(m, "Board", "firefox", {"Alpha"}), "Beta");
    EXPECT_EQ(matched(m, "Board", "XTerm"), "none");    // not a browser, whatever its title
    EXPECT_EQ(matched(m, "Board", "Firefox"), "Alpha"); // a class names a browser in any case
    EXPECT_EQ(matched(m, ""), "none");
    EXPECT_TRUE(m.unusable().isEmpty());
}

TEST(SiteMatcher, AnUnusablePatternIsReportedAndStillGuardsItsName) {
    const SiteMatcher m({site("Acme Portal", "("), site("Empty", ""), site("", "(")});
    EXPECT_EQ(m.unusable(), QStringList({"Acme Portal", "Empty", ""}));
    EXPECT_EQ(matched(m, "Acme Portal - Home"), "Acme Portal");
    EXPECT_EQ(matched(m, "Acme Portals"), "none"); // whole words only
    EXPECT_EQ(matched(m, "Empty inbox"), "Empty");
}

TEST(SiteMatcher, ASearchThatGivesUpMatchesAndNamesItsSite) {
    const SiteMatcher m({site("Alpha", "(a|aa)+$|- Alpha$"), site("Beta", "- Gmail$")});
    const char* title = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa! Inbox - Gmail";
    EXPECT_TRUE(m.tooCostly().isEmpty());
    EXPECT_EQ(matched(m, title), "Alpha");
    EXPECT_EQ(m.tooCostly(), QStringList{"Alpha"});
    EXPECT_EQ(matched(m, title), "Alpha"); // remembered, reported once
    EXPECT_EQ(m.tooCostly(), QStringList{"Alpha"});
    EXPECT_EQ(matched(m, title, "firefox", {"Alpha"}), "Beta");
    EXPECT_EQ(matched(m, "Weather"), "none");
    EXPECT_TRUE(m.unusable().isEmpty());
}

} // namespace
} // namespace vx

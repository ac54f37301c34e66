#include "privacy/PrivacyList.h"

#include "base/Defaults.h"
#include "privacy/SitePattern.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

TEST(PrivacyTitles, CleanTitleStripsEndClutterAndBrowserNames) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Inbox (3) - Gmail - Google Chrome", "Inbox (3) - Gmail"},
        {"Standup - Zoom — Mozilla Firefox 🔊", "Standup - Zoom"},
        {"Team chat - Microsoft\u200B Edge", "Team chat"},
        {"Team chat - Microsoft Edge", "Team chat"},
        {"Team chat – MicrosoftEdge", "Team chat"},
        {"Done \u2714\uFE0F", "Done"},
        {"🔴 Live - Slack", "🔴 Live - Slack"},
        {"Page - Brave - Brave", "Page"},
        {"Page - chromium \u200B", "Page"},
        {"Docs - Vivaldi\u3000\u00A0", "Docs"},
        {"Zen Browser", "Zen Browser"},       // the name alone is a page title
        {"Notes - Safari", "Notes - Safari"}, // not a suffix this list knows
        {"🎉🎉", ""},
        {"", ""},
        // Invisible format characters go from both ends (the beginning keeps everything else).
        {"Inbox - Gmail\u200F", "Inbox - Gmail"},
        {"\u200E\u202BInbox - Gmail\u202C\u200F - Google Chrome\uFEFF", "Inbox - Gmail"},
        {"\u2067🔴 Live\u2069", "🔴 Live"},
        {"Inbox\u200F - Gmail", "Inbox\u200F - Gmail"},
    };
    for (const auto& [title, cleaned] : cases)
        EXPECT_EQ(PrivacyList::cleanTitle(u(title)), u(cleaned)) << title;
}

class PresetMatching : public ::testing::Test {
protected:
    std::shared_ptr<Defaults> defaults = Defaults::inMemory(QStringLiteral("titles-test"));
    PrivacyList list{defaults};
    void SetUp() override { list.setSites(PrivacyList::presets()); }
    QString matched(const char* title, const QSet<QString>& muted = {}) const {
        const auto site = list.privateSite(u(title), QStringLiteral("firefox"), muted);
        return site ? site->name : QStringLiteral("none");
    }
};

TEST_F(PresetMatching, PresetsRecogniseTheirPages) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Inbox (3) - Gmail - Google Chrome", "Gmail"},
        {"Inbox - me@example.com - Acme Mail", "Gmail"},
        {"Mail - Jo Bloggs - Outlook", "Outlook"},
        {"Outlook (PWA)", "Outlook"},
        {"🔴 Live - Slack", "Slack"},
        {"general | Slack", "Slack"},
        {"Slackware handbook", "none"},
        {"Standup - Zoom — Mozilla Firefox 🔊", "none"},
        {"Zoom Meeting", "Zoom"},
        {"Meet - abc-defg-hij", "Google Meet"},
        {"Chat - Team", "Google Chat"},
        {"WhatsApp Web", "WhatsApp"},
        {"Messaging | LinkedIn", "LinkedIn messages"},
        {"Home - Workday", "Workday"},
        {"Workdays explained", "none"},
        {"Okta Verify", "Okta"},
        {"Pick an account", "Microsoft sign-in"},
        {"Sign in - Google Accounts", "Google sign-in"},
        {"1password vault", "1Password"},
        {"Inbox - Gmail\u200F", "Gmail"},
        {"\u200FGmail", "Gmail"},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(matched(title), u(name)) << title;
}

TEST_F(PresetMatching, MutedSitesAreSkipped) {
    list.setSites(
        {*PrivacyList::preset(QStringLiteral("Gmail")), PrivacyList::wordsSite(QStringLiteral("Inbox"))});
    EXPECT_EQ(matched("Inbox - Gmail"), QStringLiteral("Gmail"));
    EXPECT_EQ(matched("Inbox - Gmail", {QStringLiteral("Gmail")}), QStringLiteral("Inbox"));
    EXPECT_EQ(matched("Inbox - Gmail", {QStringLiteral("Gmail"), QStringLiteral("Inbox")}),
              QStringLiteral("none"));
}

TEST_F(PresetMatching, InvalidStoredPatternNeverMatches) {
    list.setSites({GuardedSite{"Broken", "(Gmail", "globe"}, GuardedSite{"Empty", "", "globe"},
                   *PrivacyList::preset(QStringLiteral("Gmail"))});
    EXPECT_EQ(matched("(Gmail - Gmail"), QStringLiteral("Gmail"));
}

TEST_F(PresetMatching, OnlyBrowserWindowsAreExamined) {
    const std::vector<std::pair<std::optional<QString>, bool>> cases = {
        {QStringLiteral("firefox"), true},
        {QStringLiteral("Firefox"), true},
        {QStringLiteral("firefox-esr"), true},
        {QStringLiteral("org.mozilla.firefox"), true},
        {QStringLiteral("google-chrome"), true},
        {QStringLiteral("Google-chrome"), true},
        {QStringLiteral("com.google.Chrome"), true},
        {QStringLiteral("chromium"), true},
        {QStringLiteral("org.chromium.Chromium"), true},
        {QStringLiteral("brave-browser"), true},
        {QStringLiteral("microsoft-edge"), true},
        {QStringLiteral("vivaldi-stable"), true},
        {QStringLiteral("opera"), true},
        {QStringLiteral("org.gnome.Epiphany"), true},
        {QStringLiteral("slack"), false},
        {QStringLiteral("org.gnome.Terminal"), false},
        {QString(), false},
        {std::nullopt, false},
    };
    for (const auto& [id, examined] : cases)
        EXPECT_EQ(list.privateSite(QStringLiteral("Inbox - Gmail"), id, {}).has_value(), examined)
            << id.value_or(QStringLiteral("(none)")).toStdString();
    EXPECT_FALSE(list.privateSite(QString(), QStringLiteral("firefox"), {}));
}

TEST(PrivacyTitles, WordsSitesMatchWholeWordsOnly) {
    struct Case {
        const char* words;
        const char* title;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"Acme Portal", "Login - Acme Portal", true},
        {"Acme Portal", "acme portal: home", true},
        {"Acme Portal", "Acme Portals", false},
        {"Acme Portal", "MyAcme Portal", false},
        {"Acme Portal", "Acme Portal2", false},
        {"1+1 (notes)", "see 1+1 (notes).", true},
        {"1+1 (notes)", "11 notes", false},
        {"Café", "le café!", true},
        {"Café", "cafés", false},
        {"C++", "Learn C++ today", true},
        {"a.b", "axb", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrivacyList::siteMatches(PrivacyList::wordsSite(u(c.words)), u(c.title)), c.matches)
            << c.words << " in " << c.title;
}

TEST(PrivacyTitles, SuggestedSites) {
    struct Case {
        const char* title;
        const char* name;
        const char* symbol;
    };
    const std::vector<Case> cases = {
        {"Quarterly plan · Acme Docs – Google Chrome", "Acme Docs", "globe"},
        {"Project board | Acme", "Acme", "globe"},
        {"a - b | c – d — e · f • g", "g", "globe"},
        {"Pick an account", "Microsoft sign-in", "person.badge.key.fill"},
        {"Plain\t", "Plain", "globe"},
        {"🎉 - Google Chrome", "", "globe"},
        {"🎉 Party - Google Chrome", "🎉 Party", "globe"},
        {"", "", "globe"},
    };
    for (const Case& c : cases) {
        const GuardedSite site = PrivacyList::suggestedSite(u(c.title));
        EXPECT_EQ(site.name, u(c.name)) << c.title;
        EXPECT_EQ(site.symbol, u(c.symbol)) << c.title;
    }

    const GuardedSite docs = PrivacyList::suggestedSite(u("Quarterly plan · Acme Docs – Google Chrome"));
    const std::vector<std::pair<const char*, bool>> titles = {
        {"Quarterly plan · Acme Docs", true},
        {"Acme Docs", true},
        {"x|Acme Docs", true},
        {"x—acme docs", true},
        {"NewAcme Docs", false},
        {"Acme Docs - Home", false},
    };
    for (const auto& [title, matches] : titles)
        EXPECT_EQ(PrivacyList::siteMatches(docs, u(title)), matches) << title;
}

TEST(PrivacyTitles, OpenBrowserTitlesFrontToBackOnce) {
    auto window = [](const char* title, const char* appId, int layer = 0, bool onScreen = true) {
        CaptureWindow w;
        if (title) w.title = u(title);
        if (appId) w.owningApplication = RunningApplication{u(appId), 42, QString()};
        w.layer = layer;
        w.onScreen = onScreen;
        return w;
    };
    const std::vector<CaptureWindow> windows = {
        window("Inbox - Gmail - Google Chrome", "google-chrome"),
        window("Terminal", "org.gnome.Terminal"),
        window("Inbox - Gmail — Mozilla Firefox", "firefox"),
        window("Docs - Chromium", "chromium"),
        window("Menu", "firefox", 3),
        window("Hidden", "firefox", 0, false),
        window(nullptr, "firefox"),
        window("🔊", "firefox"),
        window("Orphan", nullptr),
        window("Web", "org.gnome.Epiphany"),
    };
    EXPECT_EQ(PrivacyList::openBrowserTitles(windows), (QStringList{"Inbox - Gmail", "Docs", "Web"}));
}

TEST(PrivacyTables, PresetsAndBrowserIds) {
    QStringList groups;
    for (const PresetGroup& g : PrivacyList::presetGroups())
        groups << g.group;
    EXPECT_EQ(groups,
              (QStringList{"Mail", "Chat and meetings", "Calendar and work", "Passwords", "Sign in"}));
    EXPECT_EQ(PrivacyList::presets().size(), 24);
    for (const GuardedSite& p : PrivacyList::presets()) {
        EXPECT_EQ(PrivacyList::preset(p.name.toUpper()), p);
        EXPECT_TRUE(SitePattern::isValid(p.pattern)) << p.name.toStdString();
    }
    EXPECT_FALSE(PrivacyList::preset(QStringLiteral("Nope")));
    // The other platform's identifiers stay beside the Linux ones.
    for (const char* id : {"com.apple.Safari", "company.thebrowser.Browser", "app.zen-browser.zen", "firefox",
                           "org.gnome.Epiphany", "chromium"})
        EXPECT_TRUE(PrivacyList::browserBundleIDs().contains(u(id))) << id;
}

} // namespace
} // namespace vx

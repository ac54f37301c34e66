#include "privacy/PrivacyList.h"

namespace vx {

namespace {

struct PresetRow {
    const char* name;
    const char* symbol;
    const char* pattern;
};

struct PresetGroupRows {
    const char* group;
    std::initializer_list<PresetRow> rows;
};

QList<PresetGroup> makePresetGroups() {
    // Patterns are searched case-insensitively in a cleaned title; every backslash is the pattern's.
    const std::initializer_list<PresetGroupRows> table = {
        {"Mail",
         {
             {"Gmail", "envelope.fill",
              R"(- Gmail$|- Gmail - |^Gmail$|^Gmail - |- [^ @]+@[^ @]+ - .*\bMail$)"},
             {"Outlook", "envelope.fill", R"(\bOutlook$|- Outlook\b|Outlook \(PWA\))"},
             {"iCloud Mail", "envelope.fill", R"(iCloud Mail)"},
             {"Proton Mail", "envelope.fill", R"(Proton Mail)"},
             {"Yahoo Mail", "envelope.fill", R"(Yahoo Mail)"},
         }},
        {"Chat and meetings",
         {
             {"Slack", "bubble.left.and.bubble.right.fill", R"(- Slack$|\| Slack$|^Slack$|^Slack \| )"},
             {"Microsoft Teams", "video.fill", R"(Microsoft Teams)"},
             {"Google Meet", "video.fill", R"(^Meet - |^Meet: |^Meet$|Google Meet)"},
             {"Google Chat", "bubble.left.fill", R"(Google Chat|^Chat - )"},
             {"Zoom", "video.fill", R"(^Zoom$|^Zoom - |Zoom Workplace|Zoom Meeting)"},
             {"WhatsApp", "bubble.left.fill", R"(\bWhatsApp\b)"},
             {"Messenger", "bubble.left.fill", R"(\bMessenger\b)"},
             {"Telegram", "paperplane.fill", R"(^Telegram$|^Telegram - |Telegram Web)"},
             {"Discord", "bubble.left.fill", R"(\| Discord$|- Discord$|^Discord$|^Discord \| )"},
             {"LinkedIn messages", "bubble.left.fill", R"(Messaging \| LinkedIn)"},
         }},
        {"Calendar and work",
         {
             {"Google Calendar", "calendar", R"(Google Calendar)"},
             {"Salesforce", "cloud.fill", R"(\| Salesforce$|- Salesforce$)"},
             {"Workday", "briefcase.fill", R"(\bWorkday\b)"},
         }},
        {"Passwords",
         {
             {"1Password", "key.fill", R"(1Password)"},
             {"Bitwarden", "key.fill", R"(Bitwarden)"},
             {"LastPass", "key.fill", R"(LastPass)"},
         }},
        {"Sign in",
         {
             {"Okta", "person.badge.key.fill", R"(^Okta$|^Okta [-|:] |[-|] Okta$|\bOkta Verify\b)"},
             {"Microsoft sign-in", "person.badge.key.fill", R"(^Sign in to your account$|^Pick an account$)"},
             {"Google sign-in", "person.badge.key.fill", R"(- Google Accounts$|^Google Accounts$)"},
         }},
    };
    QList<PresetGroup> groups;
    for (const auto& g : table) {
        PresetGroup group{QString::fromUtf8(g.group), {}};
        for (const auto& row : g.rows)
            group.sites.append(GuardedSite{QString::fromUtf8(row.name), QString::fromUtf8(row.pattern),
                                           QString::fromUtf8(row.symbol)});
        groups.append(group);
    }
    return groups;
}

// Each browser under its other-platform identifier, then its ids on Linux (desktop-file ids,
// Flatpak ids, WM_CLASS classes). Browsers without a Linux build keep only the first.
const std::initializer_list<std::initializer_list<const char*>> kBrowsers = {
    // The system's WebKit browser; on Linux, GNOME Web.
    {"com.apple.Safari", "org.gnome.Epiphany", "epiphany", "epiphany-browser"},
    {"com.apple.SafariTechnologyPreview", "org.gnome.Epiphany.Devel", "org.gnome.Epiphany.Canary"},
    {"com.google.Chrome", "google-chrome", "google-chrome-stable"},
    {"com.google.Chrome.canary", "google-chrome-canary", "google-chrome-unstable", "com.google.ChromeDev"},
    {"com.google.Chrome.beta", "google-chrome-beta"},
    {"com.microsoft.edgemac", "microsoft-edge", "microsoft-edge-stable", "microsoft-edge-beta",
     "microsoft-edge-dev", "com.microsoft.Edge"},
    {"org.mozilla.firefox", "firefox", "firefox-esr", "firefox_firefox"},
    {"org.mozilla.firefoxdeveloperedition", "firefox-developer-edition", "firefox-devedition",
     "firefox-aurora"},
    {"com.brave.Browser", "brave-browser", "brave-browser-stable", "brave"},
    {"company.thebrowser.Browser"},
    {"com.vivaldi.Vivaldi", "vivaldi-stable", "vivaldi"},
    {"com.operasoftware.Opera", "opera", "com.opera.Opera"},
    {"com.kagi.kagimacOS"},
    {"app.zen-browser.zen", "app.zen_browser.zen", "zen", "zen-browser"},
    {"org.chromium.Chromium", "chromium", "chromium-browser"},
};

} // namespace

const QList<PresetGroup>& PrivacyList::presetGroups() {
    static const QList<PresetGroup> groups = makePresetGroups();
    return groups;
}

const QList<GuardedSite>& PrivacyList::presets() {
    static const QList<GuardedSite> flat = [] {
        QList<GuardedSite> all;
        for (const PresetGroup& g : presetGroups())
            all += g.sites;
        return all;
    }();
    return flat;
}

const QSet<QString>& PrivacyList::browserBundleIDs() {
    static const QSet<QString> ids = [] {
        QSet<QString> all;
        for (const auto& browser : kBrowsers)
            for (const char* id : browser)
                all.insert(QString::fromLatin1(id));
        return all;
    }();
    return ids;
}

bool PrivacyList::isBrowser(const QString& appId) {
    static const QSet<QString> folded = [] {
        QSet<QString> all;
        for (const QString& id : browserBundleIDs())
            all.insert(id.toCaseFolded());
        return all;
    }();
    return !appId.isEmpty() && folded.contains(appId.toCaseFolded());
}

} // namespace vx

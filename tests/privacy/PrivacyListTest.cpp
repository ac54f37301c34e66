#include "privacy/PrivacyList.h"

#include "base/AppId.h"
#include "base/Defaults.h"
#include "base/TraceLog.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vx {
namespace {

class PrivacyListTest : public ::testing::Test {
protected:
    std::shared_ptr<Defaults> defaults = Defaults::inMemory(QStringLiteral("privacy-test"));

    void store(const QString& key, const char* json) { defaults->set(key, QByteArray(json)); }
    QJsonArray stored(const QString& key) const {
        return QJsonDocument::fromJson(defaults->dataValue(key).value_or(QByteArray())).array();
    }
    std::unique_ptr<PrivacyList> make() const { return std::make_unique<PrivacyList>(defaults); }

    template <typename T> static QStringList names(const QList<T>& list) {
        QStringList out;
        for (const auto& e : list)
            out << e.name;
        return out;
    }
};

TEST_F(PrivacyListTest, SavesBothListsInTheirJsonForm) {
    auto list = make();
    list->addApp(QStringLiteral("thunderbird"), QStringLiteral("Thunderbird"));
    list->addSite(QStringLiteral("Acme"));
    EXPECT_EQ(stored(PrivacyList::key()),
              (QJsonArray{QJsonObject{{"bundleID", "thunderbird"}, {"name", "Thunderbird"}}}));
    EXPECT_EQ(stored(PrivacyList::sitesKey()),
              (QJsonArray{QJsonObject{{"name", "Acme"},
                                      {"pattern", "(^|[^\\p{L}\\p{N}])Acme($|[^\\p{L}\\p{N}])"},
                                      {"symbol", "globe"}}}));

    auto again = make();
    EXPECT_EQ(again->apps(), list->apps());
    EXPECT_EQ(again->sites(), list->sites());
}

TEST_F(PrivacyListTest, LoadRefreshesPresetsAndSetsAsideBadPatterns) {
    store(PrivacyList::key(), R"([{"bundleID":"z.app","name":"Zed"},{"bundleID":"a.app","name":"Alpha"}])");
    store(PrivacyList::sitesKey(), R"([{"name":"gmail","pattern":"old","symbol":"x"},
        {"name":"Broken","pattern":"(","symbol":"globe"},
        {"name":"Empty","pattern":"","symbol":"globe"},
        {"name":"Acme","pattern":"Acme","symbol":"globe"}])");
    auto list = make();
    // Apps load as stored, not re-sorted.
    EXPECT_EQ(names(list->apps()), (QStringList{"Zed", "Alpha"}));
    ASSERT_EQ(list->sites().size(), 2);
    EXPECT_EQ(list->sites()[0], *PrivacyList::preset(QStringLiteral("Gmail")));
    EXPECT_EQ(list->sites()[0].symbol, QStringLiteral("envelope.fill"));
    EXPECT_EQ(list->sites()[1].name, QStringLiteral("Acme"));

    // Nothing is written back at load; the dropped sites are kept aside.
    EXPECT_EQ(stored(PrivacyList::sitesKey()).size(), 4);
    EXPECT_EQ(defaults->arrayValue(PrivacyList::unreadableKey(PrivacyList::sitesKey()))->size(), 2);

    list->saveSites();
    EXPECT_EQ(names(make()->sites()), (QStringList{"Gmail", "Acme"}));
    EXPECT_EQ(stored(PrivacyList::sitesKey()).size(), 2);
}

// An unreadable entry must not cost the readable ones, and its data must survive saves.
TEST_F(PrivacyListTest, UnreadableEntriesAreKeptAsideAndTheRestLoads) {
    const QByteArray original =
        R"([{"bundleID":"slack","name":"Slack"},{"bundleID":"signal"},{"bundleID":7,"name":"Seven"},"junk"])";
    defaults->set(PrivacyList::key(), original);
    LogCapture log;
    auto list = make();
    EXPECT_EQ(names(list->apps()), (QStringList{"Slack"}));
    EXPECT_EQ(log.lines.size(), 1);

    const QString asideKey = PrivacyList::unreadableKey(PrivacyList::key());
    const QVariantList aside = defaults->arrayValue(asideKey).value_or(QVariantList());
    EXPECT_EQ(aside, (QVariantList{QByteArray(R"({"bundleID":"signal"})"),
                                   QByteArray(R"({"bundleID":7,"name":"Seven"})"), QByteArray(R"("junk")")}));
    // Nothing overwritten until the list changes.
    EXPECT_EQ(defaults->dataValue(PrivacyList::key()), original);

    // A second launch does not pile up copies.
    make();
    EXPECT_EQ(defaults->arrayValue(asideKey)->size(), 3);

    list->addApp(QStringLiteral("keepassxc"), QStringLiteral("KeePassXC"));
    EXPECT_EQ(names(make()->apps()), (QStringList{"KeePassXC", "Slack"}));
    EXPECT_EQ(defaults->arrayValue(asideKey)->size(), 3);
}

TEST_F(PrivacyListTest, WhollyUnreadableValueIsKeptAsItWas) {
    defaults->set(PrivacyList::key(), QByteArray("{not json"));
    defaults->set(PrivacyList::sitesKey(), QStringLiteral("text, not data"));
    auto list = make();
    EXPECT_TRUE(list->isEmpty());
    EXPECT_EQ(defaults->arrayValue(PrivacyList::unreadableKey(PrivacyList::key())),
              (QVariantList{QByteArray("{not json")}));
    EXPECT_EQ(defaults->arrayValue(PrivacyList::unreadableKey(PrivacyList::sitesKey())),
              (QVariantList{QStringLiteral("text, not data")}));
    EXPECT_EQ(defaults->dataValue(PrivacyList::key()), QByteArray("{not json"));
}

TEST_F(PrivacyListTest, MigratesTheOlderSiteList) {
    struct Case {
        const char* what;
        std::optional<QByteArray> privateSites;
        QVariant guardedSites;
        QStringList expected;
        bool oldKeyStays;
    };
    const QVariantList slackAndAcme{QStringLiteral("Slack"), QStringLiteral("Acme Portal")};
    const std::vector<Case> cases = {
        {"unreadable current list", QByteArray("not json"), slackAndAcme, {"Acme Portal", "Slack"}, false},
        {"no current list", std::nullopt, slackAndAcme, {"Acme Portal", "Slack"}, false},
        {"current list wins",
         QByteArray(R"([{"name":"Zoom","pattern":"z","symbol":"s"}])"),
         slackAndAcme,
         {"Zoom"},
         true},
        {"empty older list", std::nullopt, QVariantList{}, {}, true},
        {"every name refused", std::nullopt, QVariantList{QString()}, {}, true},
        {"not all texts", std::nullopt, QVariantList{QStringLiteral("Slack"), qint64(3)}, {}, true},
        {"duplicates once",
         std::nullopt,
         QVariantList{QStringLiteral("slack"), QStringLiteral("SLACK")},
         {"Slack"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        defaults->clear();
        if (c.privateSites) defaults->set(PrivacyList::sitesKey(), *c.privateSites);
        defaults->set(PrivacyList::oldSitesKey(), c.guardedSites);
        auto list = make();
        EXPECT_EQ(names(list->sites()), c.expected);
        EXPECT_EQ(defaults->contains(PrivacyList::oldSitesKey()), c.oldKeyStays);
        if (!c.oldKeyStays) EXPECT_EQ(names(make()->sites()), c.expected);
    }

    defaults->clear();
    defaults->set(PrivacyList::oldSitesKey(), slackAndAcme);
    auto list = make();
    EXPECT_EQ(list->sites()[0], PrivacyList::wordsSite(QStringLiteral("Acme Portal")));
    EXPECT_EQ(list->sites()[1], *PrivacyList::preset(QStringLiteral("Slack")));
}

TEST_F(PrivacyListTest, AddAppIgnoresDuplicatesAndItself) {
    auto list = make();
    list->addApp(QStringLiteral("slack"), QStringLiteral("Slack"));
    const int writes = defaults->writeCount();
    list->addApp(QStringLiteral("slack"), QStringLiteral("Other name"));
    list->addApp(QString::fromLatin1(kAppId), QStringLiteral("Velantrix"));
    EXPECT_EQ(list->apps(), (QList<GuardedApp>{{"slack", "Slack"}}));
    EXPECT_EQ(defaults->writeCount(), writes);
    EXPECT_TRUE(list->isGuarded(QStringLiteral("slack")));
    EXPECT_FALSE(list->isGuarded(QStringLiteral("Slack")));
    EXPECT_FALSE(list->isGuarded(std::nullopt));
    EXPECT_EQ(list->guardedBundleIDs(), QSet<QString>{"slack"});
}

TEST_F(PrivacyListTest, SortIsStableAndIgnoresCase) {
    auto list = make();
    list->addApp(QStringLiteral("b"), QStringLiteral("beta"));
    list->addApp(QStringLiteral("A"), QStringLiteral("Alpha"));
    list->addApp(QStringLiteral("a"), QStringLiteral("alpha"));
    EXPECT_EQ(names(list->apps()), (QStringList{"Alpha", "alpha", "beta"}));
    list->removeApp(QStringLiteral("A"));
    EXPECT_EQ(names(make()->apps()), (QStringList{"alpha", "beta"}));
}

TEST_F(PrivacyListTest, SiteNamesCompareWithoutCaseExceptOnRemoval) {
    auto list = make();
    list->addSite(QStringLiteral("slack"));
    EXPECT_EQ(list->sites(), (QList<GuardedSite>{*PrivacyList::preset(QStringLiteral("Slack"))}));
    EXPECT_TRUE(list->hasSite(QStringLiteral("SLACK")));
    list->addSite(QStringLiteral("SLACK"));
    EXPECT_EQ(list->sites().size(), 1);

    defaults->remove(PrivacyList::sitesKey());
    defaults->set(PrivacyList::oldSitesKey(), QVariantList{});
    list->removeSite(QStringLiteral("SLACK"));
    EXPECT_EQ(list->sites().size(), 1);
    EXPECT_TRUE(defaults->contains(PrivacyList::sitesKey())); // saved all the same
    EXPECT_FALSE(defaults->contains(PrivacyList::oldSitesKey()));
    list->removeSite(QStringLiteral("Slack"));
    EXPECT_TRUE(list->sites().isEmpty());
}

TEST_F(PrivacyListTest, AddSiteMakesWordsSitesAndRefusesEmptyNames) {
    auto list = make();
    list->addSite(QStringLiteral("1+1 (notes)"));
    list->addSite(QString());
    ASSERT_EQ(list->sites().size(), 1);
    EXPECT_EQ(list->sites()[0].pattern,
              QStringLiteral("(^|[^\\p{L}\\p{N}])1\\+1 \\(notes\\)($|[^\\p{L}\\p{N}])"));
    EXPECT_EQ(list->sites()[0].symbol, QStringLiteral("globe"));
}

TEST_F(PrivacyListTest, IsEmptyOnlyWhenBothListsAre) {
    auto list = make();
    EXPECT_TRUE(list->isEmpty());
    list->addApp(QStringLiteral("x"), QStringLiteral("X"));
    EXPECT_FALSE(list->isEmpty());
    list->removeApp(QStringLiteral("x"));
    list->addSite(QStringLiteral("Acme"));
    EXPECT_FALSE(list->isEmpty());
}

TEST_F(PrivacyListTest, ApplySetsListsAsGivenWithoutSaving) {
    auto list = make();
    const QList<GuardedApp> apps{{"z", "Zed"}, {"a", "Alpha"}, {"a", "Alpha"}};
    list->apply(apps, {QStringLiteral("slack"), QStringLiteral("Acme"), QStringLiteral("Gmail")});
    EXPECT_EQ(list->apps(), apps);
    EXPECT_EQ(names(list->sites()), (QStringList{"Slack", "Acme", "Gmail"}));
    EXPECT_EQ(list->sites()[1], PrivacyList::wordsSite(QStringLiteral("Acme")));
    EXPECT_TRUE(defaults->keys().isEmpty());
}

TEST_F(PrivacyListTest, AnnouncesBeforeAndAfterEachChange) {
    auto list = make();
    QList<qsizetype> seenBefore, seenQueued, seenAfter;
    QObject::connect(list.get(), &PrivacyList::willChange, [&] { seenBefore << list->apps().size(); });
    QObject::connect(
        list.get(), &PrivacyList::willChange, list.get(), [&] { seenQueued << list->apps().size(); },
        Qt::QueuedConnection);
    QObject::connect(list.get(), &PrivacyList::changed, [&] { seenAfter << list->apps().size(); });
    list->addApp(QStringLiteral("x"), QStringLiteral("X"));
    list->addApp(QStringLiteral("x"), QStringLiteral("X")); // ignored: no announcement
    EXPECT_EQ(seenBefore, QList<qsizetype>{0});
    EXPECT_EQ(seenAfter, QList<qsizetype>{1});
    EXPECT_TRUE(seenQueued.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(seenQueued, QList<qsizetype>{1});
}

TEST(PrivacyListPicker, ReadsApplicationDesktopEntries) {
    QTemporaryDir dir;
    const QString apps = dir.filePath(QStringLiteral("applications"));
    QDir().mkpath(apps + QStringLiteral("/kde"));
    auto write = [&](const QString& name, const char* text) {
        QFile f(apps + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    struct Case {
        QString path;
        std::optional<std::pair<QString, QString>> expected;
    };
    const std::vector<Case> cases = {
        {write("org.gnome.Notes.desktop",
               "[Desktop Entry]\nType=Application\nName=Notes\nName[de]=Notizen\n"),
         std::make_pair(QStringLiteral("org.gnome.Notes"), QStringLiteral("Notes"))},
        {write("kde/kwrite.desktop",
               "[Desktop Entry]\nName = KWrite\nType=Application\n[Desktop Action new]\nName=New\n"),
         std::make_pair(QStringLiteral("kde-kwrite"), QStringLiteral("KWrite"))},
        {write("nameless.desktop", "[Desktop Entry]\nType=Application\n"),
         std::make_pair(QStringLiteral("nameless"), QStringLiteral("nameless"))},
        {write("link.desktop", "[Desktop Entry]\nType=Link\nName=Web\n"), std::nullopt},
        {write("other.desktop", "[Other]\nType=Application\nName=X\n"), std::nullopt},
        {write("notes.txt", "[Desktop Entry]\nType=Application\nName=Notes\n"), std::nullopt},
        {apps + QStringLiteral("/missing.desktop"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrivacyList::appFromDesktopFile(c.path), c.expected) << c.path.toStdString();
}

} // namespace
} // namespace vx

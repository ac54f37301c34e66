#include "privacy/SitePattern.h"

#include "privacy/PrivacyList.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(SitePattern, EscapedTextMatchesOnlyItselfLiterally) {
    const QStringList texts = {
        QStringLiteral("1+1 (notes)"),
        QStringLiteral("a.b*c?d[e]f{2}g^h$i|j\\k/l#m-n"),
        QString::fromUtf8("Café – Ünïcode 🙂"),
        QStringLiteral("tab\there"),
        QString(QChar(0)) + QStringLiteral("nul"),
    };
    for (const QString& text : texts) {
        const QString pattern = SitePattern::escaped(text);
        EXPECT_TRUE(SitePattern::isValid(pattern)) << pattern.toStdString();
        EXPECT_TRUE(SitePattern::matches(pattern, QStringLiteral("x ") + text + QStringLiteral(" y")))
            << pattern.toStdString();
    }
    // Metacharacters lose their meaning.
    EXPECT_FALSE(SitePattern::matches(SitePattern::escaped(QStringLiteral("a.c")), QStringLiteral("abc")));
    EXPECT_FALSE(SitePattern::matches(SitePattern::escaped(QStringLiteral("1+1")), QStringLiteral("11")));
}

TEST(SitePattern, MatchingIsCaseInsensitiveWithUnicodeWordBoundaries) {
    EXPECT_TRUE(SitePattern::matches(QStringLiteral("gmail"), QStringLiteral("Inbox - GMAIL")));
    EXPECT_TRUE(SitePattern::matches(QString::fromUtf8("ÉTÉ"), QString::fromUtf8("un été")));
    // \b treats accented letters as word characters.
    EXPECT_FALSE(SitePattern::matches(QStringLiteral("\\bWorkday\\b"), QString::fromUtf8("éWorkday")));
    EXPECT_TRUE(SitePattern::matches(QStringLiteral("\\bWorkday\\b"), QStringLiteral("Home - Workday")));
}

TEST(SitePattern, InvalidPatternsNeverMatch) {
    for (const QString& bad :
         {QStringLiteral("("), QStringLiteral("[a-"), QStringLiteral("a{2,1}"), QString()}) {
        EXPECT_FALSE(SitePattern::isValid(bad)) << bad.toStdString();
        EXPECT_FALSE(SitePattern::matches(bad, QStringLiteral("(anything")));
    }
}

TEST(SitePattern, PatternsAreCompiledOnce) {
    const QString pattern = QStringLiteral("cache-probe-[0-9]+");
    SitePattern::matches(pattern, QStringLiteral("a"));
    const int count = SitePattern::cachedCount();
    for (int i = 0; i < 10; ++i)
        SitePattern::matches(pattern, QStringLiteral("cache-probe-%1").arg(i));
    EXPECT_EQ(SitePattern::cachedCount(), count);
}

TEST(SitePattern, ASearchThatGivesUpCountsAsAMatch) {
    // Backtracks through every way of splitting the a's before it can look further.
    const QString pattern = QStringLiteral("(a|aa)+$|- Gmail$");
    const QString title = QString(40, QLatin1Char('a')) + QStringLiteral("! Inbox - Gmail");
    EXPECT_EQ(SitePattern::compiled(pattern).search(title), SiteRegex::Outcome::Undecided);
    EXPECT_TRUE(SitePattern::matches(pattern, title));
    // Undecided even where a finished search would have found nothing: the tab stays off stage.
    EXPECT_TRUE(SitePattern::matches(QStringLiteral("(a|aa)+$"), QString(40, QLatin1Char('a')) + '!'));
}

TEST(SitePattern, TheLimitLeavesRealPatternsDecidedOnTheLongestTitles) {
    // Titles full of what the presets look for, at the longest a title gets.
    QString dashes, mails;
    while (dashes.size() < SitePattern::kMaxTitleLength)
        dashes += QStringLiteral(" - a|b - Okta x");
    while (mails.size() < SitePattern::kMaxTitleLength)
        mails += QStringLiteral(" - me@example.com - Mail x");
    for (const QString& title : {dashes, mails, QString(SitePattern::kMaxTitleLength, QLatin1Char('a'))}) {
        const QString bounded = SitePattern::bounded(title);
        for (const GuardedSite& site : PrivacyList::presets())
            EXPECT_NE(SitePattern::compiled(site.pattern).search(bounded), SiteRegex::Outcome::Undecided)
                << site.name.toStdString();
        for (const char* custom :
             {"(^|[^\\p{L}\\p{N}])Acme Portal($|[^\\p{L}\\p{N}])", "\\| Jira$", "^(.*-)*.*$"})
            EXPECT_NE(SitePattern::compiled(QString::fromUtf8(custom)).search(bounded),
                      SiteRegex::Outcome::Undecided)
                << custom;
    }
}

TEST(SitePattern, LongTitlesKeepBothEnds) {
    const QString head = QStringLiteral("Start ");
    const QString tail = QStringLiteral(" - Gmail");
    const QString title = head + QString(5000, QLatin1Char('x')) + tail;
    const QString bounded = SitePattern::bounded(title);
    EXPECT_EQ(bounded.size(), SitePattern::kMaxTitleLength);
    EXPECT_TRUE(bounded.startsWith(head));
    EXPECT_TRUE(bounded.endsWith(tail));
    EXPECT_TRUE(SitePattern::matches(QStringLiteral("^Start .*- Gmail$"), title));

    // A surrogate pair at either cut stays whole.
    const QString emoji = QString::fromUtf8("🙂");
    QString pairs;
    while (pairs.size() < 3000)
        pairs += emoji;
    const QString cut = SitePattern::bounded(QStringLiteral("a") + pairs);
    EXPECT_LE(cut.size(), SitePattern::kMaxTitleLength);
    for (qsizetype i = 0; i < cut.size(); ++i) {
        if (cut.at(i).isHighSurrogate()) EXPECT_TRUE(i + 1 < cut.size() && cut.at(i + 1).isLowSurrogate());
        if (cut.at(i).isLowSurrogate()) EXPECT_TRUE(i > 0 && cut.at(i - 1).isHighSurrogate());
    }
    EXPECT_EQ(SitePattern::bounded(QStringLiteral("short")), QStringLiteral("short"));
}

} // namespace
} // namespace vx

#include "platform/WindowText.h"

#include <gtest/gtest.h>

using namespace vx;

TEST(WindowText, DecodesEachPropertyType) {
    struct Case {
        QByteArray bytes;
        TextType type;
        QString expected;
    };
    const Case cases[] = {
        {"Probe \xc3\x9cn\xc3\xaf"
         "code",
         TextType::Utf8, QString::fromUtf8("Probe Ünïcode")},
        {"Caf\xe9", TextType::Latin1, QString::fromUtf8("Café")},
        {QByteArray("first\0second", 12), TextType::Latin1, "first"}, // a list: the first string
        {"Tab\tand\nnewline", TextType::Utf8, "Tab and newline"},     // controls become spaces
        {"bad \xff utf8", TextType::Utf8, QString::fromUtf8("bad \xef\xbf\xbd utf8")},
        {"plain \xc3\xa9", TextType::Other, QString::fromUtf8("plain é")},
        {"latin \xe9", TextType::Other, QString::fromUtf8("latin é")},
        // Without a converter, escape sequences of COMPOUND_TEXT are dropped, the rest is Latin-1.
        {"Probe \x1b-A\xdcn\xef"
         "code",
         TextType::CompoundText, QString::fromUtf8("Probe Ünïcode")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeWindowText(c.bytes, c.type), c.expected) << c.bytes.toStdString();
}

TEST(WindowText, UsesTheCompoundConverterWhenItSucceeds) {
    auto converter = [](const QByteArray& b) -> std::optional<QString> {
        if (b == "ok") return QStringLiteral("converted");
        return std::nullopt;
    };
    EXPECT_EQ(decodeWindowText("ok", TextType::CompoundText, converter), "converted");
    EXPECT_EQ(decodeWindowText("\x1b-Aabc", TextType::CompoundText, converter), "abc");
}

TEST(WindowText, LongTitlesKeepBothEnds) {
    // A mail title longer than the bound: what ends it is what the site patterns look for.
    const QByteArray mail = "Re: " + QByteArray(539, 'x') + " - me@example.com - Gmail";
    ASSERT_EQ(mail.size(), 568);
    const QString title = decodeWindowText(mail, TextType::Utf8);
    EXPECT_EQ(title, QString::fromLatin1(mail)) << "within the bound, nothing is cut";

    const QByteArray huge = "Start " + QByteArray(1 << 20, 'x') + " - Gmail";
    const QString bounded = decodeWindowText(huge, TextType::Utf8, {}, huge.right(kMaxTitleBytes));
    EXPECT_EQ(bounded.size(), kMaxTitleLength);
    EXPECT_TRUE(bounded.startsWith("Start xxx"));
    EXPECT_TRUE(bounded.endsWith("xxx - Gmail"));
    EXPECT_TRUE(bounded.contains(QChar(0x2026)));
}

TEST(WindowText, ThePropertysTailIsDecodedFromAWholeCharacterOn) {
    // Two-byte characters, with each read cutting one in half.
    const QByteArray head =
        QByteArray("A") + QByteArray(kMaxTitleBytes, 'x').replace("xx", "\xc3\xa9").left(kMaxTitleBytes - 1);
    const QByteArray tail = QByteArray("\xa9") + QByteArray(2000, 'y').replace("yy", "\xc3\xbc") + " - Gmail";
    for (TextType type : {TextType::Utf8, TextType::Other}) {
        const QString title = decodeWindowText(head, type, {}, tail);
        EXPECT_TRUE(title.startsWith(QString::fromUtf8("Aéé"))) << int(type);
        EXPECT_TRUE(title.endsWith(QString::fromUtf8("üü - Gmail"))) << int(type);
        EXPECT_FALSE(title.contains(QChar::ReplacementCharacter)) << int(type);
    }
    // A list's first string ends before the tail does: the tail is not its end.
    EXPECT_EQ(decodeWindowText(QByteArray("first\0second", 12), TextType::Latin1, {}, "later"), "first");
}

TEST(WindowText, BoundsNeverSplitSurrogatePairs) {
    const QString emoji = QString::fromUtf8("😀");
    QString pairs;
    while (pairs.size() < 3 * kMaxTitleLength)
        pairs += emoji;
    for (const QString& text : {pairs, QStringLiteral("a") + pairs, pairs + QStringLiteral("a")}) {
        const QString bounded = boundText(text);
        EXPECT_LE(bounded.size(), kMaxTitleLength);
        EXPECT_TRUE(bounded.isValidUtf16());
    }
    EXPECT_EQ(boundText(QString::fromUtf8("short 😀")), QString::fromUtf8("short 😀"));
    EXPECT_EQ(boundText(QString(300, 'a') + QStringLiteral("end"), 200).right(4), QStringLiteral("aend"));
}

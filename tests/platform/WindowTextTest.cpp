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

TEST(WindowText, BoundsHugeTitlesWithoutSplittingSurrogates) {
    const QByteArray huge(1 << 20, 'x');
    EXPECT_EQ(decodeWindowText(huge, TextType::Utf8).size(), kMaxTitleLength);
    QString emoji = QString(kMaxTitleLength - 1, 'a') + QString::fromUtf8("😀tail");
    const QString bounded = boundText(emoji);
    EXPECT_EQ(bounded.size(), kMaxTitleLength - 1);
    EXPECT_FALSE(bounded.back().isHighSurrogate());
    EXPECT_EQ(boundText(QString::fromUtf8("short 😀")), QString::fromUtf8("short 😀"));
}

#include "model/KeyCombo.h"
#include "platform/x11/XkbKeyNames.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vx;

namespace {

std::unique_ptr<XkbKeyNames> layout(const char* name) {
    if (!QFileInfo::exists(QStringLiteral("/usr/share/X11/xkb/symbols/") + name)) return nullptr;
    return XkbKeyNames::fromNames(QString::fromLatin1(name));
}

} // namespace

TEST(XkbKeyNames, LayoutsNameTheSamePositions) {
    // Key position, and what us, fr, de and ru print there ("" for nothing).
    struct Case {
        int keyCode;
        const char *us, *fr, *de, *ru;
    } cases[] = {
        {0, "a", "q", "a", "ф"},  {12, "q", "a", "q", "й"},
        {13, "w", "z", "w", "ц"}, {6, "z", "w", "y", "я"},
        {16, "y", "y", "z", "н"}, {46, "m", ",", "m", "ь"},
        {41, ";", "m", "ö", "ж"}, {18, "1", "&", "1", "1"},
        {27, "-", ")", "ß", "-"}, {33, "[", "^", "ü", "х"}, // fr: a dead circumflex shows as its accent
        {24, "=", "=", "´", "="},                           // de: dead acute
        {47, ".", ":", ".", "ю"}, {50, "`", "²", "^", "ё"},
        {117, "", "", "", ""}, // forward delete types a control character
        {115, "", "", "", ""}, // Home types nothing
    };
    const auto us = layout("us"), fr = layout("fr"), de = layout("de"), ru = layout("ru");
    ASSERT_TRUE(us && fr && de && ru) << "xkb data files missing in /usr/share/X11/xkb";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyCode);
        EXPECT_EQ(us->layoutName(c.keyCode).value_or(""), QString::fromUtf8(c.us));
        EXPECT_EQ(fr->layoutName(c.keyCode).value_or(""), QString::fromUtf8(c.fr));
        EXPECT_EQ(de->layoutName(c.keyCode).value_or(""), QString::fromUtf8(c.de));
        EXPECT_EQ(ru->layoutName(c.keyCode).value_or(""), QString::fromUtf8(c.ru));
    }
}

TEST(XkbKeyNames, DisplayTextsOnOtherLayouts) {
    const auto fr = layout("fr"), de = layout("de");
    ASSERT_TRUE(fr && de);
    EXPECT_EQ((KeyCombo{0, 0x1800}.displayText(fr.get())), QStringLiteral("Ctrl+Alt+Q"));
    EXPECT_EQ((KeyCombo{13, 0x1900}.displayText(fr.get())), QStringLiteral("Ctrl+Alt+Super+Z"));
    EXPECT_EQ((KeyCombo{48, 0x1800}.displayText(fr.get())), QStringLiteral("Ctrl+Alt+Tab"));
    EXPECT_EQ((KeyCombo{16, 0x1800}.displayText(de.get())), QStringLiteral("Ctrl+Alt+Z"));
    EXPECT_EQ((KeyCombo{41, 0x200}.displayText(de.get())), QStringLiteral("Shift+Ö"));
    EXPECT_EQ((KeyCombo{46, 0x1800}.keyboardShortcut(fr.get())),
              QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Comma));
    EXPECT_EQ((KeyCombo{117, 0}.displayText(de.get())), QStringLiteral("Key 117"));
}

TEST(XkbKeyNames, UnknownLayoutMakesNoKeymap) {
    EXPECT_EQ(XkbKeyNames::fromNames(QStringLiteral("no-such-layout")), nullptr);
}

#include "platform/KeyPositions.h"
#include "platform/sim/SimKeyNames.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace vx;

TEST(KeyPositions, OneToOneAndRoundTrips) {
    QSet<int> codes, evdevs;
    for (const KeyPosition& p : KeyPositions::all()) {
        EXPECT_FALSE(codes.contains(p.keyCode)) << "key code " << p.keyCode;
        EXPECT_FALSE(evdevs.contains(p.evdev)) << "evdev " << p.evdev;
        codes.insert(p.keyCode);
        evdevs.insert(p.evdev);
        EXPECT_EQ(KeyPositions::keyCodeForXKeycode(p.evdev + 8), p.keyCode);
        EXPECT_LE(p.evdev + 8, 255) << "X keycodes are one byte";
    }
    EXPECT_EQ(KeyPositions::xKeycode(52), std::nullopt);
    EXPECT_EQ(KeyPositions::keyCodeForXKeycode(8 + 70), std::nullopt); // Scroll Lock has no code
}

TEST(KeyPositions, KnownKeys) {
    // Key code, evdev code, the US layout's name.
    struct Case {
        int keyCode, evdev;
        const char* us;
    } cases[] = {
        {0, 30, "a"},  {1, 31, "s"},  {6, 44, "z"},  {12, 16, "q"}, {13, 17, "w"},  {16, 21, "y"},
        {18, 2, "1"},  {22, 7, "6"},  {23, 6, "5"},  {25, 10, "9"}, {29, 11, "0"},  {43, 51, ","},
        {47, 52, "."}, {50, 41, "`"}, {40, 37, "k"}, {35, 25, "p"}, {48, 15, ""},   {36, 28, ""},
        {53, 1, ""},   {122, 59, ""}, {111, 88, ""}, {103, 87, ""}, {126, 103, ""}, {55, 125, ""},
        {59, 29, ""},  {58, 56, ""},  {56, 42, ""},  {82, 82, "0"}, {76, 96, ""},
    };
    SimKeyNames us;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyCode);
        const KeyPosition* p = KeyPositions::byKeyCode(c.keyCode);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->evdev, c.evdev);
        EXPECT_EQ(KeyPositions::xKeycode(c.keyCode), c.evdev + 8);
        EXPECT_EQ(us.layoutName(c.keyCode).value_or(QString()), QString::fromUtf8(c.us));
    }
}

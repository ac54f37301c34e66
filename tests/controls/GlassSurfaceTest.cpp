#include "controls/GlassSurface.h"
#include "controls/Palette.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vx;

namespace {

QImage drawn(GlassSurface& card) {
    card.resize(200, 100);
    return card.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(GlassSurface, FlatIsASolidDarkCardWithRoundCornersInAnyAppearance) {
    // A light window around it changes nothing.
    QWidget window;
    Palette::setAppearanceOverride(&window, Appearance::light);
    GlassSurface card(18, true, true);
    card.setParent(&window);
    const QImage image = drawn(card);
    EXPECT_EQ(image.pixelColor(100, 50), QColor(41, 41, 41));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // The border: white at 12 % over the card.
    EXPECT_GT(image.pixelColor(100, 0).red(), 41);
    EXPECT_EQ(Palette::appearanceOf(&card), Appearance::dark);
}

TEST(GlassSurface, TheHeadsUpCardFollowsTheAppearance) {
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        GlassSurface card(18, false, false);
        Palette::setAppearanceOverride(&card, appearance);
        const QColor middle = drawn(card).pixelColor(100, 50);
        const QColor background = Palette::windowBackground().resolve(appearance);
        EXPECT_NEAR(middle.alphaF(), 0.9, 0.01) << appearanceName(appearance);
        EXPECT_NEAR(middle.redF(), background.redF(), 0.01) << appearanceName(appearance);
    }
}

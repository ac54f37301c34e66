#include "controls/PanelTestSupport.h"
#include "controls/Percent.h"
#include "controls/WindowSurface.h"
#include "platform/sim/SimColorScheme.h"

namespace vx {

namespace {
QColor rgb(double r, double g, double b) {
    return sRGBColor(r, g, b);
}
QColor grey(double level, double alpha) {
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}
bool same(const QColor& a, const QColor& b) {
    return a.rgba64() == b.rgba64();
}
} // namespace

TEST(Palette, VariantsForEveryAppearance) {
    struct Row {
        const char* name;
        const AdaptiveColor& colour;
        QColor dark, light, hcDark, hcLight;
    };
    const std::vector<Row> rows{
        {"windowBackground", Palette::windowBackground(), rgb(0.039, 0.039, 0.039), rgb(0.955, 0.95, 0.94),
         rgb(0.039, 0.039, 0.039), rgb(0.955, 0.95, 0.94)},
        {"primaryInk", Palette::primaryInk(), grey(1, 1), rgb(0.039, 0.039, 0.039), grey(1, 1),
         rgb(0.039, 0.039, 0.039)},
        {"cardFill", Palette::cardFill(), grey(1, 0.06), grey(1, 0.80), grey(1, 0.06), grey(1, 0.80)},
        {"hoverFill", Palette::hoverFill(), grey(1, 0.10), grey(1, 1), grey(1, 0.10), grey(1, 1)},
        {"selectedFill", Palette::selectedFill(), grey(1, 0.16), grey(1, 1), grey(1, 0.16), grey(1, 1)},
        {"wellFill", Palette::wellFill(), grey(0, 0.28), grey(0, 0.055), grey(0, 0.28), grey(0, 0.055)},
        {"hairline", Palette::hairline(), grey(1, 0.10), grey(0, 0.11), grey(1, 0.45), grey(0, 0.50)},
        {"accentInk", Palette::accentInk(), rgb(0.91, 0.675, 0.227), rgb(0.541, 0.373, 0.09),
         rgb(0.91, 0.675, 0.227), rgb(0.541, 0.373, 0.09)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(same(r.colour.resolve(Appearance::dark), r.dark));
        EXPECT_TRUE(same(r.colour.resolve(Appearance::light), r.light));
        EXPECT_TRUE(same(r.colour.resolve(Appearance::highContrastDark), r.hcDark));
        EXPECT_TRUE(same(r.colour.resolve(Appearance::highContrastLight), r.hcLight));
        // An appearance that matches nothing known draws the light variant.
        EXPECT_TRUE(same(r.colour.resolve(std::nullopt), r.light));
    }
    EXPECT_TRUE(same(Palette::brandAmber(), rgb(0.91, 0.675, 0.227)));
    EXPECT_TRUE(same(Palette::brandOrange(), rgb(0.937, 0.592, 0.102)));
    EXPECT_TRUE(same(Palette::onBrand(), rgb(0.039, 0.039, 0.039)));
    EXPECT_TRUE(same(Palette::successGreen(), rgb(0.204, 0.741, 0.431)));
}

TEST(Palette, GradientRunsFromTopLeadingToBottomTrailing) {
    const QRectF r(10, 20, 100, 40);
    const QLinearGradient ltr = Palette::brandGradient(r);
    EXPECT_EQ(ltr.start(), r.topLeft());
    EXPECT_EQ(ltr.finalStop(), r.bottomRight());
    ASSERT_EQ(ltr.stops().size(), 2);
    EXPECT_EQ(ltr.stops().front(), qMakePair(0.0, Palette::brandAmber()));
    EXPECT_EQ(ltr.stops().back(), qMakePair(1.0, Palette::brandOrange()));
    const QLinearGradient rtl = Palette::brandGradient(r, Qt::RightToLeft);
    EXPECT_EQ(rtl.start(), r.topRight());
    EXPECT_EQ(rtl.finalStop(), r.bottomLeft());
}

TEST(Percent, TextAndSpokenValue) {
    const std::vector<std::pair<double, const char*>> texts{{0.25, "25 %"},
                                                            {0.125, "13 %"},
                                                            {0.0, "0 %"},
                                                            {1.0, "100 %"},
                                                            {0.005, "1 %"},
                                                            {std::nan(""), "0 %"},
                                                            {1e30, "1000000000000000 %"}};
    for (const auto& [f, text] : texts)
        EXPECT_EQ(percentText(f), QString::fromUtf8(text)) << f;

    struct Spoken {
        double value, lower, upper;
        const char* text;
    };
    const std::vector<Spoken> spoken{{0.333, 0, 1, "33 percent"}, {1.7, 0, 1, "100 percent"},
                                     {-0.2, 0, 1, "0 percent"},   {0.005, 0, 1, "1 percent"},
                                     {3, 1, 5, "50 percent"},     {2, 2, 2, "0 percent"}};
    for (const auto& s : spoken)
        EXPECT_EQ(spokenPercent(s.value, s.lower, s.upper), QString::fromUtf8(s.text)) << s.value;
}

class PaletteAppearance : public PanelTest {};

TEST_F(PaletteAppearance, WindowsFollowTheDesktopSchemeAndOverrides) {
    auto scheme = std::make_shared<SimColorScheme>();
    theme = std::make_shared<Theme>(clock, reduceMotion, scheme);
    WindowSurface surface;
    const QImage light = shown(surface, QSize(40, 30));
    EXPECT_TRUE(near(pixel(light, 20, 15), rgb(0.955, 0.95, 0.94)));

    // Switching the desktop to dark recolours the open window at once.
    scheme->setAppearance(Appearance::dark);
    EXPECT_EQ(theme->appearance(), Appearance::dark);
    EXPECT_EQ(Palette::appearanceOf(&surface), Appearance::dark);
    EXPECT_TRUE(near(pixel(regrab(surface), 20, 15), rgb(0.039, 0.039, 0.039)));

    // A window rendered in a chosen appearance keeps it whatever the desktop says.
    Palette::setAppearanceOverride(&surface, Appearance::light);
    auto* child = new WindowSurface(&surface);
    child->setGeometry(0, 0, 10, 10);
    EXPECT_EQ(Palette::appearanceOf(child), Appearance::light);
    EXPECT_TRUE(near(pixel(regrab(surface), 20, 15), rgb(0.955, 0.95, 0.94)));
    Palette::setAppearanceOverride(&surface, std::nullopt);
    EXPECT_EQ(Palette::appearanceOf(child), Appearance::dark);

    // A window without a theme draws in the light appearance.
    WindowSurface alone;
    EXPECT_EQ(Palette::appearanceOf(&alone), Appearance::light);
    theme.reset();
    EXPECT_EQ(Palette::appearanceOf(&surface), Appearance::light) << "its theme is gone";
}

} // namespace vx

#include "controls/Palette.h"
#include "controls/PanelTestSupport.h"
#include "ui/panel/CornerPicker.h"

#include <QTest>

using namespace vx;

namespace {

using Corner = StageSettings::Corner;

class CornerPickerTest : public PanelTest {
protected:
    Binding<Corner> corner = stateBinding(Corner::custom);
    CornerPicker picker{corner};
    CornerDot* dot(Corner c) {
        for (CornerDot* d : picker.dots())
            if (d->corner() == c) return d;
        return nullptr;
    }
    // An unlit dot: the ink at 22 % over the well over the window.
    QColor unlitColour() {
        return over(Palette::primaryInk().in(&picker, 0.22), over(Palette::wellFill().in(&picker)));
    }
    QStringList lit() {
        QStringList names;
        for (CornerDot* d : picker.dots())
            if (ax(d)->state().selected) names << axName(d);
        return names;
    }
};

TEST_F(CornerPickerTest, DotsSitInTheCornersAndTheMiddle) {
    const QImage img = shown(picker);
    ASSERT_EQ(picker.size(), QSize(84, 56));
    // Centre of each circle, name and tooltip.
    const struct {
        Corner c;
        QPoint centre;
        const char* name;
    } cases[] = {
        {Corner::topLeft, {13, 13}, "top left"},       {Corner::topRight, {71, 13}, "top right"},
        {Corner::bottomLeft, {13, 43}, "bottom left"}, {Corner::bottomRight, {71, 43}, "bottom right"},
        {Corner::center, {42, 28}, "middle"},
    };
    for (const auto& c : cases) {
        CornerDot* d = dot(c.c);
        ASSERT_TRUE(d) << c.name;
        EXPECT_EQ(d->geometry().center() + QPoint(1, 1), c.centre) << c.name;
        EXPECT_EQ(axName(d), QStringLiteral("Camera position: ") + c.name);
        EXPECT_EQ(d->toolTip(), QStringLiteral("Camera in the ") + c.name);
        // Unlit: the ink at 22 % over the well.
        EXPECT_TRUE(near(pixel(img, c.centre.x(), c.centre.y()), unlitColour(), 12)) << c.name;
    }
    // The custom corner lights nothing.
    EXPECT_TRUE(lit().isEmpty());
}

TEST_F(CornerPickerTest, AClickNearADotPicksIt) {
    shown(picker);
    // Just outside the circle, inside the 4-point margin.
    QTest::mouseClick(dot(Corner::topRight), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(corner.get(), Corner::topRight);
    EXPECT_EQ(lit(), QStringList{"Camera position: top right"});
    // The lit dot again changes nothing; a change elsewhere moves the light.
    dot(Corner::topRight)->click();
    EXPECT_EQ(corner.get(), Corner::topRight);
    corner.set(Corner::center);
    EXPECT_EQ(lit(), QStringList{"Camera position: middle"});
    const QImage img = regrab(picker);
    EXPECT_FALSE(near(pixel(img, 42, 28), unlitColour(), 12));
    img.save(QDir(outputFolder()).filePath("corner-picker.png"));
}

} // namespace

#include "controls/PanelTestSupport.h"
#include "ui/settings/PositionPicker.h"

#include <QTest>

namespace vx::test {

using PresenterSpot = StageSettings::PresenterSpot;
using NameTagSpot = StageSettings::NameTagSpot;

class PositionPickerTest : public PanelTest {};

// Each dot's centre, spoken name and tooltip, in the enumeration's order.
struct DotCase {
    double x, y;
    const char* spoken;
    const char* tip;
};

void expectDots(const SpotPicker& picker, const std::vector<DotCase>& cases) {
    ASSERT_EQ(picker.dots().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SpotDot* dot = picker.dots()[i];
        EXPECT_NEAR(dot->centre().x(), cases[i].x, 0.01) << i;
        EXPECT_NEAR(dot->centre().y(), cases[i].y, 0.01) << i;
        EXPECT_EQ(dot->accessibleName(), cases[i].spoken) << i;
        EXPECT_EQ(dot->toolTip(), cases[i].tip) << i;
    }
}

TEST_F(PositionPickerTest, DotsSitWhereTheStagePlacesThemAndSayWhere) {
    auto presenter = stateBinding(PresenterSpot::bottom);
    PresenterSpotPicker p(presenter);
    shown(p);
    EXPECT_EQ(p.size(), QSize(84, 56));
    expectDots(p, {{13, 13, "Presenter card position: top left", "Presenter card in the top left"},
                   {71, 13, "Presenter card position: top right", "Presenter card in the top right"},
                   {13, 43, "Presenter card position: bottom left", "Presenter card in the bottom left"},
                   {42, 43, "Presenter card position: bottom centre", "Presenter card in the bottom centre"},
                   {71, 43, "Presenter card position: bottom right", "Presenter card in the bottom right"}});

    auto tag = stateBinding(NameTagSpot::centre);
    NameTagSpotPicker n(tag);
    shown(n);
    expectDots(
        n, {{13, 13, "Name tag position: top left", "Name tag: top left"},
            {42, 13, "Name tag position: top centre", "Name tag: top centre"},
            {71, 13, "Name tag position: top right", "Name tag: top right"},
            {42, 24, "Name tag position: centre", "Name tag: centre"},
            {42, 41.333, "Name tag position: centre, two thirds down", "Name tag: centre, two thirds down"},
            {13, 43, "Name tag position: bottom left", "Name tag: bottom left"},
            {71, 43, "Name tag position: bottom right", "Name tag: bottom right"}});
    // Only the chosen place is lit and selected.
    for (std::size_t i = 0; i < n.dots().size(); ++i) {
        EXPECT_EQ(n.dots()[i]->lit(), i == 3) << i;
        EXPECT_EQ(ax(n.dots()[i])->state().selected, i == 3) << i;
    }
}

TEST_F(PositionPickerTest, ANearMissStillChoosesAndTheLitDotChoosesAgain) {
    auto tag = stateBinding(NameTagSpot::top);
    int writes = 0;
    Binding<NameTagSpot> counted{tag.get, [&](const NameTagSpot& s) { ++writes, tag.set(s); }, tag.watch};
    NameTagSpotPicker n(counted);
    auto presenter = stateBinding(PresenterSpot::topLeft);
    PresenterSpotPicker p(presenter);
    shown(n);
    shown(p);

    // Just inside the slop: 2 points outside a name-tag dot's circle, 3 outside a presenter dot's.
    const struct {
        SpotPicker* picker;
        std::size_t dot;
        double reach;
    } misses[] = {{&n, 6, 11 / 2.0 + 3 - 1}, {&p, 4, 14 / 2.0 + 4 - 1}};
    for (const auto& m : misses) {
        SpotDot* dot = m.picker->dots()[m.dot];
        const QPointF at = dot->centre() + QPointF(m.reach, 0);
        QTest::mouseClick(m.picker->childAt(at.toPoint()), Qt::LeftButton, {},
                          dot->mapFromParent(at.toPoint()));
    }
    EXPECT_EQ(tag.get(), NameTagSpot::bottomRight);
    EXPECT_EQ(presenter.get(), PresenterSpot::bottomRight);
    EXPECT_TRUE(n.dots()[6]->lit());

    writes = 0;
    QTest::mouseClick(n.dots()[6], Qt::LeftButton);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(tag.get(), NameTagSpot::bottomRight);
}

// A click where the pointer is, delivered to the widget under it as the window system would.
void clickPicker(SpotPicker& picker, QPoint at) {
    QWidget* target = picker.childAt(at);
    ASSERT_TRUE(target) << at.x() << "," << at.y();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&picker, at));
}

TEST_F(PositionPickerTest, WhereTwoHitSquaresOverlapTheNearerDotWins) {
    auto tag = stateBinding(NameTagSpot::bottomRight);
    NameTagSpotPicker n(tag);
    shown(n);
    // The top centre dot sits at (42, 13) and the centre one at (42, 24): their squares share
    // y 15.5 to 21.5, and the middle between them is y 18.5.
    const struct {
        QPoint at;
        NameTagSpot chosen;
    } clicks[] = {
        {{42, 16}, NameTagSpot::top},    {{42, 17}, NameTagSpot::top},    {{38, 17}, NameTagSpot::top},
        {{42, 19}, NameTagSpot::centre}, {{45, 20}, NameTagSpot::centre}, {{42, 21}, NameTagSpot::centre},
        {{42, 12}, NameTagSpot::top},    {{42, 27}, NameTagSpot::centre}, {{42, 38}, NameTagSpot::lower},
    };
    for (const auto& c : clicks) {
        tag.set(NameTagSpot::bottomRight);
        clickPicker(n, c.at);
        EXPECT_EQ(tag.get(), c.chosen) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(PositionPickerTest, GrabsShowTheLitDotOnThePlate) {
    auto tag = stateBinding(NameTagSpot::lower);
    NameTagSpotPicker n(tag);
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        theme->setAppearance(appearance);
        const QImage img = shown(n);
        img.save(QDir(outputFolder())
                     .filePath(QStringLiteral("nametag-picker-%1.png")
                                   .arg(appearance == Appearance::dark ? "dark" : "light")));
        const QColor plate = over(Palette::wellFill().resolve(appearance));
        EXPECT_TRUE(near(pixel(img, 30, 30), plate));
        // The lit dot shows the brand colours; an unlit one the faint ink over the plate.
        const QColor lit = pixel(img, 42, 41);
        EXPECT_GT(lit.red(), 200);
        EXPECT_LT(lit.blue(), 120);
        EXPECT_TRUE(near(pixel(img, 13, 13), over(inkOver(0.22), plate), 6));
    }
}

} // namespace vx::test

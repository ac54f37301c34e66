#include "controls/PanelTestSupport.h"
#include "controls/BrandSlider.h"
#include "controls/ChoiceBar.h"
#include "controls/Fold.h"
#include "controls/InkText.h"
#include "controls/LabeledSlider.h"
#include "controls/OptionCard.h"
#include "controls/Percent.h"
#include "controls/SwitchRow.h"
#include "controls/SettingBinding.h"
#include "controls/TransitionPicker.h"
#include "platform/sim/SimPlatform.h"

#include <QTest>

namespace vx {

class Sliders : public PanelTest {};

TEST_F(Sliders, KeyboardAndAccessibilityStepsStayInTheRange) {
    struct Row {
        double from;
        Qt::Key key;
        double to;
    };
    const std::vector<Row> rows{
        {0.98, Qt::Key_Up, 1.0},    {0.98, Qt::Key_Right, 1.0}, {1.0, Qt::Key_Up, 1.0},
        {0.02, Qt::Key_Down, 0.0},  {0.02, Qt::Key_Left, 0.0},  {0.0, Qt::Key_Left, 0.0},
        {0.5, Qt::Key_Right, 0.55}, {1.7, Qt::Key_Down, 1.0},   {-0.2, Qt::Key_Up, 0.0}};
    for (const auto& r : rows) {
        auto value = stateBinding(r.from);
        BrandSlider slider(value, 0.0, 1.0, "Dimming");
        shown(slider, QSize(200, 18));
        slider.setFocus();
        QTest::keyClick(&slider, r.key);
        EXPECT_NEAR(value.get(), r.to, 1e-12) << r.from << " key " << r.key;
    }
    auto value = stateBinding(0.5);
    BrandSlider slider(value, 0.0, 1.0, "Dimming");
    auto* actions = ax(&slider)->actionInterface();
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_NEAR(value.get(), 0.55, 1e-12);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(value.get(), 0.45, 1e-12);
}

TEST_F(Sliders, PressAndDragSetTheValueUnderTheKnobCentre) {
    auto value = stateBinding(0.5);
    BrandSlider slider(value, 1.0, 3.0, "Zoom level");
    shown(slider, QSize(214, 18)); // travel of 200 for the knob's left edge
    const std::vector<std::pair<int, double>> clicks{{0, 1.0},  {7, 1.0},   {107, 2.0},
                                                     {57, 1.5}, {207, 3.0}, {213, 3.0}};
    for (const auto& [x, expected] : clicks) {
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(x, 9));
        EXPECT_NEAR(value.get(), expected, 1e-9) << "x " << x;
    }
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(7, 9));
    QMouseEvent move(QEvent::MouseMove, QPointF(47, 9), QPointF(47, 9), QPointF(47, 9), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    EXPECT_NEAR(value.get(), 1.4, 1e-9) << "every drag movement writes, unsnapped";
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(47, 9));
}

TEST_F(Sliders, LooksAndSpeaksItsPosition) {
    auto value = stateBinding(0.333);
    BrandSlider slider(value, 0.0, 1.0, "Dimming");
    QImage img = shown(slider, QSize(214, 18));
    EXPECT_EQ(axName(&slider), "Dimming");
    EXPECT_EQ(ax(&slider)->role(), QAccessible::Slider);
    EXPECT_EQ(axValue(&slider), "33 percent");
    // The desktop's bridge reads and sets the same whole percentage as a number.
    QAccessibleValueInterface* number = ax(&slider)->valueInterface();
    ASSERT_TRUE(number);
    EXPECT_EQ(number->currentValue().toDouble(), 33.0);
    EXPECT_EQ(number->maximumValue().toDouble(), 100.0);
    // Gradient left of the knob, the ink track right of it, a white knob centred on the value.
    const double knobCentre = 200 * 0.333 + 7;
    EXPECT_TRUE(near(pixel(img, 3, 9), Palette::brandAmber(), 14));
    EXPECT_TRUE(near(pixel(img, 205, 9), over(inkOver(0.14)), 1));
    EXPECT_TRUE(near(pixel(img, knobCentre, 9), Qt::white, 0));
    EXPECT_TRUE(near(pixel(img, 100, 2), windowColour(), 0)) << "the track is 4 high";

    // Out of range (set elsewhere): the knob at the nearer end, spoken as 0 or 100.
    value.set(1.7);
    img = regrab(slider);
    EXPECT_EQ(axValue(&slider), "100 percent");
    EXPECT_TRUE(near(pixel(img, 207, 9), Qt::white, 0));
    value.set(-0.2);
    EXPECT_EQ(axValue(&slider), "0 percent");
    EXPECT_EQ(slider.knobX(), 0.0);
    number->setCurrentValue(50.0);
    EXPECT_NEAR(value.get(), 0.5, 1e-12);
    number->setCurrentValue(140.0);
    EXPECT_EQ(value.get(), 1.0) << "kept inside the range";
}

TEST_F(Sliders, LabeledAndValueSlidersSpeakThroughTheSlider) {
    auto zoom = stateBinding(1.0);
    LabeledSlider labeled("Zoom", "Photo zoom", zoom, 1.0, 3.0, 34);
    shown(labeled, QSize(240, 18));
    EXPECT_EQ(axName(labeled.slider()), "Photo zoom");
    EXPECT_EQ(labeled.slider()->x(), 34 + 10);
    auto label = labeled.findChildren<InkText*>();
    ASSERT_EQ(label.size(), 1);
    EXPECT_TRUE(ax(label[0])->state().invisible) << "the short label is not spoken";
    LabeledSlider plain("Size", "", zoom, 1.0, 3.0, 34);
    EXPECT_EQ(axName(plain.slider()), "Size");

    auto volume = stateBinding(0.25);
    ValueSlider valued("Volume", volume, 0.0, 1.0, percentText);
    shown(valued, QSize(240, 40));
    EXPECT_EQ(valued.valueText(), "25 %");
    EXPECT_EQ(axName(valued.slider()), "Volume");
    EXPECT_EQ(axValue(valued.slider()), "25 %");
    valued.slider()->setFocus();
    QTest::keyClick(valued.slider(), Qt::Key_Right);
    EXPECT_EQ(valued.valueText(), "30 %");
    volume.set(0.125);
    EXPECT_EQ(valued.valueText(), "13 %") << "a change made elsewhere shows";

    // The value keeps its width while its digits change (monospaced digits).
    auto* text = valued.findChildren<InkText*>().last();
    ASSERT_EQ(text->text(), "13 %");
    const int width = text->sizeHint().width();
    for (double v : {0.11, 0.88, 0.40}) {
        volume.set(v);
        EXPECT_EQ(text->sizeHint().width(), width) << text->text().toStdString();
    }
}

class Choices : public PanelTest {};

TEST_F(Choices, ChoiceBarChoosesByClickAndArrowKeys) {
    using Tool = StageSettingsTypes::DrawTool;
    auto tool = stateBinding(Tool::arrow);
    ChoiceBar* bar = makeChoiceBar<Tool>(
        tool, {{Tool::pen, "Pen"}, {Tool::arrow, "Arrow"}, {Tool::box, "Box"}}, "Drawing tool");
    std::unique_ptr<ChoiceBar> owner(bar);
    QImage img = shown(*bar, QSize(240, bar->sizeHint().height()));
    const auto& cells = bar->cells();
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[0]->width(), cells[2]->width()) << "equal shares";
    EXPECT_EQ(axName(bar), "Drawing tool");
    EXPECT_EQ(ax(bar)->childCount(), 3);
    EXPECT_EQ(axName(cells[1]), "Arrow");
    EXPECT_TRUE(ax(cells[1])->state().selected);
    EXPECT_FALSE(ax(cells[0])->state().selected);
    // The chosen segment is raised in opaque white, the others show the well.
    const QColor well = over(QColor::fromRgbF(0, 0, 0, 0.055f));
    EXPECT_TRUE(near(pixel(img, cells[1]->x() + 4, cells[1]->y() + 3), Qt::white, 0));
    EXPECT_TRUE(near(pixel(img, cells[0]->x() + 4, cells[0]->y() + 3), well, 1));

    QTest::mouseClick(cells[2], Qt::LeftButton);
    EXPECT_EQ(tool.get(), Tool::box);
    cells[2]->setFocus();
    QTest::keyClick(cells[2], Qt::Key_Left);
    EXPECT_EQ(tool.get(), Tool::arrow);
    EXPECT_EQ(bar->focusWidget(), cells[1]) << "the focus follows the choice";
    QTest::keyClick(cells[1], Qt::Key_Left);
    QTest::keyClick(bar->focusWidget(), Qt::Key_Left);
    EXPECT_EQ(tool.get(), Tool::pen) << "stops at the first segment";
}

TEST_F(Choices, ASelectionOutsideTheOptionsShowsNoChosenSegment) {
    auto shape = stateBinding(QString("hexagon"));
    std::unique_ptr<ChoiceBar> bar(
        makeChoiceBar<QString>(shape, {{"wide", "16:9"}, {"classic", "4:3"}}, "Stage shape"));
    shown(*bar);
    for (auto* cell : bar->cells())
        EXPECT_FALSE(cell->chosen());
    QTest::mouseClick(bar->cells()[1], Qt::LeftButton);
    EXPECT_EQ(shape.get(), "classic");
    EXPECT_TRUE(bar->cells()[1]->chosen());
}

TEST_F(Choices, TransitionPickerShowsAllEightInTwoRowsAndWritesTheSetting) {
    SimPlatform sim;
    StageSettings settings(sim.defaults->standard(), sim.paths);
    TransitionPicker picker(settingBinding(&settings, StageSettings::Setting::transition,
                                           &StageSettings::transition, &StageSettings::setTransition));
    const QImage img = shown(picker, QSize(360, picker.sizeHint().height()));
    const auto& cells = picker.cells();
    ASSERT_EQ(cells.size(), 8);
    const QStringList titles{"Cut", "Fade", "Slide", "Zoom", "Flip", "Cube", "Iris", "Blur"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(axName(cells[i]), titles[i]);
        EXPECT_EQ(cells[i]->y() > 0, i >= 4) << "row of " << titles[i].toStdString();
        EXPECT_NEAR(cells[i]->width(), cells[0]->width(), 1);
    }
    // Fade is the default: filled with the gradient, amber at its top leading corner.
    EXPECT_TRUE(ax(cells[1])->state().selected);
    EXPECT_TRUE(near(pixel(img, cells[1]->x() + 3, cells[1]->y() + 3), Palette::brandAmber(), 10));
    EXPECT_TRUE(
        near(pixel(img, cells[0]->x() + 3, cells[0]->y() + 3), over(QColor::fromRgbF(0, 0, 0, 0.055f)), 2));

    QTest::mouseClick(cells[6], Qt::LeftButton);
    EXPECT_EQ(settings.transition(), StageSettingsTypes::Transition::iris);
    EXPECT_EQ(sim.defaults->standard()->stringValue("transition"), "iris");
    cells[6]->setFocus();
    QTest::keyClick(cells[6], Qt::Key_Up);
    EXPECT_EQ(settings.transition(), StageSettingsTypes::Transition::slide);
    settings.setTransition(StageSettingsTypes::Transition::blur);
    EXPECT_TRUE(cells[7]->chosen());
}

class Cards : public PanelTest {};

TEST_F(Cards, CollapsibleCardFoldsUnderItsHeaderAndRemembersIt) {
    auto* content = new QWidget;
    content->setFixedSize(200, 80);
    OptionCard card("Camera", "camera", defaults, content);
    shown(card, QSize(260, card.sizeHint().height()));
    const int openHeight = card.sizeHint().height();
    FoldHeader* header = card.header();
    ASSERT_TRUE(header);
    EXPECT_EQ(axName(header), "Camera options");
    EXPECT_EQ(axValue(header), "Expanded");
    QTest::mouseClick(header, Qt::LeftButton);
    clock->advance(Motion::kFold + Motion::kFrame);
    EXPECT_EQ(defaults->boolValue("optionClosed.camera"), true);
    EXPECT_EQ(axValue(header), "Collapsed");
    EXPECT_FALSE(content->isVisible());
    EXPECT_LT(card.sizeHint().height(), openHeight - 80) << "only the header shows";

    // A card made again with the same id starts folded.
    OptionCard again("Camera", "camera", defaults, new QWidget);
    EXPECT_TRUE(again.closed());
}

TEST_F(Cards, FixedCardAlwaysShowsItsContentWhateverIsStored) {
    defaults->set("optionClosed.", true);
    auto* content = new QWidget;
    content->setFixedSize(200, 40);
    OptionCard card("Recording", content);
    const QImage img = shown(card, QSize(260, card.sizeHint().height()));
    EXPECT_FALSE(card.collapsible());
    EXPECT_FALSE(card.header());
    EXPECT_TRUE(content->isVisible());
    // Card fill (white at 80 %) inside a hairline border, 12 from the edge to the content.
    EXPECT_TRUE(near(pixel(img, 6, card.height() / 2), over(QColor::fromRgbF(1, 1, 1, 0.8f)), 1));
    EXPECT_EQ(content->x(), 12);
    auto headings = card.findChildren<InkText*>();
    ASSERT_EQ(headings.size(), 1);
    EXPECT_EQ(ax(headings[0])->role(), QAccessible::Heading);
}

} // namespace vx

namespace vx {

// Records what the controls tell assistive technology.
class Announcements : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        heard().clear();
        setAnnouncementListener([](QAccessibleEvent& event) { record(&event); });
    }
    void TearDown() override {
        setAnnouncementListener(nullptr);
        PanelTest::TearDown();
    }
    struct Heard {
        QObject* object;
        QAccessible::Event type;
        QString value;
        QAccessible::State changed;
    };
    static std::vector<Heard>& heard() {
        static std::vector<Heard> list;
        return list;
    }
    static bool told(QObject* object, QAccessible::Event type) {
        return std::any_of(heard().begin(), heard().end(),
                           [&](const Heard& h) { return h.object == object && h.type == type; });
    }

private:
    static void record(QAccessibleEvent* event) {
        Heard h{event->object(), event->type(), {}, {}};
        if (event->type() == QAccessible::ValueChanged)
            h.value = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
        if (event->type() == QAccessible::StateChanged)
            h.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
        heard().push_back(h);
    }
};

TEST_F(Announcements, ValueAndStateChangesAreAnnounced) {
    // A slider stepped from the keyboard says its new value; a step at the end says nothing.
    auto level = stateBinding(0.5);
    BrandSlider slider(level, 0.0, 1.0, "Dimming");
    shown(slider, QSize(200, 18));
    slider.setFocus();
    QTest::keyClick(&slider, Qt::Key_Right);
    ASSERT_TRUE(told(&slider, QAccessible::ValueChanged));
    EXPECT_EQ(heard().back().value, "55 percent");
    level.set(1.0);
    heard().clear();
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_FALSE(told(&slider, QAccessible::ValueChanged));

    // A switch says it was checked.
    auto isOn = stateBinding(false);
    SwitchRow row("Mirror my camera", isOn);
    shown(row, QSize(240, 20));
    row.click();
    ASSERT_TRUE(told(&row, QAccessible::StateChanged));
    EXPECT_TRUE(std::any_of(heard().begin(), heard().end(), [&](const Heard& h) {
        return h.object == &row && h.type == QAccessible::StateChanged && h.changed.checked;
    }));

    // A card header says it folded; choosing a segment tells the old and the new one.
    auto* content = new QWidget;
    OptionCard card("Camera", "camera", defaults, content);
    shown(card, QSize(260, card.sizeHint().height()));
    heard().clear();
    card.header()->click();
    EXPECT_TRUE(told(card.header(), QAccessible::StateChanged));
    EXPECT_FALSE(ax(card.header())->valueInterface()) << "its value is text; the bridge hears the state";

    using Tool = StageSettingsTypes::DrawTool;
    auto tool = stateBinding(Tool::pen);
    std::unique_ptr<ChoiceBar> bar(makeChoiceBar<Tool>(
        tool, {{Tool::pen, "Pen"}, {Tool::arrow, "Arrow"}, {Tool::box, "Box"}}, "Drawing tool"));
    shown(*bar, QSize(240, bar->sizeHint().height()));
    heard().clear();
    tool.set(Tool::box);
    EXPECT_TRUE(told(bar->cells()[0], QAccessible::StateChanged));
    EXPECT_TRUE(told(bar->cells()[2], QAccessible::StateChanged));
    EXPECT_FALSE(told(bar->cells()[1], QAccessible::StateChanged));
}

} // namespace vx

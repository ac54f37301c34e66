#include "controls/PanelTestSupport.h"
#include "controls/BrandField.h"
#include "controls/ChoiceBar.h"
#include "controls/CollapsibleSection.h"
#include "controls/Footnote.h"
#include "controls/Keycap.h"
#include "controls/LabeledSlider.h"
#include "controls/OptionCard.h"
#include "controls/Percent.h"
#include "controls/PillButton.h"
#include "controls/SectionTitle.h"
#include "controls/SwitchRow.h"
#include "controls/TransitionPicker.h"
#include "controls/WindowSurface.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QDir>

namespace vx {

// One window of every shared control, as the settings window and the panel assemble them; written
// to test-output/panel/ for a person to look at, and probed where the look is fixed.
class Gallery : public PanelTest {
protected:
    std::unique_ptr<WindowSurface> build() {
        auto window = std::make_unique<WindowSurface>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);

        auto* keys = new QHBoxLayout;
        keys->setSpacing(6);
        keys->addWidget(new SectionTitle("Shortcuts"), 1);
        keys->addWidget(new Keycap("Ctrl+Alt+S"));
        keys->addWidget(new Keycap("Super+1"));
        column->addLayout(keys);

        auto* sectionBody = new QWidget;
        auto* bodyColumn = new QVBoxLayout(sectionBody);
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        auto* pills = new QHBoxLayout;
        pills->setSpacing(8);
        pills->addWidget(new PillButton("Save scene", "plus", "", nullptr));
        pills->addWidget(new PillButton("Erase", "eraser", "Wipe every drawing off the stage", nullptr));
        pills->addStretch(1);
        bodyColumn->addLayout(pills);
        column->addWidget(
            new CollapsibleSection("Scenes", "3", defaults, "sectionClosed.scenes", nullptr, sectionBody));
        auto* folded = new QWidget;
        folded->setFixedHeight(30);
        defaults->set("sectionClosed.sources", true);
        column->addWidget(new CollapsibleSection("Sources", "2 windows", defaults, "sectionClosed.sources",
                                                 nullptr, folded));

        auto* cardBody = new QWidget;
        auto* cardColumn = new QVBoxLayout(cardBody);
        cardColumn->setContentsMargins(0, 0, 0, 0);
        cardColumn->setSpacing(8);
        cardColumn->addWidget(new SwitchRow("Mirror my camera", stateBinding(true)));
        cardColumn->addWidget(new SwitchRow("Soft border", stateBinding(false)));
        cardColumn->addWidget(new LabeledSlider("Size", "Camera size", stateBinding(0.4), 0.0, 1.0));
        using Shape = StageSettingsTypes::CameraShape;
        cardColumn->addWidget(makeChoiceBar<Shape>(stateBinding(Shape::rounded),
                                                   {{Shape::circle, "Circle"},
                                                    {Shape::rounded, "Rounded"},
                                                    {Shape::wide, "Wide"},
                                                    {Shape::tall, "Tall"}},
                                                   "Camera shape"));
        cardColumn->addWidget(
            new Footnote("The camera stays in its corner when you switch windows, and follows "
                         "you into every scene you save."));
        column->addWidget(new OptionCard("Camera", "camera", defaults, cardBody));

        auto* lookBody = new QWidget;
        auto* lookColumn = new QVBoxLayout(lookBody);
        lookColumn->setContentsMargins(0, 0, 0, 0);
        lookColumn->setSpacing(8);
        lookColumn->addWidget(new TransitionPicker(stateBinding(StageSettingsTypes::Transition::fade)));
        lookColumn->addWidget(new ValueSlider("Volume", stateBinding(0.5), 0.0, 1.0, percentText));
        lookColumn->addWidget(new BrandField("Countdown title", stateBinding(QString())));
        column->addWidget(new OptionCard("Look", lookBody));
        column->addStretch(1);
        window->setFixedWidth(400);
        return window;
    }
};

TEST_F(Gallery, LightAndDarkPictures) {
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearanceName(a));
        theme->setAppearance(a);
        auto window = build();
        const QImage img =
            shown(*window, QSize(400, window->heightForWidth(400) > 0 ? window->heightForWidth(400)
                                                                      : window->sizeHint().height()));
        const QString file =
            QDir(outputFolder()).filePath(QStringLiteral("controls-%1.png").arg(appearanceName(a)));
        ASSERT_TRUE(img.save(file));
        EXPECT_TRUE(near(pixel(img, 3, 3), Palette::windowBackground().resolve(a), 0));

        // The chosen transition cell carries the gradient in both appearances.
        auto* picker = window->findChild<TransitionPicker*>();
        const QPoint fade = picker->cells()[1]->mapTo(window.get(), QPoint(3, 3));
        EXPECT_TRUE(near(pixel(img, fade.x(), fade.y()), Palette::brandAmber(), 10));
        // Option cards sit on the window in cardFill.
        auto* card = window->findChild<OptionCard*>();
        const QPoint inCard = card->mapTo(window.get(), QPoint(5, card->height() / 2));
        EXPECT_TRUE(near(pixel(img, inCard.x(), inCard.y()), over(Palette::cardFill().resolve(a)), 1));
    }
}

} // namespace vx

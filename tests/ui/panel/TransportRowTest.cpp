#include "ui/panel/PanelRig.h"
#include "controls/BrandField.h"
#include "controls/ChoiceBar.h"
#include "controls/InkText.h"
#include "controls/PillButton.h"
#include "controls/SwitchRow.h"
#include "scenes/SceneStore.h"
#include "ui/panel/CountdownTime.h"
#include "ui/panel/CountdownButton.h"
#include "ui/panel/SaveSceneButton.h"
#include "ui/panel/TransportRow.h"

#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QTimeEdit>

using namespace vx;
using namespace vx::test;

namespace {

class TransportRowTest : public PanelRigTest {
protected:
    TransportRow& row() { return *panel->content()->transport(); }
    // The texts of a popover's content, top to bottom: headings, buttons, fields and notes.
    static QStringList texts(QWidget* popover) {
        QStringList out;
        for (QWidget* w : popover->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(popover)) continue;
            if (auto* ink = qobject_cast<InkText*>(w))
                out << ink->text();
            else if (auto* pill = qobject_cast<PillButton*>(w))
                out << pill->title();
            else if (auto* field = qobject_cast<BrandField*>(w))
                out << field->placeholderText();
            else if (auto* sw = qobject_cast<SwitchRow*>(w))
                out << axName(sw);
        }
        return out;
    }
    PillButton* pill(QWidget* popover, const QString& title) {
        for (auto* p : popover->findChildren<PillButton*>())
            if (p->title() == title && p->isVisibleTo(popover)) return p;
        return nullptr;
    }
};

TEST_F(TransportRowTest, FourEqualButtonsThatFollowTheModel) {
    const auto doc = rig->window(rig->editor, "Slides");
    rig->reload();
    open();
    TransportRow& r = row();
    const QList<TransportButton*> buttons{r.offStage(), r.countdown(), r.music(), r.saveScene()};
    QStringList titles;
    for (auto* b : buttons) {
        titles << b->title();
        EXPECT_NEAR(b->width(), r.offStage()->width(), 1) << b->title().toStdString();
    }
    EXPECT_EQ(titles, QStringList({"Off stage", "Countdown", "Music", "Save scene"}));
    EXPECT_FALSE(r.countdown()->active());
    EXPECT_EQ(axHelp(r.saveScene()),
              "Keep what's on stage, the camera, effects and text under a name, and switch "
              "back to it with one shortcut");

    // Off stage is lit and announced as selected exactly while nothing is on stage.
    EXPECT_TRUE(r.offStage()->active());
    EXPECT_TRUE(ax(r.offStage())->state().selected);
    await(model().show(rig->source(doc)));
    pump();
    EXPECT_FALSE(r.offStage()->active());
    EXPECT_FALSE(ax(r.offStage())->state().selected);
    r.offStage()->click();
    EXPECT_TRUE(settle([&] { return !model().current(); }));
    EXPECT_TRUE(r.offStage()->active());

    // The Music button's help follows whether music is armed.
    EXPECT_EQ(axHelp(r.music()),
              "Play hold music while the idle screen shows. It fades out when you go on stage");
    model().setMusicArmed(true);
    EXPECT_TRUE(r.music()->active());
    EXPECT_EQ(axHelp(r.music()), "Stop the hold music");
}

TEST_F(TransportRowTest, CountdownSetupPopover) {
    open();
    CountdownButton* button = row().countdown();
    model().settings().setCountdownSceneID("a-deleted-scene");
    button->click();
    pump();
    ASSERT_TRUE(button->open());
    QWidget* pop = button->popover();
    EXPECT_EQ(pop->width(), 300);
    EXPECT_EQ(texts(pop),
              QStringList({"Count down to your start", "Heading, such as “Starting soon”", "At zero",
                           "Play hold music", "Start the countdown",
                           "Takes everything off stage and counts down on the idle screen. Putting "
                           "something on stage yourself ends it."}));

    // The stepper stops at 1 and 120 and says minute or minutes.
    auto* minutes = pop->findChild<MinutesStepper*>();
    ASSERT_TRUE(minutes);
    for (const auto& [typed, shown, stored] : std::vector<std::tuple<int, QString, qint64>>{
             {1, "1 minute", 1}, {2, "2 minutes", 2}, {0, "1 minute", 1}, {500, "120 minutes", 120}}) {
        minutes->setValue(typed);
        EXPECT_EQ(minutes->text(), shown);
        EXPECT_EQ(model().settings().countdownMinutes(), stored);
    }

    // A scene that no longer exists matches no entry of the At zero picker.
    auto* atZero = pop->findChild<QComboBox*>();
    ASSERT_TRUE(atZero);
    EXPECT_EQ(axName(atZero), "At zero");
    EXPECT_EQ(atZero->itemText(0), "Show “Starting now”");
    EXPECT_EQ(atZero->currentIndex(), -1);

    // Until a time swaps the stepper for the time of day, kept while the panel lives.
    button->setByClock(true);
    pump();
    EXPECT_FALSE(pop->findChild<MinutesStepper*>() && pop->findChild<MinutesStepper*>()->isVisibleTo(pop));
    auto* time = pop->findChild<QTimeEdit*>();
    ASSERT_TRUE(time);
    EXPECT_EQ(axName(time), "Starts at");
    EXPECT_EQ(time->time(), model().platform().clock->wallNow().addSecs(900).time());

    // Starting counts down to that time of day and closes the popover.
    const QDateTime now = model().platform().clock->wallNow();
    pill(pop, "Start the countdown")->click();
    pump();
    EXPECT_FALSE(button->open());
    EXPECT_EQ(model().countdownEnd(), countdownEndAt(time->time().hour(), time->time().minute(), now));
}

TEST_F(TransportRowTest, SaveScenePopoverKeepsANameLeftUnsaved) {
    open();
    SaveSceneButton* button = row().saveScene();
    button->click();
    pump();
    ASSERT_TRUE(button->naming());
    EXPECT_TRUE(button->active());
    EXPECT_EQ(texts(button->popover()),
              QStringList({"Save this stage as a scene", "Name, such as “Demo”", "Save",
                           "Switch back to it later with one shortcut, with its own transition."}));
    QTest::keyClicks(button->field(), "Demo & Q&A");
    // Clicking elsewhere closes it and keeps the name.
    button->popover()->hide();
    pump();
    EXPECT_FALSE(button->active());
    button->click();
    pump();
    EXPECT_EQ(button->field()->text(), "Demo & Q&A");
    // Return saves as the pill does: closed, name emptied, the scene stored.
    QTest::keyClick(button->field(), Qt::Key_Return);
    pump();
    EXPECT_FALSE(button->naming());
    EXPECT_TRUE(button->name().isEmpty());
    ASSERT_EQ(model().scenes().scenes().size(), 1);
    EXPECT_EQ(model().scenes().scenes().front().name, "Demo & Q&A");
}

TEST_F(TransportRowTest, SavedScenesReachTheButtonsAsTheStoreChanges) {
    open();
    SaveSceneButton* save = row().saveScene();
    for (int i = 0; i < SceneStore::kMaxScenes; ++i) {
        EXPECT_TRUE(save->isEnabled()) << i;
        model().saveScene(QString());
    }
    EXPECT_FALSE(save->isEnabled());

    // The countdown's At zero picker offers each saved scene, and follows the store while open.
    row().countdown()->click();
    pump();
    ASSERT_TRUE(row().countdown()->open());
    auto* atZero = row().countdown()->popover()->findChild<QComboBox*>();
    ASSERT_TRUE(atZero);
    EXPECT_EQ(atZero->count(), 1 + SceneStore::kMaxScenes);
    EXPECT_EQ(atZero->itemText(1), "Put “" + model().scenes().scenes().front().name + "” on stage");

    QList<StageScene> two = model().scenes().scenes().mid(0, 2);
    two[1].name = "Demo";
    model().scenes().setAll(two);
    pump();
    EXPECT_TRUE(row().countdown()->open());
    EXPECT_EQ(atZero->count(), 3);
    EXPECT_EQ(atZero->itemText(2), "Put “Demo” on stage");
    EXPECT_TRUE(save->isEnabled());

    // The choice is stored in upper case; one stored in lower case still names its scene.
    const QUuid demo = two[1].id;
    EXPECT_EQ(atZero->currentIndex(), 0);
    QTest::keyClick(atZero, Qt::Key_Down);
    QTest::keyClick(atZero, Qt::Key_Down);
    EXPECT_EQ(model().settings().countdownSceneID(), demo.toString(QUuid::WithoutBraces).toUpper());
    model().settings().setCountdownSceneID(two[0].id.toString(QUuid::WithoutBraces).toLower());
    EXPECT_EQ(atZero->currentIndex(), 1);
    model().settings().setCountdownSceneID(QString());
    EXPECT_EQ(atZero->currentIndex(), 0);
    model().scenes().setAll({});
    pump();
    EXPECT_EQ(atZero->count(), 1);
}

// A scene named at length is offered cut as the menus cut it, and the closed box ends the chosen
// one in an ellipsis at any width instead of clipping a letter at its edge.
TEST_F(TransportRowTest, AtZeroCutsALongSceneName) {
    open();
    const QString name = QString("Quarterly review of the west region ").repeated(9).left(300);
    model().saveScene(name);
    row().countdown()->click();
    pump();
    auto* atZero = row().countdown()->popover()->findChild<QComboBox*>();
    ASSERT_TRUE(atZero);
    ASSERT_EQ(atZero->count(), 2);
    EXPECT_EQ(atZero->itemText(1), "Put “" + name.left(52) + "...");
    atZero->setCurrentIndex(1);

    for (int width = 150; width <= 330; width += 9) {
        atZero->resize(width, atZero->height());
        const QImage box = atZero->grab().toImage();
        QStyleOptionComboBox option;
        option.initFrom(atZero);
        const QRect field =
            atZero->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, atZero);
        // At the field's right edge the text may end in the ellipsis's dots, never in a letter: the
        // ink in its last columns spans no more rows than a dot does.
        const QColor back = box.pixelColor(field.right() - 1, field.top() + 1);
        int top = field.bottom(), bottom = field.top();
        for (int x = field.right() - 3; x <= field.right(); ++x)
            for (int y = field.top(); y <= field.bottom(); ++y)
                if (std::abs(box.pixelColor(x, y).lightness() - back.lightness()) > 60) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_LE(bottom - top, 2) << "width " << width;
    }
}

} // namespace

namespace {

TEST_F(TransportRowTest, PopoversInBothAppearances) {
    open();
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        theme->setAppearance(appearance);
        const QString suffix = appearance == Appearance::dark ? "dark" : "light";
        for (TransportButton* button : {static_cast<TransportButton*>(row().countdown()),
                                        static_cast<TransportButton*>(row().saveScene())}) {
            button->click();
            pump();
            auto* pop = button->findChild<TransportPopover*>();
            ASSERT_TRUE(pop && pop->isVisible());
            const QImage img = pop->grab().toImage();
            img.save(QDir(outputFolder()).filePath(button->title() + "-popover-" + suffix + ".png"));
            // Heading 14 in from the corner, on the window's background in this appearance.
            auto* heading = pop->findChild<InkText*>();
            EXPECT_EQ(heading->geometry().topLeft(), QPoint(14, 14));
            const double dpr = img.devicePixelRatio();
            EXPECT_TRUE(near(pixel(img, 7 * dpr, img.height() / 2),
                             Palette::windowBackground().resolve(appearance), 6))
                << suffix.toStdString();
            // The popover opens under its button.
            EXPECT_EQ(pop->geometry().top(), button->mapToGlobal(QPoint(0, button->height())).y());
            pop->hide();
            pump();
        }
    }
}

} // namespace

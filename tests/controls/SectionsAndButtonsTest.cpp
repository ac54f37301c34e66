#include "controls/PanelTestSupport.h"
#include "controls/BrandField.h"
#include "controls/CollapsibleSection.h"
#include "controls/Fold.h"
#include "controls/Footnote.h"
#include "controls/InkText.h"
#include "controls/Keycap.h"
#include "controls/PanelLook.h"
#include "controls/PillButton.h"
#include "controls/SectionTitle.h"
#include "controls/SwitchRow.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace vx {

class Sections : public PanelTest {
protected:
    // A section whose content is a fixed 200 x 60 block.
    std::unique_ptr<CollapsibleSection> section(const QString& summary,
                                                const QString& key = "sectionClosed.scenes") {
        auto* content = new QWidget;
        content->setFixedSize(200, 60);
        return std::make_unique<CollapsibleSection>("Scenes", summary, defaults, key, nullptr, content);
    }
};

TEST_F(Sections, FoldedSectionSpeaksItsSummaryAndUnfoldsOnClick) {
    defaults->set("sectionClosed.scenes", true);
    auto s = section("3");
    shown(*s, QSize(240, 120));
    FoldHeader* header = s->header();
    EXPECT_TRUE(s->closed());
    EXPECT_FALSE(s->content()->isVisible());
    EXPECT_EQ(axName(header), "Scenes");
    EXPECT_EQ(axValue(header), "Collapsed, 3");
    EXPECT_EQ(axHelp(header), "Shows this section");
    EXPECT_TRUE(ax(header)->state().collapsed);
    EXPECT_EQ(ax(header)->childCount(), 0)
        << "the header is one element; its title and summary are not read again";
    auto summaries = header->findChildren<InkText*>();
    ASSERT_EQ(summaries.size(), 2);
    EXPECT_EQ(summaries[0]->shownText(), "SCENES") << "drawn upper-cased";
    EXPECT_TRUE(summaries[1]->isVisible());

    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() / 2, header->height() / 2));
    EXPECT_EQ(defaults->boolValue("sectionClosed.scenes"), false) << "the new state is stored at once";
    clock->advance(Motion::kFold);
    EXPECT_TRUE(s->content()->isVisible());
    EXPECT_FALSE(summaries[1]->isVisible());
    EXPECT_EQ(axValue(header), "Expanded");
    EXPECT_EQ(axHelp(header), "Hides this section");
}

// Counts the times a widget is shown as a window of its own.
struct WindowShows : QObject {
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show && static_cast<QWidget*>(watched)->isWindow()) ++count;
        return false;
    }
};

TEST_F(Sections, EmptySummaryIsSpokenAsCollapsedAndMissingKeyMeansOpen) {
    // An open section's content, made without a parent, shows only inside the section.
    auto* content = new QWidget;
    content->setFixedSize(200, 60);
    WindowShows asWindow;
    content->installEventFilter(&asWindow);
    auto open = std::make_unique<CollapsibleSection>("Sources", "", defaults, "sectionClosed.sources", nullptr,
                                                     content);
    shown(*open);
    EXPECT_EQ(asWindow.count, 0);
    EXPECT_TRUE(content->isVisible());
    EXPECT_FALSE(open->closed());
    EXPECT_EQ(axValue(open->header()), "Expanded");

    // Another view bound to the same key folds too, and Space on the header works like a click.
    auto other = section("", "sectionClosed.sources");
    shown(*other);
    open->header()->setFocus();
    QTest::keyClick(open->header(), Qt::Key_Space);
    EXPECT_TRUE(other->closed());
    EXPECT_EQ(axValue(other->header()), "Collapsed");
    QTest::keyClick(open->header(), Qt::Key_Return);
    EXPECT_FALSE(other->closed());
}

TEST_F(Sections, FoldingFadesOverItsDurationUnlessReduceMotionIsOn) {
    auto s = section("");
    shown(*s, QSize(240, 120));
    auto* fold = s->findChild<Fold*>();
    ASSERT_TRUE(fold);
    s->header()->click();
    clock->advance(Motion::kFold / 2);
    EXPECT_NEAR(fold->openness(), 0.5, 0.1) << "half-way, eased";
    EXPECT_TRUE(s->content()->isVisible()) << "still fading out";
    clock->advance(Motion::kFold / 2 + Motion::kFrame);
    EXPECT_EQ(fold->openness(), 0.0);
    EXPECT_FALSE(s->content()->isVisible());

    reduceMotion->setOn(true);
    s->header()->click();
    EXPECT_EQ(fold->openness(), 1.0) << "unfolded at once";
    EXPECT_TRUE(s->content()->isVisible());
    EXPECT_EQ(clock->pending(), 0u);
}

TEST_F(Sections, SectionTitleDrawsCapitalsButSpeaksTheTextAsGiven) {
    SectionTitle title("Camera shape");
    const QImage img = shown(title, QSize(200, 20));
    EXPECT_EQ(title.shownText(), "CAMERA SHAPE");
    EXPECT_EQ(axName(&title), "Camera shape");
    EXPECT_EQ(ax(&title)->role(), QAccessible::Heading);
    // Text near the leading edge, nothing at the far end; no stroke darker than ink at 50 %.
    int inked = 0;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < img.height(); ++y) {
            inked += img.pixelColor(x, y) != windowColour();
            EXPECT_GE(img.pixelColor(x, y).red(), over(inkOver(0.5)).red() - 2);
        }
    EXPECT_GT(inked, 20);
    EXPECT_TRUE(near(pixel(img, 195, 10), windowColour(), 0));
}

TEST_F(Sections, LongFootnoteWrapsAndPushesWhatFollowsDown) {
    QWidget box;
    auto* column = new QVBoxLayout(&box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* note = new Footnote(QString("Shows the stage on your own screen. ").repeated(6));
    auto* below = new QLabel("below");
    column->addWidget(note);
    column->addWidget(below);
    box.setFixedWidth(180);
    shown(box, QSize(180, box.heightForWidth(180)));
    const int oneLine = QFontMetrics(note->font()).height();
    EXPECT_GT(note->height(), 4 * oneLine);
    EXPECT_GE(below->y(), note->y() + note->heightForWidth(180));
}

class Buttons : public PanelTest {};

TEST_F(Buttons, PillButtonActsOnClickSpaceAndEnterAndLightsUnderThePointer) {
    int pressed = 0;
    PillButton pill("Erase", "eraser", "Wipe every drawing off the stage", [&] { ++pressed; });
    QImage img = shown(pill);
    const QPointF probe(6, pill.height() / 2.0);
    // Resting: white at 80 % over the window; under the pointer fully white.
    EXPECT_TRUE(near(pixel(img, probe.x(), probe.y()), over(QColor::fromRgbF(1, 1, 1, 0.8f)), 1));

    QEnterEvent enter(probe, probe, probe);
    QApplication::sendEvent(&pill, &enter);
    EXPECT_TRUE(pill.hovering());
    img = regrab(pill);
    EXPECT_TRUE(near(pixel(img, probe.x(), probe.y()), Qt::white, 0))
        << "hover fill is opaque white in light";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&pill, &leave);
    EXPECT_FALSE(pill.hovering());

    QTest::mouseClick(&pill, Qt::LeftButton, {}, QPoint(pill.width() - 3, pill.height() / 2));
    pill.setFocus();
    QTest::keyClick(&pill, Qt::Key_Space);
    QTest::keyClick(&pill, Qt::Key_Return);
    QTest::keyClick(&pill, Qt::Key_Enter);
    EXPECT_EQ(pressed, 4);

    EXPECT_EQ(axName(&pill), "Erase");
    EXPECT_EQ(axHelp(&pill), "Wipe every drawing off the stage");
    EXPECT_EQ(pill.toolTip(), "Wipe every drawing off the stage");
    ax(&pill)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed, 5);
}

TEST_F(Buttons, TitlesAreShownAsPlainText) {
    // An ampersand stays a character (no keyboard mnemonic) and markup is not interpreted.
    PillButton pill("Q&A <b>Notes</b>", "", "", nullptr);
    EXPECT_EQ(pill.title(), "Q&A <b>Notes</b>");
    EXPECT_TRUE(pill.shortcut().isEmpty());
    EXPECT_GT(pill.sizeHint().width(), QFontMetrics(pill.font()).horizontalAdvance("Q&A <b>Notes</b>"));
    InkText text("Draft <i>plan</i> & notes", 12, QFont::Normal, 1.0);
    EXPECT_EQ(text.sizeHint().width(),
              int(std::ceil(QFontMetricsF(text.font()).horizontalAdvance("Draft <i>plan</i> & notes"))));
}

TEST_F(Buttons, SwitchRowTogglesFromAnywhereOnTheRowAndSlidesItsKnob) {
    auto isOn = stateBinding(false);
    SwitchRow row("Mirror my camera", isOn);
    QImage img = shown(row, QSize(240, 20));
    const QRectF track = row.trackRect();
    EXPECT_EQ(track.size(), QSizeF(32, 18));
    EXPECT_EQ(axValue(&row), "Off");
    EXPECT_TRUE(ax(&row)->state().checkable);
    EXPECT_FALSE(ax(&row)->state().checked);
    // Off: the track is ink at 18 % and the knob sits at the leading end.
    EXPECT_TRUE(near(pixel(img, track.right() - 4, track.center().y()), over(inkOver(0.18)), 1));
    EXPECT_TRUE(near(pixel(img, track.left() + 9, track.center().y()), Qt::white));

    // The empty space between label and switch toggles it.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(int(track.left()) - 4, row.height() / 2));
    EXPECT_TRUE(isOn.get());
    clock->advance(Motion::kSwitch / 2);
    EXPECT_GT(row.knobPosition(), 0.3);
    EXPECT_LT(row.knobPosition(), 0.7);
    clock->advance(Motion::kSwitch);
    EXPECT_EQ(row.knobPosition(), 1.0);
    img = regrab(row);
    EXPECT_EQ(axValue(&row), "On");
    EXPECT_TRUE(ax(&row)->state().checked);
    const QColor trackLeft = pixel(img, track.left() + 3, track.center().y());
    EXPECT_TRUE(near(trackLeft, Palette::brandAmber(), 12)) << "gradient under the former knob place";
    EXPECT_TRUE(near(pixel(img, track.right() - 9, track.center().y()), Qt::white));

    // So does the label; with Reduce Motion the knob jumps.
    reduceMotion->setOn(true);
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(5, row.height() / 2));
    EXPECT_FALSE(isOn.get());
    EXPECT_EQ(row.knobPosition(), 0.0);

    // A change made elsewhere shows too.
    isOn.set(true);
    EXPECT_EQ(row.knobPosition(), 1.0);
}

TEST_F(Buttons, BrandFieldEditsItsBindingAndIsNamedByItsPlaceholder) {
    auto text = stateBinding(QString("Starting"));
    BrandField field("Countdown title", text);
    const QImage img = shown(field, QSize(200, field.sizeHint().height()));
    EXPECT_EQ(field.text(), "Starting");
    EXPECT_EQ(axName(&field), "Countdown title");
    field.setFocus();
    field.end(false);
    QTest::keyClicks(&field, " soon");
    EXPECT_EQ(text.get(), "Starting soon");
    text.set("<b>Later</b>");
    EXPECT_EQ(field.text(), "<b>Later</b>");
    // The well: black at 5.5 % inside, a hairline at the edge.
    EXPECT_TRUE(near(pixel(img, 190, img.height() / 2), over(QColor::fromRgbF(0, 0, 0, 0.055f)), 1));
    EXPECT_TRUE(near(pixel(img, 100, 0),
                     over(QColor::fromRgbF(0, 0, 0, 0.11f), over(QColor::fromRgbF(0, 0, 0, 0.055f))), 2));
}

TEST_F(Buttons, KeycapSizeFollowsItsText) {
    Keycap key("Ctrl+Alt+K");
    const QImage img = shown(key);
    const QFontMetricsF fm(key.font());
    EXPECT_EQ(key.width(), int(std::ceil(fm.horizontalAdvance("Ctrl+Alt+K") + 12)));
    EXPECT_EQ(axName(&key), "Control Alt K");
    // Ink at 10 % over the body of the cap, with a border of ink at 14 % over that.
    const QColor body = over(inkOver(0.10));
    EXPECT_TRUE(near(pixel(img, 3, img.height() / 2), body, 1));
    EXPECT_TRUE(near(pixel(img, key.width() / 2, 0), over(inkOver(0.14), body), 2)) << "the border";
}

} // namespace vx

// Badges are set in the heavy weight, which is ExtraBold (800), not Black (900).
TEST(Badges, AreSetHeavyNotBlack) {
    EXPECT_EQ(vx::PanelLook::badgeFont().weight(), QFont::ExtraBold);
}

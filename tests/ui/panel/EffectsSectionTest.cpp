#include "controls/ChoiceBar.h"
#include "controls/Footnote.h"
#include "controls/Fold.h"
#include "controls/BrandSlider.h"
#include "controls/LabeledSlider.h"
#include "controls/OptionCard.h"
#include "controls/PillButton.h"
#include "controls/SectionTitle.h"
#include "controls/SwitchRow.h"
#include "core/RecordingRig.h"
#include "model/ShortcutStore.h"
#include "ui/panel/CornerPicker.h"
#include "ui/panel/EffectCards.h"
#include "ui/panel/EffectColorRow.h"
#include "ui/panel/EffectOptions.h"
#include "ui/panel/EffectTile.h"
#include "ui/panel/EffectTiles.h"
#include "ui/panel/EffectsSection.h"
#include "ui/panel/PanelRig.h"

#include <QGraphicsOpacityEffect>
#include <QScrollArea>

using namespace vx;
using namespace vx::test;

namespace {

using Card = EffectOptions::Card;

class EffectsSectionTest : public PanelRigTest {
protected:
    StageSettings& settings() { return model().settings(); }
    EffectsSection& section() { return *panel->findChild<EffectsSection*>(); }
    EffectOptions& options() { return *section().options(); }
    EffectTile* tile(const QString& title) {
        return qobject_cast<EffectTile*>(section().tiles()->tile(title));
    }
    // The section drawn on its own, over the window background.
    QImage grabSection(const QString& name) {
        pump();
        const QImage img = regrab(section());
        img.save(QDir(outputFolder()).filePath(name));
        return img;
    }
    template <class W> QList<W*> inCard(Card card) {
        OptionCard* c = options().card(card);
        return c ? c->findChildren<W*>() : QList<W*>{};
    }
    template <class W> W* findNamed(Card card, const QString& name) {
        for (W* w : inCard<W>(card))
            if (w->accessibleName() == name) return w;
        return nullptr;
    }
    // The spoken names of the card's sliders that show.
    QStringList sliders(Card card) {
        QStringList names;
        for (LabeledSlider* s : inCard<LabeledSlider>(card))
            if (s->isVisibleTo(options().card(card))) names << s->slider()->accessibleName();
        return names;
    }
    QStringList footnotes(Card card) {
        QStringList texts;
        for (Footnote* f : inCard<Footnote>(card))
            if (f->isVisibleTo(options().card(card))) texts << f->text();
        return texts;
    }
    // The panel with one effect on and its card standing at once (Reduce Motion on).
    void openWith(void (StageSettings::*on)(bool), PanelHooks hooks = {}) {
        reduceMotion->setOn(true);
        (settings().*on)(true);
        open(true, std::move(hooks));
    }
    // Lets every fade run to its end.
    void settleFades() {
        clock->advanceInSteps(0.3, Motion::kFrame);
        pump();
    }
};

TEST_F(EffectsSectionTest, TheSectionAsAPresenterSeesIt) {
    // A tile without a shortcut keeps its three lines.
    model().shortcuts().setCombo(std::nullopt, StageAction::quiet);
    settings().setCameraOn(true);
    settings().setHaloOn(true);
    open(true);
    panel->resize(400, 1600);
    pump();
    // Cards of effects already on stand at once when the panel opens (the render modes draw it so).
    ASSERT_TRUE(options().card(Card::camera));
    EXPECT_FALSE(options().card(Card::camera)->graphicsEffect());

    EffectsSection& s = section();
    const QList<TileButton*>& tiles = s.tiles()->tiles();
    ASSERT_EQ(tiles.size(), 12);
    QStringList titles, keys;
    for (TileButton* t : tiles) {
        titles << t->face().title;
        keys << t->keys();
    }
    EXPECT_EQ(titles, (QStringList{"Camera", "Just me", "Text", "Spotlight", "Highlight", "Zoom",
                                   "Live captions", "Keys", "Quiet", "Draw", "Record", "Privacy"}));
    EXPECT_EQ(keys[8], "");
    EXPECT_EQ(tiles[8]->face().detail, "");
    for (int i = 0; i < tiles.size(); ++i)
        if (i != 8)
            EXPECT_EQ(keys[i],
                      s.tiles()->keys(std::array{StageAction::camera, StageAction::solo, StageAction::text,
                                                 StageAction::spotlight, StageAction::halo, StageAction::zoom,
                                                 StageAction::liveCaptions, StageAction::keys,
                                                 StageAction::quiet, StageAction::draw, StageAction::record,
                                                 StageAction::pauseGuard}[std::size_t(i)]))
                << i;

    // Four rows of three equal tiles, 8 apart; every tile as tall as the others.
    for (int i = 0; i < tiles.size(); ++i) {
        const QRect g = tiles[i]->geometry();
        const QRect first = tiles[0]->geometry();
        EXPECT_EQ(g.height(), first.height()) << i;
        EXPECT_NEAR(g.width(), first.width(), 1) << i;
        EXPECT_EQ(g.top(), first.top() + (i / 3) * (first.height() + 8)) << i;
        EXPECT_NEAR(g.left(), first.left() + (i % 3) * (first.width() + 8), 1) << i;
    }
    // Heading above the grid, cards below it in their fixed order.
    auto* heading = s.findChild<SectionTitle*>();
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->shownText(), "ON TOP OF THE STAGE");
    EXPECT_EQ(heading->accessibleRole(), QAccessible::Heading);
    EXPECT_EQ(s.tiles()->y(), heading->geometry().bottom() + 1 + 10);
    EXPECT_EQ(options().shownIds(), (QStringList{"camera", "highlight"}));
    EXPECT_EQ(options().y(), s.tiles()->geometry().bottom() + 1 + 10);
    EXPECT_EQ(options().card(Card::highlight)->y(),
              options().card(Card::camera)->geometry().bottom() + 1 + 10);

    // The highlight card: its colours, the stage's white chosen, and what they are for.
    const auto swatches = inCard<ColorSwatch>(Card::highlight);
    ASSERT_EQ(swatches.size(), 5);
    EXPECT_EQ(axName(swatches[0]), "Highlight colour: white");
    EXPECT_TRUE(swatches[0]->chosen());
    QStringList texts;
    for (InkText* t : inCard<InkText>(Card::highlight))
        texts << t->text();
    EXPECT_TRUE(texts.contains("Shows on each click"));
    EXPECT_TRUE(texts.contains("Colour"));
    // The camera card holds the corner picker at its fixed size, beside its choices.
    ASSERT_EQ(inCard<CornerPicker>(Card::camera).size(), 1);
    EXPECT_EQ(inCard<CornerPicker>(Card::camera)[0]->size(), QSize(84, 56));

    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        theme->setAppearance(appearance);
        const QString suffix = appearance == Appearance::dark ? "dark" : "light";
        const QImage img = grabSection("effects-section-" + suffix + ".png");
        const auto at = [&](QWidget* w, QPoint offset) {
            return pixel(img, w->mapTo(&s, offset).x(), w->mapTo(&s, offset).y());
        };
        // Lit: the brand gradient between amber and orange; unlit: the card fill.
        const QColor lit = at(tiles[0], QPoint(6, tiles[0]->height() / 2));
        EXPECT_GT(lit.red(), 200) << suffix.toStdString();
        EXPECT_LT(lit.blue(), 110) << suffix.toStdString();
        EXPECT_TRUE(near(at(tiles[1], QPoint(6, tiles[1]->height() / 2)),
                         over(Palette::cardFill().resolve(appearance), windowColour())))
            << suffix.toStdString();
        // The lit tile's shadow falls into the gap below it.
        const QColor shadow = at(tiles[0], QPoint(tiles[0]->width() / 2, tiles[0]->height() + 4));
        EXPECT_FALSE(near(shadow, windowColour(), 4)) << suffix.toStdString();
        EXPECT_TRUE(
            near(at(tiles[2], QPoint(tiles[2]->width() / 2, tiles[2]->height() + 4)), windowColour(), 3))
            << suffix.toStdString();
    }
}

TEST_F(EffectsSectionTest, EachEffectTileSpeaksAndSwitchesItsEffect) {
    open(true);
    const struct {
        const char* title;
        const char* help;
        bool (StageSettings::*flag)() const;
    } cases[] = {
        {"Camera", "Show your camera on top of the picture", &StageSettings::cameraOn},
        {"Text", "Show a line of text at the bottom of the stage", &StageSettings::textOn},
        {"Spotlight", "Dim everything except a circle around the pointer", &StageSettings::spotlightOn},
        {"Highlight", "Mark each click with rings that spread from the spot", &StageSettings::haloOn},
        {"Zoom", "Enlarge the part of the picture you're pointing at", &StageSettings::zoomOn},
        {"Live captions", "Write what you say on the stage as you speak", &StageSettings::liveCaptionsOn},
        {"Keys", "Show the shortcuts you press, so people can follow along", &StageSettings::keysOn},
        {"Quiet", "Leave notification banners out of a shared screen", &StageSettings::quietOn},
        {"Draw", "Hold Control and move the pointer to draw on the stage", &StageSettings::drawOn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EffectTile* t = tile(c.title);
        ASSERT_TRUE(t);
        EXPECT_EQ(axName(t), c.title);
        EXPECT_EQ(axHelp(t), c.help);
        EXPECT_EQ(t->toolTip(), c.help);
        EXPECT_TRUE(ax(t)->state().checkable);
        EXPECT_EQ(axValue(t), "Off");
        QTest::mouseClick(t, Qt::LeftButton);
        EXPECT_TRUE((settings().*c.flag)());
        EXPECT_EQ(axValue(t), "On");
        EXPECT_TRUE(ax(t)->state().checked);
        EXPECT_TRUE(t->lit());
        // A change made elsewhere (a shortcut, a menu) shows at once.
        settings().setCameraOn(false);
        settings().setTextOn(false);
        settings().setSpotlightOn(false);
        settings().setHaloOn(false);
        settings().setZoomOn(false);
        settings().setLiveCaptionsOn(false);
        settings().setKeysOn(false);
        settings().setQuietOn(false);
        settings().setDrawOn(false);
        EXPECT_EQ(axValue(t), "Off");
    }

    // "Just me" goes through the model: on brings the camera with it, off leaves the camera on.
    EffectTile* solo = tile("Just me");
    QTest::mouseClick(solo, Qt::LeftButton);
    EXPECT_TRUE(settings().soloOn());
    EXPECT_TRUE(settings().cameraOn());
    EXPECT_TRUE(tile("Camera")->lit());
    QTest::mouseClick(solo, Qt::LeftButton);
    EXPECT_FALSE(settings().soloOn());
    EXPECT_TRUE(settings().cameraOn());

    // A new shortcut shows at once; one taken away leaves the tile its three lines.
    const KeyCombo combo{0x07, ModifierBit::control | ModifierBit::option};
    model().shortcuts().setCombo(combo, StageAction::zoom);
    EXPECT_EQ(tile("Zoom")->keys(), "Ctrl+Alt+X");
    model().shortcuts().setCombo(std::nullopt, StageAction::zoom);
    EXPECT_EQ(tile("Zoom")->keys(), "");
    pump();
    EXPECT_EQ(tile("Zoom")->height(), tile("Text")->height());
}

TEST_F(EffectsSectionTest, ThePrivacyTileOpensTheListOrPausesTheGuard) {
    int opened = 0;
    PanelHooks hooks;
    hooks.openSettings = [&] { ++opened; };
    open(true, hooks);
    EffectTile* privacy = tile("Privacy");
    ASSERT_TRUE(privacy);
    ASSERT_TRUE(model().guarded().isEmpty());

    // Empty list: never lit, whatever the pause says; a click leads to the Privacy tab.
    for (bool paused : {false, true}) {
        model().setGuardPaused(paused);
        EXPECT_FALSE(privacy->lit());
    }
    EXPECT_EQ(axHelp(privacy), "Choose the apps and sites your audience should never see");
    QTest::mouseClick(privacy, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(standard()->stringValue("settingsTab"), "privacy");
    EXPECT_TRUE(model().guardPaused());

    // A list, paused: off; a click resumes the guard and lights the tile, another pauses it.
    model().guarded().addApp("org.mail", "Mail");
    model().privacyListChanged(); // as the started model hears it
    pump();
    EXPECT_EQ(axHelp(privacy), "Keep the apps and sites on your privacy list off stage");
    EXPECT_FALSE(privacy->lit());
    QTest::mouseClick(privacy, Qt::LeftButton);
    EXPECT_FALSE(model().guardPaused());
    EXPECT_TRUE(privacy->lit());
    QTest::mouseClick(privacy, Qt::LeftButton);
    EXPECT_TRUE(model().guardPaused());
    EXPECT_FALSE(privacy->lit());
    EXPECT_EQ(opened, 1);
}

TEST(RecordElapsedText, CountsMinutesThenHours) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0, "0:00"},     {-5, "0:00"},      {59.9, "0:59"},    {61, "1:01"},
                 {3599, "59:59"}, {3600, "1:00:00"}, {3725, "1:02:05"}, {36000, "10:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(recordElapsedText(c.seconds), c.text) << c.seconds;
}

TEST_F(EffectsSectionTest, TheRecordTileStartsStopsAndCounts) {
    RecordingRig recording;
    AppModel& m = *recording.model;
    m.shortcuts().setCombo(std::nullopt, StageAction::record);
    RecordTile t(m);
    theme->attach(&t);
    t.resize(110, t.sizeHint().height());
    t.show();
    EXPECT_EQ(t.face().title, "Record");
    EXPECT_EQ(t.face().symbol, "record.circle");
    EXPECT_EQ(t.face().detail, "");
    EXPECT_EQ(axName(&t), "Record the stage");
    EXPECT_EQ(t.toolTip(),
              "Save what's on the stage as a video, with your microphone. Sound options are in Settings.");

    // While the start is under way: "One moment…", and clicks are ignored.
    QTest::mouseClick(&t, Qt::LeftButton);
    ASSERT_TRUE(m.recordingBusy());
    EXPECT_EQ(t.face().title, "One moment…");
    EXPECT_FALSE(t.isEnabled());
    recording.serve();
    ASSERT_TRUE(m.isRecording());
    EXPECT_TRUE(t.isEnabled());
    EXPECT_EQ(t.face().title, "Stop");
    EXPECT_EQ(t.face().symbol, "stop.circle.fill");
    EXPECT_EQ(t.face().fill, TileButton::Fill::recording);
    EXPECT_EQ(t.face().detail, "0:00");
    EXPECT_EQ(axName(&t), "Stop recording");
    recording.sim.clock->advance(61);
    pump();
    EXPECT_EQ(t.face().detail, "1:01");
    const QImage img = regrab(t);
    img.save(QDir(outputFolder()).filePath("record-tile.png"));
    EXPECT_GT(pixel(img, 6, t.height() / 2).red(), 200);
    EXPECT_LT(pixel(img, 6, t.height() / 2).green(), 110);

    recording.sim.filePanels->locations = {recording.target("take.mov")};
    QTest::mouseClick(&t, Qt::LeftButton);
    recording.serve();
    EXPECT_FALSE(m.isRecording());
    EXPECT_EQ(t.face().title, "Record");
}

TEST_F(EffectsSectionTest, CardsFollowTheirEffectsInTheirOwnOrder) {
    open(true);
    EXPECT_TRUE(options().shownIds().isEmpty());
    EXPECT_FALSE(options().isVisible());
    reduceMotion->setOn(true);
    // Switched on in the tiles' order, shown in the cards' order.
    settings().setDrawOn(true);
    settings().setCameraOn(true);
    settings().setKeysOn(true);
    settings().setQuietOn(true);
    settings().setLiveCaptionsOn(true);
    settings().setTextOn(true);
    settings().setZoomOn(true);
    settings().setHaloOn(true);
    settings().setSpotlightOn(true);
    EXPECT_EQ(options().shownIds(), (QStringList{"camera", "caption", "dimming", "highlight", "zoom",
                                                 "live-captions", "keys", "draw"}));
    QStringList titles;
    for (std::size_t i = 0; i < EffectOptions::kCards; ++i)
        titles << axName(options().card(Card(i)));
    EXPECT_EQ(titles, (QStringList{"Camera", "Caption", "Dimming", "Highlight", "Zoom", "Live captions",
                                   "Keys", "Draw"}));
    // In layout order too.
    int y = -1;
    for (std::size_t i = 0; i < EffectOptions::kCards; ++i) {
        pump();
        EXPECT_GT(options().card(Card(i))->y(), y) << i;
        y = options().card(Card(i))->y();
    }

    // "Just me" hides the camera card; turning it off brings the card back.
    settings().setSoloOn(true);
    EXPECT_FALSE(options().card(Card::camera));
    settings().setSoloOn(false);
    EXPECT_TRUE(options().card(Card::camera));
    settings().setSpotlightOn(false);
    EXPECT_FALSE(options().card(Card::dimming));
}

TEST_F(EffectsSectionTest, CardsFadeUnlessMotionIsReducedAndKeepTheirFold) {
    open(true);
    settings().setZoomOn(true);
    OptionCard* zoom = options().card(Card::zoom);
    ASSERT_TRUE(zoom);
    // Half-way through the fade in.
    clock->advanceInSteps(0.09, Motion::kFrame);
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(zoom->graphicsEffect());
    ASSERT_TRUE(fade);
    EXPECT_GT(fade->opacity(), 0.2);
    EXPECT_LT(fade->opacity(), 0.8);
    settleFades();
    EXPECT_FALSE(zoom->graphicsEffect()) << "a resting card draws without the effect";

    // Folded, switched off (it fades out, then goes) and on again: it comes back folded.
    zoom->header()->click();
    EXPECT_TRUE(zoom->closed());
    EXPECT_EQ(standard()->boolValue("optionClosed.zoom"), true);
    settings().setZoomOn(false);
    EXPECT_EQ(options().card(Card::zoom), zoom) << "still fading out";
    EXPECT_TRUE(options().shownIds().isEmpty());
    settleFades();
    pump();
    EXPECT_FALSE(options().card(Card::zoom));
    settings().setZoomOn(true);
    ASSERT_TRUE(options().card(Card::zoom));
    EXPECT_TRUE(options().card(Card::zoom)->closed());

    // With Reduce Motion, several cards come and go at once.
    reduceMotion->setOn(true);
    settings().setTextOn(true);
    settings().setKeysOn(true);
    EXPECT_FALSE(options().card(Card::caption)->graphicsEffect());
    EXPECT_FALSE(options().card(Card::keys)->graphicsEffect());
    settings().setTextOn(false);
    settings().setKeysOn(false);
    EXPECT_FALSE(options().card(Card::caption));
    EXPECT_FALSE(options().card(Card::keys));
}

TEST_F(EffectsSectionTest, CameraCardPlacesTheCamera) {
    settings().setCameraCorner(StageSettings::Corner::custom);
    openWith(&StageSettings::setCameraOn);
    auto pickers = inCard<CornerPicker>(Card::camera);
    ASSERT_EQ(pickers.size(), 1);
    CornerPicker* picker = pickers[0];
    // Dragged on stage: no dot lit; a dot puts the camera in its corner.
    for (CornerDot* d : picker->dots())
        EXPECT_FALSE(ax(d)->state().selected);
    for (CornerDot* d : picker->dots())
        if (d->corner() == StageSettings::Corner::topLeft) QTest::mouseClick(d, Qt::LeftButton);
    EXPECT_EQ(settings().cameraCorner(), StageSettings::Corner::topLeft);

    auto* shape = findNamed<ChoiceBar>(Card::camera, "Camera shape");
    auto* background = findNamed<ChoiceBar>(Card::camera, "Camera background");
    ASSERT_TRUE(shape && background);
    QStringList labels;
    for (ChoiceCell* c : shape->cells())
        labels << c->label();
    for (ChoiceCell* c : background->cells())
        labels << c->label();
    EXPECT_EQ(labels, (QStringList{"Circle", "Square", "Wide", "Tall", "Normal", "Blur", "Cutout"}));
    shape->choose(1);
    background->choose(2);
    EXPECT_EQ(settings().cameraShape(), StageSettings::CameraShape::rounded);
    EXPECT_EQ(settings().cameraBackground(), StageSettings::CameraBackground::cutout);
    EXPECT_EQ(sliders(Card::camera), (QStringList{"Camera size", "Camera zoom"}));
    EXPECT_EQ(
        footnotes(Card::camera),
        QStringList{"For any other spot, show the stage and drag the camera. Scroll over it to resize, pinch "
                    "or hold Alt and scroll to zoom."});
}

TEST_F(EffectsSectionTest, DimmingShowsMyScreensSliderOnlyWithItsSwitch) {
    openWith(&StageSettings::setSpotlightOn);
    EXPECT_EQ(sliders(Card::dimming), (QStringList{"Spotlight size", "How dark the rest of the stage gets"}));
    EXPECT_TRUE(footnotes(Card::dimming).isEmpty());
    auto* onScreen = findNamed<SwitchRow>(Card::dimming, "Show the spotlight on my screen too");
    ASSERT_TRUE(onScreen);
    onScreen->click();
    EXPECT_TRUE(settings().spotlightOnScreen());
    EXPECT_EQ(sliders(Card::dimming), (QStringList{"Spotlight size", "How dark the rest of the stage gets",
                                                   "How dark the rest of your own screen gets"}));
    EXPECT_EQ(
        footnotes(Card::dimming),
        QStringList{"Set it lighter than the stage so you can still read around the beam. Only you see it."});
    // Below the switch.
    EXPECT_GT(inCard<LabeledSlider>(Card::dimming).last()->y(), onScreen->y());
    onScreen->click();
    EXPECT_EQ(sliders(Card::dimming).size(), 2);
    EXPECT_TRUE(footnotes(Card::dimming).isEmpty());
}

TEST(LiveCaptionsFootnote, JoinsItsParts) {
    const QString first =
        "Recognised on this computer, nothing is sent anywhere. Needs a speech model installed for "
        "each language you caption. One language at a time; switching keeps what was said so far. ";
    const QString others =
        "The others are heard through the computer's sound and captioned instead of you while "
        "they talk, so let them know their words show on stage. ";
    const QString keep = "When you turn captions off, you're asked where to save what was said.";
    const QString gone = "Nothing is kept: the words disappear from the stage as you go.";
    const struct {
        bool others, keep;
        QString text;
    } cases[] = {{false, false, first + gone},
                 {false, true, first + keep},
                 {true, false, first + others + gone},
                 {true, true, first + others + keep}};
    for (const auto& c : cases)
        EXPECT_EQ(liveCaptionsFootnote(c.others, c.keep), c.text) << c.others << c.keep;
}

TEST_F(EffectsSectionTest, LiveCaptionsCardFollowsTheCaptioner) {
    reduceMotion->setOn(true);
    int menus = 0;
    PanelHooks hooks;
    hooks.captionLanguageMenu = [&](AppModel&) {
        ++menus;
        auto* menu = new QWidget;
        menu->setAccessibleName("Caption language");
        return menu;
    };
    settings().setKeepTranscript(false);
    openWith(&StageSettings::setLiveCaptionsOn, hooks);
    EXPECT_EQ(menus, 1);
    auto* status = inCard<CaptionStatus>(Card::liveCaptions).value(0);
    auto* save = findNamed<PillButton>(Card::liveCaptions, "Save what's been said");
    ASSERT_TRUE(status && save);
    ASSERT_FALSE(model().captionsRunning());
    EXPECT_EQ(axName(status), "Starting…");
    EXPECT_FALSE(save->isVisibleTo(options().card(Card::liveCaptions)));
    EXPECT_EQ(footnotes(Card::liveCaptions), QStringList{liveCaptionsFootnote(false, false)});
    // Once the captioner listens: "Listening", and what was said can be saved.
    model().captionControl().update();
    pump();
    ASSERT_TRUE(model().captionsRunning());
    EXPECT_EQ(axName(status), "Listening");
    EXPECT_TRUE(save->isVisibleTo(options().card(Card::liveCaptions)));
    save->click();
    EXPECT_EQ(model().errorMessage(), "Nothing has been said yet, so there's no transcript to save.");

    // The footnote follows both settings as they are switched in the card.
    findNamed<SwitchRow>(Card::liveCaptions, "Caption the others in the meeting too")->click();
    auto* keep = findNamed<ChoiceBar>(Card::liveCaptions, "What happens to what's said");
    ASSERT_TRUE(keep);
    keep->choose(1);
    EXPECT_TRUE(settings().captionOthers());
    EXPECT_TRUE(settings().keepTranscript());
    EXPECT_EQ(footnotes(Card::liveCaptions), QStringList{liveCaptionsFootnote(true, true)});
}

TEST_F(EffectsSectionTest, KeysCardAsksForTheKeyboardUntilAllowed) {
    rig->sim.permissions->inputAllowed = false;
    model().updateKeycaps();
    openWith(&StageSettings::setKeysOn);
    auto* allow = findNamed<PillButton>(Card::keys, "Allow");
    ASSERT_TRUE(allow);
    EXPECT_TRUE(allow->isVisibleTo(options().card(Card::keys)));
    // Refused: the request opens the settings where it is granted, and the warning stays.
    allow->click();
    EXPECT_EQ(rig->sim.permissions->inputPrompts, 1);
    EXPECT_EQ(rig->sim.permissions->panesOpened, QStringList{"input-monitoring"});
    EXPECT_TRUE(allow->isVisibleTo(options().card(Card::keys)));
    // Granted: the warning goes.
    rig->sim.permissions->inputAllowed = true;
    allow->click();
    EXPECT_TRUE(model().keysAllowed());
    EXPECT_FALSE(allow->isVisibleTo(options().card(Card::keys)));
    EXPECT_EQ(
        footnotes(Card::keys),
        QStringList{"Shortcuts with Super, Ctrl or Alt show at the bottom of the stage while something is on it. "
                    "Velantrix's own shortcuts and ordinary typing never show."});
}

TEST_F(EffectsSectionTest, DrawCardSetsToolColourAndHowLongDrawingsStay) {
    openWith(&StageSettings::setDrawOn);
    auto* tool = findNamed<ChoiceBar>(Card::draw, "Drawing tool");
    auto* stay = findNamed<ChoiceBar>(Card::draw, "How long drawings stay");
    ASSERT_TRUE(tool && stay);
    QStringList labels;
    for (ChoiceCell* c : stay->cells())
        labels << c->label();
    EXPECT_EQ(labels, (QStringList{"3 s", "5 s", "10 s", "30 s", "Until erased"}));
    stay->choose(4);
    EXPECT_EQ(settings().drawFadeSeconds(), 0.0);
    stay->choose(0);
    EXPECT_EQ(settings().drawFadeSeconds(), 3.0);
    tool->choose(2);
    EXPECT_EQ(settings().drawTool(), StageSettings::DrawTool::box);
    // Erase without a stage window does nothing and says nothing.
    findNamed<PillButton>(Card::draw, "Erase")->click();
    EXPECT_FALSE(model().errorMessage());

    // The swatches: lower-case spoken names, capitalised tooltips, only the bound colour selected.
    auto swatches = inCard<ColorSwatch>(Card::draw);
    ASSERT_EQ(swatches.size(), 5);
    const char* names[] = {"white", "amber", "pink", "cyan", "lime"};
    const char* tips[] = {"White", "Amber", "Pink", "Cyan", "Lime"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(axName(swatches[i]), QString("Drawing colour: ") + names[i]);
        EXPECT_EQ(swatches[i]->toolTip(), tips[i]);
        EXPECT_EQ(ax(swatches[i])->state().selected, settings().drawColor() == swatches[i]->color());
    }
    QTest::mouseClick(swatches[3], Qt::LeftButton);
    EXPECT_EQ(settings().drawColor(), StageSettings::HaloColor::cyan);
    EXPECT_TRUE(ax(swatches[3])->state().selected);
    EXPECT_FALSE(ax(swatches[1])->state().selected);
}

TEST_F(EffectsSectionTest, TheChosenSwatchIsRinged) {
    settings().setHaloColor(StageSettings::HaloColor::pink);
    ColorRow row("Highlight colour", stateBinding(StageSettings::HaloColor::pink));
    const QImage img = shown(row);
    const auto ring = [&](int i) {
        const QPoint c = row.swatches()[i]->geometry().center() + QPoint(1, 1);
        // On the 2-point ring, 3 outside the 18-point circle.
        return pixel(img, c.x() + 9 + 3, c.y());
    };
    EXPECT_TRUE(near(ring(2), over(inkOver(1.0)), 60));
    EXPECT_TRUE(near(ring(1), windowColour(), 3));
    // The swatch itself shows the colour it stands for.
    const QPoint cyan = row.swatches()[3]->geometry().center() + QPoint(1, 1);
    EXPECT_TRUE(near(pixel(img, cyan.x(), cyan.y()), haloColor(StageSettings::HaloColor::cyan), 3));
}

TEST(FlowRects, WrapsWhenTheRowIsFull) {
    const QSize s(18, 18);
    const struct {
        const char* what;
        std::vector<QSize> sizes;
        int width;
        std::vector<QPoint> at;
    } cases[] = {
        {"room for all", {s, s, s}, 200, {{0, 0}, {28, 0}, {56, 0}}},
        {"exactly full", {s, s, s}, 74, {{0, 0}, {28, 0}, {56, 0}}},
        {"one short", {s, s, s}, 73, {{0, 0}, {28, 0}, {0, 26}}},
        {"one per row", {s, s}, 18, {{0, 0}, {0, 26}}},
        {"oversized alone", {s, QSize(100, 30), s}, 60, {{0, 0}, {0, 26}, {0, 64}}},
        {"oversized first", {QSize(100, 10), s}, 60, {{0, 0}, {0, 18}}},
        {"tallest sets the row", {QSize(18, 30), s, s}, 50, {{0, 0}, {28, 0}, {0, 38}}},
        {"nothing", {}, 50, {}},
    };
    for (const auto& c : cases) {
        const auto rects = flowRects(c.sizes, c.width, 10, 8);
        std::vector<QPoint> at;
        for (const QRect& r : rects)
            at.push_back(r.topLeft());
        EXPECT_EQ(at, c.at) << c.what;
    }
}

TEST_F(EffectsSectionTest, ColourRowWrapsItsSwatchesWhenNarrow) {
    ColorRow row("Drawing colour", stateBinding(StageSettings::HaloColor::amber));
    shown(row);
    const int wide = row.sizeHint().width();
    const struct {
        int width;
        int rows;
    } cases[] = {{wide, 1}, {wide + 40, 1}, {wide - 1, 2}, {row.minimumSizeHint().width(), 5}};
    for (const auto& c : cases) {
        row.resize(c.width, row.heightForWidth(c.width));
        pump();
        QSet<int> tops;
        for (ColorSwatch* sw : row.swatches()) {
            tops << sw->y();
            EXPECT_LE(sw->geometry().right(), c.width - 1) << c.width;
            EXPECT_LE(sw->geometry().bottom(), row.height() - 1) << c.width;
        }
        EXPECT_EQ(tops.size(), c.rows) << c.width;
        // 10 between circles on a row, 8 between rows.
        const QList<ColorSwatch*>& sw = row.swatches();
        if (c.rows == 1) EXPECT_EQ(sw[1]->x() - sw[0]->x(), 18 + 10);
        if (c.rows == 5) EXPECT_EQ(sw[1]->y() - sw[0]->y(), 18 + 8);
    }
}

} // namespace

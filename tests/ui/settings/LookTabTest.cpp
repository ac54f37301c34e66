#include "controls/BrandSlider.h"
#include "controls/ChoiceBar.h"
#include "controls/Footnote.h"
#include "controls/OptionCard.h"
#include "controls/PanelTestSupport.h"
#include "controls/SectionTitle.h"
#include "controls/SwitchRow.h"
#include "core/AppModelFixture.h"
#include "ui/settings/CaptionLanguageMenu.h"
#include "ui/settings/LookTab.h"
#include "ui/settings/StartingCard.h"
#include "ui/settings/TransitionCard.h"

#include <QLayout>
#include <QMenu>

namespace vx::test {

namespace {

// A login item whose system side the test decides: it may refuse every change.
class FakeLoginItem : public LoginItemModel {
public:
    bool systemOn = false;
    bool refuses = false;
    int reads = 0;

    bool isOn() const override { return on_; }
    const std::optional<QString>& problem() const override { return problem_; }
    void setOn(bool on) override {
        if (!refuses) systemOn = on;
        problem_ = refuses ? std::optional<QString>(QStringLiteral("Refused.")) : std::nullopt;
        Q_EMIT problemChanged();
        refresh();
    }
    void refresh() override {
        ++reads;
        if (on_ == systemOn) return;
        on_ = systemOn;
        Q_EMIT isOnChanged(on_);
    }

private:
    bool on_ = false;
    std::optional<QString> problem_;
};

} // namespace

class LookTabTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        rig = std::make_unique<ModelRig>();
    }
    void TearDown() override {
        tab_.reset();
        rig.reset();
        PanelTest::TearDown();
    }
    StageSettings& settings() { return rig->model->settings(); }
    // The tab, made on first use and shown at the settings window's inner width.
    LookTab& tab() {
        if (!tab_) {
            auto item = std::make_unique<FakeLoginItem>();
            login = item.get();
            tab_ = std::make_unique<LookTab>(*rig->model, defaults, std::move(item));
            rig->model->services().theme->attach(tab_.get());
            tab_->resize(424, tab_->heightForWidth(424));
            tab_->show();
            rig->queues.at(QStringLiteral("velantrix.recorder"))->drain();
            pump();
        }
        return *tab_;
    }
    // The tab hidden and shown again, as switching to another tab and back does.
    void reshow() {
        tab().hide();
        tab().show();
        pump();
    }
    template <class W = QWidget> W* named(const QString& name) {
        for (W* w : tab().findChildren<W*>())
            if (w->accessibleName() == name) return w;
        ADD_FAILURE() << "no control named " << name.toStdString();
        return nullptr;
    }
    Footnote* note(const QString& start) {
        for (Footnote* f : tab().findChildren<Footnote*>())
            if (f->text().startsWith(start)) return f;
        return nullptr;
    }
    bool shows(QWidget* w) { return w && w->isVisibleTo(&tab()); }
    // The menu's item titles, a separator as "-".
    static QStringList items(MenuField* field) {
        QStringList out;
        for (QAction* a : field->openMenu()->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        field->openMenu()->close();
        return out;
    }
    static void choose(MenuField* field, const QString& title) {
        for (QAction* a : field->openMenu()->actions())
            if (a->text() == title) return a->trigger();
        ADD_FAILURE() << "no item " << title.toStdString();
    }

    std::unique_ptr<ModelRig> rig;
    std::unique_ptr<LookTab> tab_;
    FakeLoginItem* login = nullptr;
};

TEST_F(LookTabTest, ShowsEveryCardInOrderUnderItsSection) {
    QStringList shown;
    QLayout* column = tab().layout();
    for (int i = 0; i < column->count(); ++i) {
        QWidget* w = column->itemAt(i)->widget();
        if (auto* title = qobject_cast<SectionTitle*>(w))
            shown << "# " + title->text();
        else if (w)
            shown << w->accessibleName();
    }
    const QStringList expected = {"# Starting up",
                                  "Starting and quitting",
                                  "# Demo profiles",
                                  "Profiles",
                                  "# Camera",
                                  "Which camera",
                                  "# Recording",
                                  "Sound",
                                  "# Live captions",
                                  "What's said, on stage",
                                  "# When nothing is on stage",
                                  "Idle screen",
                                  "Presenter",
                                  "Hold music",
                                  "# Stage",
                                  "On my own screen",
                                  "Meetings",
                                  "Notifications",
                                  "Changing what's on stage",
                                  "Shape",
                                  "Windows of another shape",
                                  "Around the picture",
                                  "Smoothness"};
    EXPECT_EQ(shown, expected);
    for (OptionCard* card : tab().findChildren<OptionCard*>())
        EXPECT_FALSE(card->collapsible()) << card->accessibleName().toStdString();
}

TEST_F(LookTabTest, ControlsShowOnlyWhileTheirSettingAllows) {
    StageSettings& s = settings();
    s.setRecordVoice(false);
    s.setRecordSound(false);
    auto* microphone = named<MenuField>("Microphone");
    auto* which = named("Which sound is recorded");
    EXPECT_FALSE(shows(microphone));
    EXPECT_FALSE(shows(which));
    EXPECT_FALSE(shows(note("Everything the computer plays")));
    s.setRecordVoice(true);
    EXPECT_TRUE(shows(microphone));
    s.setRecordSound(true);
    EXPECT_TRUE(shows(which));
    EXPECT_TRUE(shows(note("Everything the computer plays")));

    s.setBackdrop(StageSettings::Backdrop::white);
    EXPECT_FALSE(shows(note("A soft, darkened copy")));
    s.setBackdrop(StageSettings::Backdrop::blurred);
    EXPECT_TRUE(shows(note("A soft, darkened copy")));

    // The transition's own controls: length and motion, direction, blur.
    using T = StageSettings::Transition;
    struct Case {
        T transition;
        bool timing, direction, blur;
    } cases[] = {{T::cut, false, false, false}, {T::fade, true, false, false}, {T::zoom, true, false, false},
                 {T::iris, true, false, false}, {T::slide, true, true, false}, {T::flip, true, true, false},
                 {T::cube, true, true, false},  {T::blur, true, false, true}};
    auto* length = named<BrandSlider>("Length");
    auto* motion = named("How the transition moves");
    auto* direction = named("Direction");
    auto* blur = named<BrandSlider>("Blur");
    for (const Case& c : cases) {
        s.setTransition(c.transition);
        const auto name = rawValue(c.transition).toStdString();
        EXPECT_EQ(shows(length), c.timing) << name;
        EXPECT_EQ(shows(motion), c.timing) << name;
        EXPECT_EQ(shows(direction), c.direction) << name;
        EXPECT_EQ(shows(blur), c.blur) << name;
    }
    // Hiding keeps every value.
    s.setTransition(T::slide);
    s.setTransitionTime(1.2);
    s.setTransitionDirection(StageSettings::Direction::up);
    s.setTransition(T::cut);
    s.setTransition(T::slide);
    EXPECT_EQ(s.transitionTime(), 1.2);
    EXPECT_EQ(s.transitionDirection(), StageSettings::Direction::up);
    EXPECT_EQ(qobject_cast<ChoiceBar*>(direction)->selected(), 2);

    auto* size = named("Name tag size");
    s.setNameTagSize(StageSettings::NameTagSize::large);
    s.setNameTagOn(false);
    EXPECT_FALSE(shows(size));
    EXPECT_EQ(s.nameTagSize(), StageSettings::NameTagSize::large);
    s.setNameTagOn(true);
    EXPECT_TRUE(shows(size));
}

TEST_F(LookTabTest, TextsFollowTheirSettings) {
    StageSettings& s = settings();
    tab();
    struct Case {
        std::function<void()> change;
        QString note;
    } cases[] = {
        {[&] { defaults->set(kKeepRunningKey, true); }, "Ctrl+Q closes the windows"},
        {[&] { defaults->set(kKeepRunningKey, false); }, "Ctrl+Q quits."},
        {[&] { s.setSoundStageOnly(true); }, "Only the app whose window is on stage"},
        {[&] { s.setFillStage(true); }, "The picture covers the whole stage."},
        {[&] { s.setFillStage(false); }, "The whole window is always shown."},
    };
    s.setRecordSound(true);
    for (const Case& c : cases) {
        c.change();
        EXPECT_TRUE(shows(note(c.note))) << c.note.toStdString();
    }
    const QString captions =
        "Captions use the microphone chosen under Sound, and are recognised on this computer "
        "only. Nothing you say is sent anywhere.";
    s.setCaptionOthers(false);
    EXPECT_EQ(note("Captions use")->text(), captions);
    s.setCaptionOthers(true);
    EXPECT_TRUE(note("Captions use")->text().startsWith(captions + " The others are heard"));

    // The keep-running switch writes the key the quit decision reads.
    named<SwitchRow>("Keep running in the tray after Ctrl+Q")->click();
    EXPECT_EQ(defaults->boolValue(kKeepRunningKey), true);

    using Spot = StageSettings::NameTagSpot;
    EXPECT_EQ(nameTagPlaceLine(Spot::lower), "Shown at the centre, two thirds down.");
    EXPECT_EQ(nameTagPlaceLine(Spot::centre), "Shown in the centre.");
    EXPECT_EQ(nameTagPlaceLine(Spot::top), "Shown at the top centre.");
    // The sliders' ends as they read.
    s.setTransition(StageSettings::Transition::blur);
    struct End {
        std::function<void()> set;
        const char* slider;
        QString reads;
    } ends[] = {{[&] { s.setTransitionTime(0.2); }, "Length", "0.2 s"},
                {[&] { s.setTransitionTime(1.5); }, "Length", "1.5 s"},
                {[&] { s.setTransitionBlur(0.1); }, "Blur", "10 %"},
                {[&] { s.setTransitionBlur(1.0); }, "Blur", "100 %"}};
    for (const End& e : ends) {
        e.set();
        EXPECT_EQ(named<BrandSlider>(e.slider)->accessibleValue(), e.reads);
    }
}

TEST_F(LookTabTest, DeviceMenusShowTheChosenDeviceOrTheSystemDefault) {
    rig->sim.camera->setDevices({{"cam-1", "Desk Camera"}, {"cam-2", "R&D Camera"}}, "cam-1");
    rig->sim.audioInput->setMicrophones({{"mic-1", "Headset"}}, "mic-1");
    StageSettings& s = settings();
    s.setRecordVoice(true);
    auto* camera = named<MenuField>("Camera");
    EXPECT_EQ(camera->shownText(), "System default");
    EXPECT_EQ(axValue(camera), "System default");
    EXPECT_EQ(items(camera), QStringList({"System default", "Desk Camera", "R&&D Camera"}));
    choose(camera, "R&&D Camera");
    EXPECT_EQ(s.cameraDeviceID(), "cam-2");
    EXPECT_EQ(camera->shownText(), "R&D Camera");
    choose(camera, "System default");
    EXPECT_EQ(s.cameraDeviceID(), "");

    // A device that is gone stays chosen, and the field says the default is used.
    s.setCameraDeviceID("cam-9");
    EXPECT_EQ(camera->shownText(), "System default");
    EXPECT_EQ(s.cameraDeviceID(), "cam-9");

    // Cameras are listed again each time the tab shows; microphones only when it is made.
    auto* microphone = named<MenuField>("Microphone");
    EXPECT_EQ(items(microphone), QStringList({"System default", "Headset"}));
    rig->sim.camera->setDevices({{"cam-9", "Plugged In"}}, "cam-9");
    rig->sim.audioInput->setMicrophones({{"mic-1", "Headset"}, {"mic-2", "Studio"}}, "mic-1");
    reshow();
    rig->queues.at(QStringLiteral("velantrix.recorder"))->drain();
    pump();
    EXPECT_EQ(camera->shownText(), "Plugged In");
    EXPECT_EQ(items(microphone), QStringList({"System default", "Headset"}));
}

TEST_F(LookTabTest, CaptionLanguageMenuShowsAnInstalledChoiceOrTheComputersLanguage) {
    rig->sim.speech->setLocales({"fr-FR", "de-DE"});
    StageSettings& s = settings();
    auto* menu = tab().findChild<CaptionLanguageMenu*>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(axName(menu), "Caption language");
    const auto languages = rig->model->captionLanguages();
    ASSERT_EQ(languages.size(), 2u);
    QStringList expected = {CaptionLanguageMenu::kOwnLanguage, "-"};
    for (const auto& [id, name] : languages)
        expected << name;
    EXPECT_EQ(items(menu), expected);

    for (const QString& stored : {QString(), QStringLiteral("xx-XX")}) {
        s.setCaptionLanguage(stored);
        EXPECT_EQ(menu->shownText(), CaptionLanguageMenu::kOwnLanguage) << stored.toStdString();
    }
    choose(menu, languages[1].second);
    EXPECT_EQ(s.captionLanguage(), languages[1].first);
    EXPECT_EQ(axValue(menu), languages[1].second);
    choose(menu, CaptionLanguageMenu::kOwnLanguage);
    EXPECT_EQ(s.captionLanguage(), "");
}

TEST_F(LookTabTest, LoginSwitchShowsWhatTheSystemDid) {
    tab();
    auto* row = named<SwitchRow>("Open Velantrix when I log in");
    login->refuses = true;
    row->click();
    EXPECT_FALSE(row->isOn());
    Footnote* problem = note("Refused.");
    ASSERT_TRUE(problem);
    EXPECT_TRUE(shows(problem));
    login->refuses = false;
    row->click();
    EXPECT_TRUE(row->isOn());
    EXPECT_TRUE(login->systemOn);
    EXPECT_FALSE(shows(problem));

    // Changed outside the program: the next showing of the tab reads it again.
    login->systemOn = false;
    reshow();
    EXPECT_FALSE(row->isOn());
}

TEST_F(LookTabTest, LeavingTheTabEndsAHoldMusicPreviewOnly) {
    tab();
    reshow();
    EXPECT_FALSE(rig->model->musicPreviewing()) << "hiding with no preview starts none";
    rig->model->toggleMusicPreview();
    ASSERT_TRUE(rig->model->musicPreviewing());
    tab().hide();
    EXPECT_FALSE(rig->model->musicPreviewing());
}

TEST_F(LookTabTest, GrabsInBothAppearances) {
    for (auto appearance : {Appearance::dark, Appearance::light}) {
        tab_.reset();
        rig->model->services().theme->setAppearance(appearance);
        const QImage img = regrab(tab());
        img.save(QDir(outputFolder())
                     .filePath(QStringLiteral("look-tab-%1.png")
                                   .arg(appearance == Appearance::dark ? "dark" : "light")));
        const QColor background = Palette::windowBackground().resolve(appearance);
        const QColor card = over(Palette::cardFill().resolve(appearance), background);
        // Cards stand one below the other across the full width, the window showing between them.
        int lastBottom = -1;
        for (OptionCard* c : tab().findChildren<OptionCard*>()) {
            const QRect r = c->geometry();
            const auto name = c->accessibleName().toStdString();
            EXPECT_EQ(r.width(), tab().width()) << name;
            EXPECT_GT(r.top(), lastBottom) << name;
            EXPECT_TRUE(near(pixel(img, r.left() + 6, r.bottom() - 6), card)) << name;
            EXPECT_TRUE(near(pixel(img, r.center().x(), r.top() - 3), background)) << name;
            lastBottom = r.bottom();
        }
        // No footnote is cut short.
        for (Footnote* f : tab().findChildren<Footnote*>())
            if (f->isVisibleTo(&tab()))
                EXPECT_GE(f->height(), f->heightForWidth(f->width())) << f->text().toStdString();
    }
}

} // namespace vx::test

#include "stage/elements/ElementStage.h"
#include "stage/elements/IdleScreen.h"
#include "stage/elements/IdleScreenText.h"
#include "stage/elements/StagePresenterCard.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(CountdownText, DigitsRoundUpAndGrowAnHourFieldFromOneHour) {
    const struct {
        qint64 ms;
        std::optional<QString> digits;
    } cases[] = {
        {3'599'000, "59:59"},
        {3'600'000, "1:00:00"},
        {59'300, "1:00"},
        {200, "0:01"},
        {1, "0:01"},
        {0, std::nullopt},
        {-5'000, std::nullopt},
        {36'000'000, "10:00:00"},
        {3'599'001, "1:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(countdownDigits(c.ms), c.digits) << c.ms;
}

TEST(CountdownText, HeadingFollowsTheEnd) {
    EXPECT_EQ(countdownHeading(false, false, "Back soon", "Starting soon"), "Back soon");
    EXPECT_EQ(countdownHeading(true, true, "Back soon", "Starting soon"), "Starting soon");
    EXPECT_EQ(countdownHeading(true, false, "Back soon", "Starting soon"), "Starting now");
}

TEST(CountdownText, InitialsOfTheFirstTwoWords) {
    const std::pair<QString, QString> cases[] = {
        {"ada king lovelace", "AK"},
        {"Ada", "A"},
        {"  grace   hopper ", "GH"},
        {"", ""},
        {"   ", ""},
        {QStringLiteral("\U0001D49C lice"), QStringLiteral("\U0001D49CL")},
    };
    for (const auto& [name, initials] : cases)
        EXPECT_EQ(initialsOf(name), initials) << name.toStdString();
}

QImage picture(QSize size, QColor colour = Qt::red) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(colour);
    return img;
}

// The idle screen alone on a 1280 × 720 stage, laid out over black after each change.
struct IdleStage : ElementStage {
    IdleScreen idle{state, sim.clock};
    QColor backdrop = Qt::black;
    explicit IdleStage(QSizeF size = QSizeF(1280, 720)) : ElementStage(size) {
        add({idle.idleBackgroundLayer(), idle.idleImageLayer(), idle.idleTitleLayer(), idle.idleSubtitleLayer(),
             idle.countdownLayer()});
        tune([](IdleLook& s) { s.idleTitle = "Back in a moment"; });
    }
    template <class Change> void tune(Change change) {
        IdleLook look = idle.look();
        change(look);
        idle.apply(look);
        layout();
    }
    void layout(double cardTop = 0) {
        withoutActions([&] { idle.layout(backdrop, cardTop); });
    }
    void countdown(std::optional<double> seconds) {
        idle.setCountdownEnd(seconds ? std::optional(sim.clock->wallNow().addMSecs(qint64(*seconds * 1000)))
                                     : std::nullopt);
        layout();
    }
    QRectF frame(const Layer::Ptr& l) const { return l->frame(); }
};

TEST(IdleScreen, LogoAndImageSizes) {
    const struct {
        const char* what;
        QSizeF stage;
        QSize image; // empty: the program's logo
        bool countdown;
        QSizeF box;
    } cases[] = {
        {"logo", {1280, 720}, {}, false, {187.2, 187.2}},
        {"logo beside a countdown", {1280, 720}, {}, true, {115.2, 115.2}},
        {"logo on a tall stage", {2133, 1200}, {}, false, {200, 200}},
        {"wide image", {1280, 720}, {1000, 200}, false, {768, 153.6}},
        {"small image grows", {1280, 720}, {100, 100}, false, {360, 360}},
        {"empty image", {1280, 720}, {0, 0}, false, {187.2, 187.2}},
    };
    for (const auto& c : cases) {
        IdleStage f(c.stage);
        f.tune([&](IdleLook& s) { s.idleImage = c.image.isEmpty() ? QImage() : picture(c.image); });
        if (c.countdown) f.countdown(600);
        const QRectF logo = f.frame(f.idle.idleImageLayer());
        EXPECT_FALSE(f.idle.idleImageLayer()->isHidden()) << c.what;
        EXPECT_NEAR(logo.width(), c.box.width(), 1e-6) << c.what;
        EXPECT_NEAR(logo.height(), c.box.height(), 1e-6) << c.what;
        EXPECT_NEAR(logo.center().x(), c.stage.width() / 2, 1e-6) << c.what;
        // The program's own logo is drawn when no image of the presenter's has a size.
        const QImage shown = f.idle.idleImageLayer()->contents();
        ASSERT_FALSE(shown.isNull()) << c.what;
        if (c.image.isEmpty())
            EXPECT_GT(shown.pixelColor(shown.width() / 2, shown.height() * 3 / 4).alpha(), 0);
    }
}

TEST(IdleScreen, ATitleAloneIsCentredAndAnEmptyOneTakesNoRoom) {
    IdleStage f;
    f.tune([](IdleLook& s) { s.idleLogoHidden = true; });
    EXPECT_TRUE(f.idle.idleImageLayer()->isHidden());
    EXPECT_NEAR(f.frame(f.idle.idleTitleLayer()).center().y(), 360, 1e-6);
    EXPECT_EQ(f.idle.idleTitleLayer()->string(), "Back in a moment");

    f.tune([](IdleLook& s) {
        s.idleLogoHidden = false;
        s.idleTitle.clear();
        s.idleSubtitle = "See you soon";
    });
    EXPECT_TRUE(f.idle.idleTitleLayer()->isHidden());
    // Logo, gap and subtitle only: the logo's bottom plus the gap is the subtitle's top.
    const QRectF logo = f.frame(f.idle.idleImageLayer()), subtitle = f.frame(f.idle.idleSubtitleLayer());
    EXPECT_NEAR(logo.y() - 0.04 * 720, subtitle.y() + subtitle.height(), 1e-6);
    EXPECT_NEAR((logo.y() + logo.height() + subtitle.y()) / 2, 360, 1e-6);
}

TEST(IdleScreen, CountdownRunsOutIntoStartingNow) {
    IdleStage f;
    f.countdown(59.3);
    EXPECT_EQ(f.idle.idleTitleLayer()->string(), "Starting soon");
    EXPECT_EQ(f.idle.countdownLayer()->string(), "1:00");
    EXPECT_FALSE(f.idle.countdownLayer()->isHidden());
    // Top to bottom: logo, title, digits.
    EXPECT_GT(f.frame(f.idle.idleTitleLayer()).y(), f.frame(f.idle.countdownLayer()).y());
    EXPECT_GT(f.frame(f.idle.idleImageLayer()).y(), f.frame(f.idle.idleTitleLayer()).y());

    f.advance(59.1);
    f.layout();
    EXPECT_EQ(f.idle.countdownLayer()->string(), "0:01");
    f.advance(0.3);
    f.layout();
    EXPECT_EQ(f.idle.idleTitleLayer()->string(), "Starting now");
    EXPECT_TRUE(f.idle.countdownLayer()->isHidden());
    EXPECT_NEAR(f.frame(f.idle.idleImageLayer()).height(), 187.2, 1e-6); // the logo grows back

    f.countdown(std::nullopt);
    EXPECT_EQ(f.idle.idleTitleLayer()->string(), "Back in a moment");
}

TEST(IdleScreen, TheColumnStaysAboveTheCardButNeverPastTheTop) {
    IdleStage f;
    f.tune([](IdleLook& s) {
        s.idleSubtitle = "We start at ten";
        s.idleImage = picture(QSize(100, 100));
    });
    f.layout(150);
    EXPECT_NEAR(f.frame(f.idle.idleSubtitleLayer()).y(), 150, 1e-6);
    f.countdown(600); // digits make the column too tall to sit on the card
    f.layout(150);
    const QRectF logo = f.frame(f.idle.idleImageLayer());
    EXPECT_NEAR(logo.y() + logo.height(), 720, 1e-6);
}

TEST(IdleScreen, TextColourFollowsTheBackdropUnlessABackgroundShows) {
    const struct {
        QColor backdrop;
        bool background;
        QColor text;
    } cases[] = {
        {Qt::white, false, QColor::fromRgbF(0.1f, 0.1f, 0.1f)},
        {Qt::black, false, Qt::white},
        {QColor(0x1c, 0x24, 0x3a), false, Qt::white},
        {Qt::white, true, Qt::white},
    };
    for (const auto& c : cases) {
        IdleStage f;
        f.backdrop = c.backdrop;
        f.tune([&](IdleLook& s) {
            if (c.background) s.idleBackground = picture(QSize(64, 36));
        });
        EXPECT_EQ(f.idle.textColour(c.backdrop).rgb(), c.text.rgb()) << c.backdrop.name().toStdString();
        EXPECT_EQ(f.idle.idleTitleLayer()->foregroundColor().rgb(), c.text.rgb());
        EXPECT_NEAR(f.idle.idleTitleLayer()->foregroundColor().alphaF(), 0.9, 0.01);
        EXPECT_NEAR(f.idle.idleTitleLayer()->shadowOpacity(), c.background ? 0.45 : 0, 1e-6);
    }
}

TEST(IdleScreen, BackgroundPictureUnderTheScrim) {
    IdleStage f(QSizeF(320, 180));
    f.tune([](IdleLook& s) {
        s.idleBackground = picture(QSize(64, 36), QColor(200, 0, 0));
        s.idleBackgroundShade = 0.5;
    });
    EXPECT_FALSE(f.idle.idleBackgroundLayer()->isHidden());
    EXPECT_NEAR(f.at(4, 4).red(), 100, 3);
}

struct VideoStage : IdleStage {
    QList<std::optional<QUrl>> files;
    QList<bool> playing;
    VideoStage() {
        idle.onVideoChange = [this](const std::optional<QUrl>& url) { files << url; };
        idle.onVideoPlaying = [this](bool on) { playing << on; };
    }
    void video(const char* file) {
        tune([&](IdleLook& s) {
            s.idleBackgroundVideo = file ? std::optional(QUrl::fromLocalFile(file)) : std::nullopt;
        });
    }
    void poster(const QImage& poster) {
        if (idle.setVideoPoster(poster)) layout();
    }
};

TEST(IdleScreen, AVideoPlaysOnlyWhileTheIdleScreenShowsAndDropsItsPosterWhenReplaced) {
    VideoStage f;
    f.video("/media/a.mp4");
    EXPECT_EQ(f.files, (QList<std::optional<QUrl>>{QUrl::fromLocalFile("/media/a.mp4")}));
    EXPECT_EQ(f.playing, QList<bool>{true});
    EXPECT_FALSE(f.idle.idleBackgroundLayer()->isHidden());
    EXPECT_TRUE(f.idle.idleBackgroundLayer()->contents().isNull()); // no poster yet

    const QImage poster = picture(QSize(64, 36), Qt::blue);
    f.poster(poster);
    EXPECT_EQ(f.idle.idleBackgroundLayer()->contents(), poster);
    f.idle.setVideoFrame(picture(QSize(64, 36), Qt::green));
    EXPECT_FALSE(f.idle.idleVideoLayer()->contents().isNull());

    f.state.hasPicture = true;
    f.layout();
    EXPECT_EQ(f.playing, (QList<bool>{true, false}));
    for (const auto& l : {f.idle.idleBackgroundLayer(), f.idle.idleImageLayer(), Layer::Ptr(f.idle.idleTitleLayer()),
                          Layer::Ptr(f.idle.idleSubtitleLayer()), Layer::Ptr(f.idle.countdownLayer())})
        EXPECT_TRUE(l->isHidden());
    f.state.hasPicture = false;
    f.layout();
    EXPECT_EQ(f.playing, (QList<bool>{true, false, true}));

    f.video("/media/b.mp4");
    EXPECT_EQ(f.files.size(), 2);
    EXPECT_TRUE(f.idle.idleBackgroundLayer()->contents().isNull());
    EXPECT_TRUE(f.idle.idleVideoLayer()->contents().isNull());
    f.video(nullptr);
    EXPECT_EQ(f.files.last(), std::nullopt);
    EXPECT_TRUE(f.idle.idleBackgroundLayer()->isHidden());
    f.poster(poster); // a late poster with no video left
    EXPECT_TRUE(f.idle.idleBackgroundLayer()->contents().isNull());
}

// --- the presenter card

struct CardStage : ElementStage {
    StagePresenterCard card{state};
    CardStage() { add({card.presenterCard()}); }
    double show(const PresenterLook& look) {
        card.apply(look);
        card.setShown(true);
        double top = 0;
        withoutActions([&] { top = card.layout(); });
        return top;
    }
};

TEST(StagePresenterCard, SitsInItsSpotAndAtTheBottomGivesTheColumnItsLowestHeight) {
    CardStage s;
    const StagePresenter ada{"Ada Lovelace", "Engineer", {}, {}};
    const double top = s.show({ada, StageSettingsTypes::PresenterSpot::bottom});
    const QRectF card = s.card.presenterCard()->frame();
    EXPECT_NEAR(card.center().x(), 640, 0.5);
    EXPECT_EQ(card.y(), 36); // the 0.05 H margin, whole points
    EXPECT_NEAR(top, card.y() + card.height() + 0.04 * 720, 1e-6);
    EXPECT_EQ(s.show({ada, StageSettingsTypes::PresenterSpot::topRight}), 0);
    EXPECT_NEAR(s.card.presenterCard()->frame().right(), 1280 - 36, 1);
}

TEST(StagePresenterCard, Avatar) {
    CardStage s;
    const auto card = [&](StagePresenter p) { s.show({p}); };
    card({"ada king lovelace", "Engineer", {}, {}});
    EXPECT_EQ(s.card.presenterInitialsLabel()->string(), "AK");
    EXPECT_FALSE(s.card.presenterInitials()->isHidden());
    EXPECT_TRUE(s.card.presenterPhoto()->isHidden());
    EXPECT_NEAR(s.card.presenterInitials()->frame().width(), 0.085 * 720, 1e-6);

    card({"", "Engineer", picture(QSize(50, 50)), {}});
    EXPECT_FALSE(s.card.presenterPhoto()->isHidden());
    EXPECT_TRUE(s.card.presenterInitials()->isHidden());

    // No photo and no name: no avatar, the text starts at the padding.
    card({"", "Engineer", {}, {}});
    EXPECT_TRUE(s.card.presenterPhoto()->isHidden());
    EXPECT_TRUE(s.card.presenterInitials()->isHidden());
    const double e = std::ceil(1.35 * std::max(10.0, 0.021 * 720));
    EXPECT_NEAR(s.card.presenterDetail()->frame().x(), 0.24 * e, 1e-6);

    // A logo without height takes no room.
    card({"Ada", "", {}, picture(QSize(40, 0))});
    EXPECT_TRUE(s.card.presenterLogo()->isHidden());
    EXPECT_EQ(s.card.presenterLogo()->frame().width(), 0);

    // Without a presenter, or while a picture shows, there is no card.
    EXPECT_EQ(s.show({}), 0);
    EXPECT_TRUE(s.card.presenterCard()->isHidden());
    s.show({StagePresenter{"Ada", "", {}, {}}});
    s.card.setShown(false);
    EXPECT_TRUE(s.card.presenterCard()->isHidden());
}

} // namespace
} // namespace vx

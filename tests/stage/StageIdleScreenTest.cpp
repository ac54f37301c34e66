#include "stage/IdleScreenText.h"
#include "stage/StageFixture.h"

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

// A 1280 × 720 stage showing the idle screen.
struct IdleFixture : StageFixture {
    IdleFixture(QSizeF size = QSizeF(1280, 720)) : StageFixture(size) {
        tune([](StageView::Settings& s) { s.idleTitle = "Back in a moment"; });
    }
    QRectF frame(const Layer::Ptr& l) const { return l->frame(); }
    QDateTime in(double seconds) const { return sim.clock->wallNow().addMSecs(qint64(seconds * 1000)); }
    // The column's lowest edge: the subtitle's bottom.
    double columnBottom() const { return view.idleSubtitleLayer->frame().y(); }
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
        IdleFixture f(c.stage);
        f.tune(
            [&](StageView::Settings& s) { s.idleImage = c.image.isEmpty() ? QImage() : picture(c.image); });
        if (c.countdown) f.view.setCountdownEnd(f.in(600));
        const QRectF logo = f.frame(f.view.idleImageLayer);
        EXPECT_FALSE(f.view.idleImageLayer->isHidden()) << c.what;
        EXPECT_NEAR(logo.width(), c.box.width(), 1e-6) << c.what;
        EXPECT_NEAR(logo.height(), c.box.height(), 1e-6) << c.what;
        EXPECT_NEAR(logo.center().x(), c.stage.width() / 2, 1e-6) << c.what;
        // The program's own logo is drawn when no image of the presenter's has a size.
        const QImage shown = f.view.idleImageLayer->contents();
        ASSERT_FALSE(shown.isNull()) << c.what;
        if (c.image.isEmpty())
            EXPECT_GT(shown.pixelColor(shown.width() / 2, shown.height() * 3 / 4).alpha(), 0);
    }
}

TEST(IdleScreen, ATitleAloneIsCentredAndAnEmptyOneTakesNoRoom) {
    IdleFixture f;
    f.tune([](StageView::Settings& s) { s.idleLogoHidden = true; });
    EXPECT_TRUE(f.view.idleImageLayer->isHidden());
    EXPECT_NEAR(f.frame(f.view.idleTitleLayer).center().y(), 360, 1e-6);
    EXPECT_EQ(f.view.idleTitleLayer->string(), "Back in a moment");

    f.tune([](StageView::Settings& s) {
        s.idleLogoHidden = false;
        s.idleTitle.clear();
        s.idleSubtitle = "See you soon";
    });
    EXPECT_TRUE(f.view.idleTitleLayer->isHidden());
    // Logo, gap and subtitle only: the logo's bottom plus the gap is the subtitle's top.
    const QRectF logo = f.frame(f.view.idleImageLayer), subtitle = f.frame(f.view.idleSubtitleLayer);
    EXPECT_NEAR(logo.y() - 0.04 * 720, subtitle.y() + subtitle.height(), 1e-6);
    EXPECT_NEAR((logo.y() + logo.height() + subtitle.y()) / 2, 360, 1e-6);
}

TEST(IdleScreen, CountdownRunsOutIntoStartingNow) {
    IdleFixture f;
    f.view.setCountdownEnd(f.in(59.3));
    EXPECT_EQ(f.view.idleTitleLayer->string(), "Starting soon");
    EXPECT_EQ(f.view.countdownLayer->string(), "1:00");
    EXPECT_FALSE(f.view.countdownLayer->isHidden());
    // Top to bottom: logo, title, digits.
    EXPECT_GT(f.frame(f.view.idleTitleLayer).y(), f.frame(f.view.countdownLayer).y());
    EXPECT_GT(f.frame(f.view.idleImageLayer).y(), f.frame(f.view.idleTitleLayer).y());

    f.advance(59.1);
    f.view.countdownTimerFired();
    EXPECT_EQ(f.view.countdownLayer->string(), "0:01");
    f.advance(0.3);
    f.view.countdownTimerFired();
    EXPECT_EQ(f.view.idleTitleLayer->string(), "Starting now");
    EXPECT_TRUE(f.view.countdownLayer->isHidden());
    EXPECT_NEAR(f.frame(f.view.idleImageLayer).height(), 187.2, 1e-6); // the logo grows back

    f.view.setCountdownEnd(std::nullopt);
    EXPECT_EQ(f.view.idleTitleLayer->string(), "Back in a moment");
}

TEST(IdleScreen, APresenterCardAtTheBottomLiftsTheColumnButNeverPastTheTop) {
    IdleFixture f;
    f.tune([](StageView::Settings& s) {
        s.idleSubtitle = "We start at ten";
        s.idleImage = picture(QSize(100, 100));
        s.presenter = StageView::Presenter{"Ada Lovelace", "Engineer", {}, {}};
        s.presenterSpot = StageView::PresenterSpot::bottom;
    });
    const QRectF card = f.frame(f.view.presenterCard);
    EXPECT_NEAR(card.center().x(), 640, 0.5);
    EXPECT_EQ(card.y(), 36); // the 0.05 H margin, whole points
    EXPECT_NEAR(f.columnBottom(), card.y() + card.height() + 0.04 * 720, 1e-6);

    f.view.setCountdownEnd(f.in(600)); // digits make the column too tall to sit on the card
    const QRectF logo = f.frame(f.view.idleImageLayer);
    EXPECT_NEAR(logo.y() + logo.height(), 720, 1e-6);

    f.tune([](StageView::Settings& s) { s.presenterSpot = StageView::PresenterSpot::topRight; });
    EXPECT_NEAR(f.frame(f.view.presenterCard).x() + f.frame(f.view.presenterCard).width(), 1280 - 36, 1);
}

TEST(IdleScreen, PresenterCardAvatar) {
    IdleFixture f;
    const auto card = [&](StageView::Presenter p) {
        f.tune([&](StageView::Settings& s) { s.presenter = p; });
    };
    card({"ada king lovelace", "Engineer", {}, {}});
    EXPECT_EQ(f.view.presenterInitialsLabel->string(), "AK");
    EXPECT_FALSE(f.view.presenterInitials->isHidden());
    EXPECT_TRUE(f.view.presenterPhoto->isHidden());
    EXPECT_NEAR(f.frame(f.view.presenterInitials).width(), 0.085 * 720, 1e-6);

    card({"", "Engineer", picture(QSize(50, 50)), {}});
    EXPECT_FALSE(f.view.presenterPhoto->isHidden());
    EXPECT_TRUE(f.view.presenterInitials->isHidden());

    // No photo and no name: no avatar, the text starts at the padding.
    card({"", "Engineer", {}, {}});
    EXPECT_TRUE(f.view.presenterPhoto->isHidden());
    EXPECT_TRUE(f.view.presenterInitials->isHidden());
    const double e = std::ceil(1.35 * std::max(10.0, 0.021 * 720));
    EXPECT_NEAR(f.frame(f.view.presenterDetail).x(), 0.24 * e, 1e-6);

    // A logo without height takes no room.
    card({"Ada", "", {}, picture(QSize(40, 0))});
    EXPECT_TRUE(f.view.presenterLogo->isHidden());
    EXPECT_EQ(f.frame(f.view.presenterLogo).width(), 0);

    f.tune([](StageView::Settings& s) { s.presenter.reset(); });
    EXPECT_TRUE(f.view.presenterCard->isHidden());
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
        IdleFixture f;
        f.tune([&](StageView::Settings& s) {
            s.backdrop = c.backdrop;
            if (c.background) s.idleBackground = picture(QSize(64, 36));
        });
        EXPECT_EQ(f.view.idleTextColour().rgb(), c.text.rgb()) << c.backdrop.name().toStdString();
        EXPECT_EQ(f.view.idleTitleLayer->foregroundColor().rgb(), c.text.rgb());
        EXPECT_NEAR(f.view.idleTitleLayer->foregroundColor().alphaF(), 0.9, 0.01);
        EXPECT_NEAR(f.view.idleTitleLayer->shadowOpacity(), c.background ? 0.45 : 0, 1e-6);
    }
}

TEST(IdleScreen, BackgroundPictureUnderTheScrim) {
    IdleFixture f(QSizeF(320, 180));
    f.tune([](StageView::Settings& s) {
        s.idleBackground = picture(QSize(64, 36), QColor(200, 0, 0));
        s.idleBackgroundShade = 0.5;
    });
    EXPECT_FALSE(f.view.idleBackgroundLayer->isHidden());
    EXPECT_NEAR(f.at(4, 4).red(), 100, 3);
}

struct VideoFixture : IdleFixture {
    QList<std::optional<QUrl>> files;
    QList<bool> playing;
    VideoFixture() {
        view.onIdleVideoChange = [this](const std::optional<QUrl>& url) { files << url; };
        view.onIdleVideoPlaying = [this](bool on) { playing << on; };
    }
    void video(const char* file) {
        tune([&](StageView::Settings& s) {
            s.idleBackgroundVideo = file ? std::optional(QUrl::fromLocalFile(file)) : std::nullopt;
        });
    }
};

TEST(IdleScreen, AVideoPlaysOnlyWhileTheIdleScreenShowsAndDropsItsPosterWhenReplaced) {
    VideoFixture f;
    f.video("/media/a.mp4");
    EXPECT_EQ(f.files, (QList<std::optional<QUrl>>{QUrl::fromLocalFile("/media/a.mp4")}));
    EXPECT_EQ(f.playing, QList<bool>{true});
    EXPECT_FALSE(f.view.idleBackgroundLayer->isHidden());
    EXPECT_TRUE(f.view.idleBackgroundLayer->contents().isNull()); // no poster yet

    const QImage poster = picture(QSize(64, 36), Qt::blue);
    f.view.setIdleVideoPoster(poster);
    EXPECT_EQ(f.view.idleBackgroundLayer->contents(), poster);
    f.view.setIdleVideoFrame(picture(QSize(64, 36), Qt::green));
    EXPECT_FALSE(f.view.idleVideoLayer->contents().isNull());

    f.view.setHasPicture(true);
    EXPECT_EQ(f.playing, (QList<bool>{true, false}));
    for (const auto& l :
         {f.view.idleBackgroundLayer, f.view.idleImageLayer, Layer::Ptr(f.view.idleTitleLayer),
          Layer::Ptr(f.view.idleSubtitleLayer), Layer::Ptr(f.view.countdownLayer), f.view.presenterCard})
        EXPECT_TRUE(l->isHidden());
    f.view.setHasPicture(false);
    EXPECT_EQ(f.playing, (QList<bool>{true, false, true}));

    f.video("/media/b.mp4");
    EXPECT_EQ(f.files.size(), 2);
    EXPECT_TRUE(f.view.idleBackgroundLayer->contents().isNull());
    EXPECT_TRUE(f.view.idleVideoLayer->contents().isNull());
    f.video(nullptr);
    EXPECT_EQ(f.files.last(), std::nullopt);
    EXPECT_TRUE(f.view.idleBackgroundLayer->isHidden());
    f.view.setIdleVideoPoster(poster); // a late poster with no video left
    EXPECT_TRUE(f.view.idleBackgroundLayer->contents().isNull());
}

} // namespace
} // namespace vx

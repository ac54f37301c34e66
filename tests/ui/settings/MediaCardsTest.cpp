#include "CardTestSupport.h"
#include "controls/BrandField.h"
#include "controls/ChoiceBar.h"
#include "controls/LabeledSlider.h"
#include "controls/PillButton.h"
#include "controls/SwitchRow.h"
#include "ui/settings/BackgroundGallery.h"
#include "ui/settings/HoldMusicCard.h"
#include "ui/settings/IdleScreenCard.h"
#include "ui/settings/PhotoFramer.h"
#include "ui/settings/PositionPicker.h"
#include "ui/settings/PresenterCard.h"

#include <QFile>
#include <QPainter>

namespace vx::test {

using Logo = StageSettings::IdleLogo;

class MediaCardsTest : public CardTest {
protected:
    // The card's fill just inside its border, over the window.
    void expectCardFill(const QImage& img, Appearance appearance) {
        const QColor fill = over(Palette::cardFill().resolve(appearance));
        EXPECT_TRUE(near(pixel(img, 5, img.height() / 2), fill));
        EXPECT_TRUE(near(pixel(img, img.width() - 5, 20), fill));
    }
    static QImage solid(QSize size, QColor colour) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        return img;
    }
};

TEST_F(MediaCardsTest, MyPictureWithoutAPictureOpensTheChooserAndCancellingKeepsTheChoice) {
    auto& idle = make<IdleScreenCard>();
    ASSERT_EQ(settings().idleLogo(), Logo::app);
    EXPECT_FALSE(shownIn(idle.changePicture(), &idle));

    idle.logoBar()->cells()[1]->click();
    QFileDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), "Choose a picture or logo to show when nothing is on stage.");
    panel->reject();
    pump();
    EXPECT_EQ(settings().idleLogo(), Logo::app);
    EXPECT_EQ(idle.logoBar()->selected(), 0);
    EXPECT_FALSE(shownIn(idle.changePicture(), &idle));

    // What the model leaves after a picture was copied.
    settings().setIdleImageName(QStringLiteral("idle-1700000000.png"));
    settings().setIdleLogo(Logo::own);
    EXPECT_EQ(idle.logoBar()->selected(), 1);
    EXPECT_TRUE(shownIn(idle.changePicture(), &idle));
    idle.logoBar()->cells()[2]->click();
    pump();
    EXPECT_EQ(settings().idleLogo(), Logo::none);
    EXPECT_FALSE(shownIn(idle.changePicture(), &idle));
}

TEST_F(MediaCardsTest, BackgroundButtonsFollowTheStoredBackground) {
    auto& idle = make<IdleScreenCard>();
    const struct {
        const char* name;
        const char* first;
        bool clearShown;
    } cases[] = {
        {"", "Use your own", false},
        {"builtin:ocean", "Use your own", true},
        {"background-1700000000.mp4", "Change your own", true},
    };
    for (const auto& c : cases) {
        settings().setIdleBackgroundName(QString::fromLatin1(c.name));
        EXPECT_EQ(idle.ownBackground()->title(), c.first) << c.name;
        EXPECT_EQ(shownIn(idle.noBackground(), &idle), c.clearShown) << c.name;
    }

    // A tile makes its background the idle one; "No background" leaves only the first button.
    QTest::mouseClick(idle.gallery()->tiles()[3], Qt::LeftButton);
    EXPECT_EQ(settings().idleBackgroundName(), "builtin:ocean");
    idle.noBackground()->click();
    EXPECT_EQ(settings().idleBackgroundName(), "");
    EXPECT_EQ(idle.ownBackground()->title(), "Use your own");
    EXPECT_FALSE(shownIn(idle.noBackground(), &idle));
}

TEST_F(MediaCardsTest, GalleryLightsOnlyTheChosenBuiltInBackground) {
    auto& idle = make<IdleScreenCard>();
    const auto& tiles = idle.gallery()->tiles();
    ASSERT_EQ(tiles.size(), 10);
    EXPECT_EQ(tiles[2]->toolTip(), "Aurora");
    EXPECT_EQ(axName(tiles[2]), "Background: Aurora");
    // Two rows of five in list order.
    EXPECT_EQ(tiles[4]->y(), tiles[0]->y());
    EXPECT_GT(tiles[5]->y(), tiles[0]->y());
    EXPECT_EQ(tiles[5]->x(), tiles[0]->x());

    const struct {
        const char* name;
        int lit;
    } cases[] = {{"builtin:ocean", 3}, {"", -1}, {"background-1700000000.mov", -1}, {"builtin:lava", -1}};
    for (const auto& c : cases) {
        settings().setIdleBackgroundName(QString::fromLatin1(c.name));
        for (int i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i]->selected(), i == c.lit) << c.name << " " << i;
            EXPECT_EQ(ax(tiles[i])->state().selected, i == c.lit) << c.name << " " << i;
        }
    }
    // The chosen tile again: the same name, nothing built in removed.
    settings().setIdleBackgroundName(QStringLiteral("builtin:ocean"));
    QTest::mouseClick(tiles[3], Qt::LeftButton);
    EXPECT_EQ(settings().idleBackgroundName(), "builtin:ocean");
}

TEST_F(MediaCardsTest, PresenterDetailsShowOnlyWhileTheCardIsOnAndNameThePlace) {
    auto& presenter = make<PresenterCard>();
    EXPECT_FALSE(shownIn(presenter.details(), &presenter));
    presenter.presenterSwitch()->click();
    EXPECT_TRUE(settings().presenterOn());
    EXPECT_TRUE(shownIn(presenter.details(), &presenter));

    settings().setPresenterSpot(StageSettings::PresenterSpot::bottom);
    EXPECT_EQ(presenter.spotText(), "Shown in the bottom centre.");
    QTest::mouseClick(presenter.spotPicker()->dots()[1], Qt::LeftButton);
    EXPECT_EQ(settings().presenterSpot(), StageSettings::PresenterSpot::topRight);
    EXPECT_EQ(presenter.spotText(), "Shown in the top right.");
}

// A line break or tab pasted into the heading is stored as a space; the field shows what is stored,
// also when that is what it held already, and the cursor stays after the paste.
TEST_F(MediaCardsTest, APastedLineBreakShowsInTheHeadingAsTheSpaceItIsStoredAs) {
    auto& idle = make<IdleScreenCard>();
    BrandField* heading = nullptr;
    for (auto* field : idle.findChildren<BrandField*>())
        if (field->accessibleName() == "Heading") heading = field;
    ASSERT_TRUE(heading);
    heading->selectAll();
    heading->insert("Back soon");
    for (const QString pasted : {"\n", "\u2028"}) {
        heading->setSelection(4, 1);
        heading->insert(pasted);
        EXPECT_EQ(settings().idleTitle(), "Back soon");
        EXPECT_EQ(heading->text(), "Back soon");
        EXPECT_EQ(heading->cursorPosition(), 5);
    }
    heading->setCursorPosition(4);
    heading->insert("\t");
    EXPECT_EQ(settings().idleTitle(), "Back  soon");
    EXPECT_EQ(heading->text(), "Back  soon");
    EXPECT_EQ(heading->cursorPosition(), 5);
}

TEST_F(MediaCardsTest, PhotoAndLogoButtonsFollowTheStoredNames) {
    settings().setPresenterOn(true);
    auto& presenter = make<PresenterCard>();
    EXPECT_EQ(presenter.photoButton()->title(), "Choose a photo");
    EXPECT_FALSE(shownIn(presenter.initialsButton(), &presenter));
    EXPECT_EQ(presenter.framer(), nullptr);

    // A readable photo brings the framer; one that cannot be read shows none, but the buttons
    // still follow the stored name.
    const QString file = mediaFile(QStringLiteral("presenter-1.png"), solid({300, 200}, Qt::red));
    const struct {
        const char* name;
        bool framer;
    } photos[] = {{"presenter-1.png", true}, {"presenter-2.png", false}};
    for (const auto& p : photos) {
        settings().setPresenterPhotoName(QString::fromLatin1(p.name));
        rig->settlePictures();
        EXPECT_EQ(presenter.framer() != nullptr, p.framer) << p.name;
        EXPECT_EQ(presenter.photoButton()->title(), "Change photo");
        EXPECT_TRUE(shownIn(presenter.initialsButton(), &presenter));
    }
    settings().setPresenterPhotoName(QStringLiteral("presenter-1.png"));
    presenter.initialsButton()->click();
    EXPECT_EQ(settings().presenterPhotoName(), "");
    EXPECT_EQ(presenter.framer(), nullptr);
    EXPECT_FALSE(QFile::exists(file)) << "the copy goes with the choice";
    EXPECT_EQ(presenter.photoButton()->title(), "Choose a photo");

    EXPECT_EQ(presenter.logoButton()->title(), "Add a company logo");
    EXPECT_FALSE(shownIn(presenter.noLogoButton(), &presenter));
    settings().setPresenterLogoName(QStringLiteral("logo-1.png"));
    EXPECT_EQ(presenter.logoButton()->title(), "Change logo");
    presenter.noLogoButton()->click();
    EXPECT_EQ(settings().presenterLogoName(), "");
    EXPECT_FALSE(shownIn(presenter.noLogoButton(), &presenter));
}

TEST_F(MediaCardsTest, MusicCardShowsTheTrackThePreviewAndTheVolume) {
    settings().setMusicTrack(QStringLiteral("music-1700000000.m4a"));
    auto& music = make<HoldMusicCard>();
    EXPECT_EQ(music.trackBar()->selected(), -1);
    EXPECT_EQ(music.ownButton()->title(), "Change your own");
    music.trackBar()->cells()[2]->click();
    EXPECT_EQ(settings().musicTrack(), "builtin:clouds");
    EXPECT_EQ(music.trackBar()->selected(), 2);
    EXPECT_EQ(music.ownButton()->title(), "Use your own");

    for (const auto& [volume, text] : {std::pair{0.0, "0 %"}, {1.0, "100 %"}, {0.5, "50 %"}}) {
        settings().setMusicVolume(volume);
        EXPECT_EQ(music.volume()->valueText(), text);
    }

    music.listenButton()->click();
    EXPECT_TRUE(model().musicPreviewing());
    EXPECT_EQ(music.listenButton()->title(), "Stop listening");
    EXPECT_EQ(music.listenButton()->symbol(), "stop.fill");
    music.listenButton()->click();
    EXPECT_FALSE(model().musicPreviewing());
    EXPECT_EQ(music.listenButton()->title(), "Listen");
}

TEST_F(MediaCardsTest, GrabsInBothAppearances) {
    settings().setPresenterOn(true);
    settings().setPresenterName(QStringLiteral("Ada Lovelace"));
    settings().setIdleBackgroundName(QStringLiteral("builtin:aurora"));
    mediaFile(QStringLiteral("presenter-1.png"), solid({300, 200}, Qt::red));
    settings().setPresenterPhotoName(QStringLiteral("presenter-1.png"));

    make<IdleScreenCard>();
    grabBoth(QStringLiteral("idle-card"), [&](const QImage& img, Appearance appearance) {
        expectCardFill(img, appearance);
        // The chosen tile's outline is in the brand colours.
        auto* idle = static_cast<IdleScreenCard*>(card.get());
        const QWidget* tile = idle->gallery()->tiles()[2];
        const QPoint edge = tile->mapTo(card.get(), QPoint(tile->width() / 2, tile->height() / 2));
        const QColor outline = img.pixelColor(tile->mapTo(card.get(), QPoint(tile->width() / 2, 1)));
        EXPECT_GT(outline.red(), 180) << outline.name().toStdString();
        EXPECT_LT(outline.blue(), 120) << outline.name().toStdString();
        // Without a still, a tile is the sunken fill.
        EXPECT_TRUE(near(img.pixelColor(edge), over(Palette::wellFill().resolve(appearance),
                                                    over(Palette::cardFill().resolve(appearance)))));
    });
    auto& presenter = make<PresenterCard>();
    rig->settlePictures();
    ASSERT_TRUE(presenter.framer());
    const QPoint photo = presenter.framer()->circle()->mapTo(&presenter, QPoint(48, 48));
    grabBoth(QStringLiteral("presenter-card"), [&](const QImage& img, Appearance appearance) {
        expectCardFill(img, appearance);
        EXPECT_TRUE(near(img.pixelColor(photo), Qt::red));
    });
    make<HoldMusicCard>();
    grabBoth(QStringLiteral("music-card"),
             [&](const QImage& img, Appearance appearance) { expectCardFill(img, appearance); });
}

} // namespace vx::test

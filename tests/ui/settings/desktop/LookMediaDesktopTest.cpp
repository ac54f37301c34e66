#include "stage/StageView.h"
#include "stage/StageWindowController.h"
#include "ui/settings/BackgroundGallery.h"
#include "ui/settings/IdleScreenCard.h"
#include "ui/settings/PhotoFramer.h"
#include "ui/settings/PresenterCard.h"
#include "controls/BrandField.h"
#include "controls/PillButton.h"
#include "controls/SwitchRow.h"
#include "ui/settings/SettingsView.h"

#include <QFileDialog>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {

// Scrolls `w` into the window's view and clicks its middle with the pointer.
void clickInView(QScrollArea* scroll, QWidget* w) {
    scroll->ensureWidgetVisible(w);
    QTest::qWait(100);
    clickCentre(w);
}

QFileDialog* openPanel() {
    QFileDialog* found = nullptr;
    waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) found = d;
        return found != nullptr;
    });
    return found;
}

// Chooses `path` for the background with the card's first background button.
void chooseBackground(QScrollArea* scroll, IdleScreenCard* card, const QString& path) {
    clickInView(scroll, card->ownBackground());
    QFileDialog* panel = openPanel();
    ASSERT_TRUE(panel) << "no open panel";
    ASSERT_TRUE(chooseInPanel(panel, path)) << "the panel did not take " << path.toStdString();
}

} // namespace

// A phone's 48 MP photo chosen in place of an earlier background fills the stage the audience sees,
// and only then does the earlier copy go.
TEST(LookMediaOnTheDesktop, APhonePhotoFillsTheIdleStage) {
    DesktopModel rig(/*uncoverStage=*/true);
    AppModel& model = rig.model;
    ASSERT_TRUE(model.stageView());
    SettingsView view(model, model.platform().defaults->standard());
    view.open(QStringLiteral("look"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* scroll = qobject_cast<QScrollArea*>(view.tabs()->currentWidget());
    auto* card = view.findChild<IdleScreenCard*>();
    ASSERT_TRUE(scroll && card);

    // Own backgrounds are darkened by 38 % behind the words.
    const auto stageShows = [&](QColor colour) {
        const QColor darkened =
            QColor::fromRgbF(colour.redF() * 0.62, colour.greenF() * 0.62, colour.blueF() * 0.62);
        const QImage shot =
            model.stage()->window->screen()->grabWindow(model.stage()->window->winId()).toImage();
        return colourShare(shot, darkened, Area::whole) > 0.8;
    };
    QTemporaryDir folder;
    const auto photo = [&](const QString& name, QSize size, QColor colour) {
        QImage picture(size, QImage::Format_RGB888);
        picture.fill(colour);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(picture.save(path, "JPEG", 85));
        return path;
    };

    chooseBackground(scroll, card, photo("earlier.jpg", {1920, 1080}, QColor(200, 60, 60)));
    ASSERT_TRUE(waitUntil([&] { return model.settings().idleBackgroundName().startsWith("background-"); }))
        << rig.status();
    const QString earlier = model.settings().idleBackgroundName();
    EXPECT_TRUE(waitUntil([&] { return stageShows(QColor(200, 60, 60)); }))
        << "the earlier picture never showed";

    chooseBackground(scroll, card, photo("phone.jpg", {8000, 6000}, QColor(60, 110, 200)));
    ASSERT_TRUE(waitUntil([&] { return model.settings().idleBackgroundName() != earlier; })) << rig.status();
    EXPECT_TRUE(waitUntil([&] { return stageShows(QColor(60, 110, 200)); }))
        << "the stage never showed the photo";
    EXPECT_FALSE(model.errorMessage().has_value()) << rig.status();
    EXPECT_FALSE(QFile::exists(*model.settings().mediaFile(earlier)));

    const QByteArray bin = qgetenv("VX_BINARY_DIR");
    QDir dir(bin.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(bin));
    dir.mkpath("test-output/stage");
    model.stage()
        ->window->screen()
        ->grabWindow(model.stage()->window->winId())
        .save(dir.filePath("test-output/stage/phone-photo-background-desktop.png"));
}

// From the real settings window: a built-in background, the presenter card and a photo chosen,
// copied, framed by dragging, each reaching the stage's idle screen.
TEST(LookMediaOnTheDesktop, BackgroundAndPresenterPhotoReachTheStage) {
    DesktopModel rig(/*uncoverStage=*/true);
    AppModel& model = rig.model;
    ASSERT_TRUE(model.stageView());
    auto defaults = model.platform().defaults->standard();
    SettingsView view(model, defaults);
    view.open(QStringLiteral("look"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* scroll = qobject_cast<QScrollArea*>(view.tabs()->currentWidget());
    ASSERT_TRUE(scroll);
    const auto stage = [&] { return model.stageView()->settings(); };

    BackgroundTile* aurora = view.findChild<BackgroundGallery*>()->tiles().at(2);
    clickInView(scroll, aurora);
    EXPECT_TRUE(waitUntil([&] { return model.settings().idleBackgroundName() == "builtin:aurora"; }))
        << "the click never reached the tile";
    EXPECT_TRUE(waitUntil([&] {
        const auto video = stage().idleBackgroundVideo;
        return video && video->toString().contains("Background-aurora.mp4");
    })) << "the stage kept its background";

    auto* presenter = view.findChild<PresenterCard*>();
    clickInView(scroll, presenter->presenterSwitch());
    ASSERT_TRUE(waitUntil([&] { return model.settings().presenterOn(); }))
        << "the click never reached the switch";
    BrandField* name = nullptr;
    for (auto* field : presenter->findChildren<BrandField*>())
        if (field->placeholderText() == "Name") name = field;
    ASSERT_TRUE(name);
    clickInView(scroll, name);
    xdotool({"type", "--delay", "20", "Ada"});
    ASSERT_TRUE(waitUntil([&] { return stage().presenter && stage().presenter->name == "Ada"; }))
        << "the stage shows no presenter card";

    // A photo chosen in the open panel is copied, checked and framed.
    QTemporaryDir folder;
    QImage picture(600, 400, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(0, 0, 300, 400, Qt::red);
    const QString file = folder.filePath("portrait.png");
    ASSERT_TRUE(picture.save(file));
    clickInView(scroll, presenter->photoButton());
    QFileDialog* panel = openPanel();
    ASSERT_TRUE(panel) << "no open panel";
    EXPECT_EQ(panel->windowTitle(),
              "Choose a photo of the presenter. You can zoom and move it to fit the circle afterwards.");
    ASSERT_TRUE(chooseInPanel(panel, file)) << "the panel did not take the photo";
    ASSERT_TRUE(waitUntil([&] { return presenter->framer() != nullptr; })) << rig.status();
    EXPECT_TRUE(model.settings().presenterPhotoName().startsWith("presenter-"));
    EXPECT_EQ(presenter->photoButton()->title(), "Change photo");
    ASSERT_TRUE(waitUntil([&] { return !stage().presenter->photo.isNull(); }));

    // Zoomed in and dragged to the right: the crop moves left, onto the red half, on stage too.
    model.settings().setPresenterPhotoZoom(2);
    PhotoCircle* circle = presenter->framer()->circle();
    scroll->ensureWidgetVisible(circle);
    QTest::qWait(100);
    pointerTo(circle->mapToGlobal(circle->rect().center()));
    xdotool({"mousedown", "1"});
    for (int i = 0; i < 4; ++i) {
        pointerBy(10, 0);
        settle(30);
    }
    xdotool({"mouseup", "1"});
    EXPECT_TRUE(waitUntil([&] { return model.settings().presenterPhotoX() < 0.5; }))
        << "the drag moved nothing";
    EXPECT_TRUE(waitUntil([&] {
        const QImage photo = stage().presenter->photo;
        return !photo.isNull() && photo.pixelColor(photo.width() / 2, photo.height() / 2) == QColor(Qt::red);
    })) << "the stage's card kept its crop";

    const QByteArray bin = qgetenv("VX_BINARY_DIR");
    QDir dir(bin.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(bin));
    dir.mkpath("test-output/panel");
    view.screen()->grabWindow(view.winId()).save(dir.filePath("test-output/panel/look-media-desktop.png"));
}

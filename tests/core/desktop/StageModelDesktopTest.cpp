#include "core/AppModel.h"
#include "platform/desktop/LinuxPlatform.h"
#include "stage/CaptureEngine.h"
#include "stage/StageView.h"
#include "stage/StageWindowController.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::desktoptest;

TEST(StageModelOnTheDesktop, AWindowReachesTheStageWindowAndSwitchingKeepsOneStream) {
    // Beside the stage window, so a screenshot of the stage window shows only the stage.
    Xterm alpha("Stage Alpha", {.geometry = "32x14+1610+40", .colour = "red"});
    Xterm beta("Stage Beta", {.geometry = "32x14+1610+420", .colour = "blue"});

    DesktopModel rig(/*uncoverStage=*/true);
    AppModel& model = rig.model;
    ASSERT_TRUE(model.stage());

    ASSERT_TRUE(waitUntil([&] {
        await(model.reloadSources());
        return findSource(model, "Stage Alpha") && findSource(model, "Stage Beta");
    })) << "the xterms never appeared in the source list";
    const WId stageWindow = model.stage()->window->winId();
    model.stage()->window->move(0, 0);

    auto stagePicture = [&] { return model.stage()->window->screen()->grabWindow(stageWindow).toImage(); };
    await(model.show(*findSource(model, "Stage Alpha")));
    ASSERT_TRUE(model.current());
    EXPECT_EQ(model.current()->title, "Stage Alpha");
    EXPECT_TRUE(waitUntil([&] { return colourShare(stagePicture(), Qt::red) > 0.5; }))
        << "red never reached the stage window";

    await(model.show(*findSource(model, "Stage Beta")));
    EXPECT_EQ(model.current()->title, "Stage Beta");
    EXPECT_TRUE(waitUntil([&] { return colourShare(stagePicture(), Qt::blue) > 0.5; }))
        << "blue never reached the stage window";

    EXPECT_EQ(model.engine().streamsStarted(), 1);
    EXPECT_EQ(model.stage()->window->winId(), stageWindow);
}

namespace {
// The share of pixels that differ clearly between two pictures of the same size.
double differingShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            differing += std::abs(qRed(p[col]) - qRed(q[col])) > 24 || std::abs(qGreen(p[col]) - qGreen(q[col])) > 24 ||
                         std::abs(qBlue(p[col]) - qBlue(q[col])) > 24;
    }
    return double(differing) / (qint64(x.width()) * x.height());
}
} // namespace

TEST(StageModelOnTheDesktop, AfterTheWindowOnStageIsClosedTheNextWindowShowsAsAPlainShareShowsIt) {
    DesktopModel rig(/*uncoverStage=*/true);
    AppModel& model = rig.model;
    ASSERT_TRUE(model.stage());
    model.settings().setNameTagOn(false); // the same picture each time a window goes on stage
    model.stage()->window->move(0, 0);
    const WId stageWindow = model.stage()->window->winId();
    auto stagePicture = [&] { return model.stage()->window->screen()->grabWindow(stageWindow).toImage(); };
    QStringList messages;
    QObject::connect(&model, &AppModel::changed, &model, [&](AppModel::Property p) {
        if (p == AppModel::Property::errorMessage && model.errorMessage()) messages << *model.errorMessage();
    });
    auto shareFrontWindow = [&](const QString& title) {
        xdotool({"key", "ctrl+alt+Tab"});
        return waitUntil([&] { return rig.onStage(title); });
    };
    // Once the transition is over and the window's picture has stood still for a few frames.
    auto settled = [&] {
        QImage last;
        QElapsedTimer still;
        waitUntil([&] {
            if (model.stageView()->transitions().isHeld()) return false;
            QImage now = stagePicture();
            if (std::exchange(last, now) != now) still.start();
            return still.isValid() && still.elapsed() > 150;
        });
        return last;
    };

    {
        Xterm first("Stage Closing", {.geometry = "32x14+1610+40", .colour = "red"});
        ASSERT_TRUE(first.ok());
        ASSERT_TRUE(shareFrontWindow("Stage Closing")) << rig.status();
        ASSERT_TRUE(waitUntil([&] { return colourShare(stagePicture(), Qt::red) > 0.5; }));
        // The presenter ends the shell in it, which closes the window.
        xdotool({"windowactivate", "--sync", first.window()});
        xdotool({"type", "exit"});
        xdotool({"key", "Return"});
        ASSERT_TRUE(waitUntil([&] { return !model.current(); })) << "the closed window stayed on stage";
    }

    Xterm second("Stage Next", {.geometry = "32x14+1610+420", .colour = "blue"});
    ASSERT_TRUE(second.ok());
    ASSERT_TRUE(shareFrontWindow("Stage Next")) << rig.status();
    ASSERT_TRUE(waitUntil([&] { return colourShare(stagePicture(), Qt::blue) > 0.5; }));
    const QImage afterClosing = settled();

    await(model.takeEverythingOffStage());
    ASSERT_FALSE(model.current());
    ASSERT_TRUE(waitUntil([&] { return !model.stageView()->transitions().isHeld(); }));
    xdotool({"windowactivate", "--sync", second.window()});
    ASSERT_TRUE(shareFrontWindow("Stage Next")) << rig.status();
    const QImage plain = settled();

    const QDir shots(qEnvironmentVariable("VX_BINARY_DIR", QDir::tempPath()));
    afterClosing.save(shots.filePath("stage-after-closing.png"));
    plain.save(shots.filePath("stage-plain-share.png"));
    EXPECT_TRUE(model.stageView()->hasPicture());
    EXPECT_LT(differingShare(afterClosing, plain), 0.005) << "the idle screen is still drawn over the window";
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
}

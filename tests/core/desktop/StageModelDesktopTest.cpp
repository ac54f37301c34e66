#include "core/AppModel.h"
#include "platform/desktop/LinuxPlatform.h"
#include "stage/CaptureEngine.h"
#include "stage/StageWindowController.h"

#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace vx;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(50);
    }
    return true;
}

void await(QCoro::Task<> task) {
    bool finished = false;
    spawn(
        [](QCoro::Task<> t, bool* f) -> QCoro::Task<> {
            co_await std::move(t);
            *f = true;
        }(std::move(task), &finished),
        "test");
    ASSERT_TRUE(waitFor([&] { return finished; }));
}

// An xterm of one colour with a known title.
struct Xterm {
    QProcess process;
    Xterm(const QString& title, const QString& colour, const QString& geometry) {
        process.start("xterm", {"-T", title, "-bg", colour, "-fa", "DejaVuSansMono", "-geometry", geometry});
    }
    ~Xterm() {
        process.kill();
        process.waitForFinished(3000);
    }
};

const StageSource* find(const AppModel& m, const QString& title) {
    for (const auto& s : m.sources())
        if (s.title == title) return &s;
    return nullptr;
}

// The share of pixels of the stage window's middle that are close to the colour.
double share(const QImage& img, QColor colour) {
    int hits = 0, total = 0;
    for (int y = img.height() / 4; y < img.height() * 3 / 4; y += 7)
        for (int x = img.width() / 4; x < img.width() * 3 / 4; x += 7) {
            const QColor c = img.pixelColor(x, y);
            ++total;
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40)
                ++hits;
        }
    return total ? double(hits) / total : 0;
}

} // namespace

TEST(StageModelOnTheDesktop, AWindowReachesTheStageWindowAndSwitchingKeepsOneStream) {
    // Beside the stage window, so a screenshot of the stage window shows only the stage.
    Xterm alpha("Stage Alpha", "red", "32x14+1610+40");
    Xterm beta("Stage Beta", "blue", "32x14+1610+420");

    Platform platform = makeLinuxPlatform();
    platform.defaults = std::make_shared<MemoryDefaultsSuites>(kStandardSuite);
    auto appDefaults = platform.defaults->standard();
    appDefaults->set("stageCovered", false); // the presenter's own view uncovered, so the window shows the stage
    AppModel model(platform, {"velantrix"}, appDefaults);
    model.start();
    ASSERT_TRUE(model.stage());

    ASSERT_TRUE(waitFor([&] {
        await(model.reloadSources());
        return find(model, "Stage Alpha") && find(model, "Stage Beta");
    })) << "the xterms never appeared in the source list";
    const WId stageWindow = model.stage()->window->winId();
    model.stage()->window->move(0, 0);

    auto stagePicture = [&] {
        return model.stage()->window->screen()->grabWindow(stageWindow).toImage();
    };
    await(model.show(*find(model, "Stage Alpha")));
    ASSERT_TRUE(model.current());
    EXPECT_EQ(model.current()->title, "Stage Alpha");
    EXPECT_TRUE(waitFor([&] { return share(stagePicture(), Qt::red) > 0.5; })) << "red never reached the stage window";

    await(model.show(*find(model, "Stage Beta")));
    EXPECT_EQ(model.current()->title, "Stage Beta");
    EXPECT_TRUE(waitFor([&] { return share(stagePicture(), Qt::blue) > 0.5; })) << "blue never reached the stage window";

    EXPECT_EQ(model.engine().streamsStarted(), 1);
    EXPECT_EQ(model.stage()->window->winId(), stageWindow);
}

#include "shell/CommandLine.h"
#include "base/DefaultsSuites.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vx;

TEST(CommandLine, DispatchRules) {
    struct Case {
        QStringList args;
        bool headless;
        LaunchMode mode;
        bool scratch;
    };
    const QString exe = "/usr/bin/velantrix";
    const std::vector<Case> cases = {
        {{exe}, false, LaunchMode::application, false},
        {{exe, "--render-stage", "--render-panel"}, true, LaunchMode::renderPanel, true},
        {{exe, "--render-panel", "--render-stage"}, true, LaunchMode::renderPanel, true},
        {{exe, "--render-scene", "--probe-tabs"}, true, LaunchMode::probeTabs, true},
        {{exe, "--render-scene"}, true, LaunchMode::renderScene, true},
        {{exe, "--render-stage"}, true, LaunchMode::renderStage, true},
        {{exe, "--probe-tabs"}, true, LaunchMode::probeTabs, false},
        {{exe, "--render-site"}, true, LaunchMode::application, true},
        {{exe, "--Render-Panel"}, false, LaunchMode::application, false},
        {{exe, "--render-panel=1"}, false, LaunchMode::application, true},
        {{exe, "--rendering"}, false, LaunchMode::application, true},
        {{exe, "--show-welcome"}, false, LaunchMode::application, false},
        {{"--render-panel"}, true, LaunchMode::renderPanel, true}, // the program path takes part too
    };
    for (const auto& c : cases) {
        const auto plan = planLaunch(c.args);
        const auto label = c.args.join(' ').toStdString();
        EXPECT_EQ(plan.headless, c.headless) << label;
        EXPECT_EQ(plan.mode, c.mode) << label;
        EXPECT_EQ(plan.scratchDefaults, c.scratch) << label;
    }
}

TEST(CommandLine, RenderRunsNeverUseThePresentersSettings) {
    QTemporaryDir dir;
    FileDefaultsSuites suites(dir.filePath("config"), "app.velantrix.Velantrix", dir.path());
    suites.standard()->set("presenterName", QStringLiteral("Ada"));

    auto render = chooseAppDefaults(planLaunch({"velantrix", "--render-site"}), suites);
    ASSERT_TRUE(render);
    EXPECT_NE(render, suites.standard());
    EXPECT_FALSE(render->contains("presenterName"));
    EXPECT_EQ(chooseAppDefaults(planLaunch({"velantrix"}), suites), suites.standard());

    FileDefaultsSuites broken(dir.filePath("config"), "app.velantrix.Velantrix",
                              dir.filePath("no/such/folder"));
    EXPECT_EQ(chooseAppDefaults(planLaunch({"velantrix", "--render-stage"}), broken), nullptr);
}

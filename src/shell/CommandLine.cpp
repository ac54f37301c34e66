#include "shell/CommandLine.h"

#include "base/AppId.h"
#include "base/DefaultsSuites.h"

namespace vx {

LaunchPlan planLaunch(const QStringList& args) {
    LaunchPlan plan;
    for (const auto& a : args) {
        if (std::any_of(headlessFlags.begin(), headlessFlags.end(),
                        [&](const char* f) { return a == QLatin1String(f); })) {
            plan.headless = true;
            break;
        }
    }
    // Priority order, wherever the flags stand.
    constexpr std::array<std::pair<const char*, LaunchMode>, 4> modes{
        {{"--render-panel", LaunchMode::renderPanel},
         {"--probe-tabs", LaunchMode::probeTabs},
         {"--render-scene", LaunchMode::renderScene},
         {"--render-stage", LaunchMode::renderStage}}};
    for (const auto& [flag, mode] : modes) {
        if (args.contains(QLatin1String(flag))) {
            plan.mode = mode;
            break;
        }
    }
    plan.scratchDefaults = std::any_of(
        args.begin(), args.end(), [](const QString& a) { return a.startsWith(QLatin1String("--render")); });
    return plan;
}

const char* modeFlag(LaunchMode mode) {
    switch (mode) {
    case LaunchMode::renderPanel:
        return "--render-panel";
    case LaunchMode::probeTabs:
        return "--probe-tabs";
    case LaunchMode::renderScene:
        return "--render-scene";
    case LaunchMode::renderStage:
        return "--render-stage";
    case LaunchMode::application:
        break;
    }
    return "";
}

std::shared_ptr<Defaults> chooseAppDefaults(const LaunchPlan& plan, DefaultsSuites& suites) {
    if (!plan.scratchDefaults) return suites.standard();
    return suites.scratch(QString::fromLatin1(kRenderSuite));
}

} // namespace vx

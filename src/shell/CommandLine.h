#pragma once
#include <QStringList>
#include <array>
#include <memory>

namespace vx {

class Defaults;
class DefaultsSuites;

// Arguments that make this run headless (no tray icon, no windows of the normal application).
inline constexpr std::array<const char*, 5> headlessFlags{"--render-panel", "--render-stage",
                                                          "--render-scene", "--render-site", "--probe-tabs"};

enum class LaunchMode { application, renderPanel, probeTabs, renderScene, renderStage };

struct LaunchPlan {
    bool headless = false;
    LaunchMode mode = LaunchMode::application;
    // Any argument beginning with "--render": the application defaults are a scratch suite.
    bool scratchDefaults = false;
};

// Decides the run from the whole argument list, the program path included. Flags match whole
// arguments, letter case included.
LaunchPlan planLaunch(const QStringList& args);

// The flag that selects a mode, for messages.
const char* modeFlag(LaunchMode mode);

// The standard suite, or for render runs a scratch suite private to this process and empty at
// start. Null when the scratch suite cannot be made: the caller must fail rather than fall back
// to the presenter's own settings.
std::shared_ptr<Defaults> chooseAppDefaults(const LaunchPlan& plan, DefaultsSuites& suites);

} // namespace vx

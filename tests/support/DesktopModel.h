#pragma once
// A started stage model on the test desktop: the Linux platform with its settings in memory.
#include "core/AppModel.h"
#include "base/DefaultsSuites.h"
#include "model/HotkeyCenter.h"
#include "platform/desktop/LinuxPlatform.h"
#include "support/DesktopKit.h"

#include <functional>
#include <string>

namespace vx::desktoptest {

struct DesktopModel {
    Platform platform = [] {
        Platform p = makeLinuxPlatform();
        p.defaults = std::make_shared<MemoryDefaultsSuites>(kStandardSuite);
        return p;
    }();
    AppModel model;

    // `uncoverStage`: the presenter's own view of the stage uncovered, so the window shows the stage.
    // `adjust` may replace services before the model is made.
    explicit DesktopModel(bool uncoverStage = false, const std::function<void(Platform&)>& adjust = {})
        : model(adjusted(platform, adjust), Services::make(platform), {"velantrix"},
                prepared(platform, uncoverStage)) {
        model.start();
        // The hot keys are grabbed a round trip later: a test may press them at once.
        waitUntil([this] { return model.services().hotkeys->answered(); });
    }

    std::string status() const { return model.errorMessage().value_or(QString()).toStdString(); }
    bool onStage(const QString& title) const { return model.current() && model.current()->title == title; }

private:
    static Platform& adjusted(Platform& p, const std::function<void(Platform&)>& adjust) {
        if (adjust) adjust(p);
        return p;
    }
    static std::shared_ptr<Defaults> prepared(const Platform& p, bool uncoverStage) {
        auto defaults = p.defaults->standard();
        if (uncoverStage) defaults->set("stageCovered", false);
        return defaults;
    }
};

// The listed source with this title, or null.
inline const StageSource* findSource(const AppModel& m, const QString& title) {
    for (const auto& s : m.sources())
        if (s.title == title) return &s;
    return nullptr;
}

// Reloads the model's sources until one titled `title` is listed; false if none appears in time.
inline bool waitForSource(AppModel& m, const QString& title) {
    return waitUntil([&] {
        await(m.reloadSources());
        return findSource(m, title) != nullptr;
    });
}

} // namespace vx::desktoptest

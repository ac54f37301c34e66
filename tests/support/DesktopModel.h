#pragma once
// A started stage model on the test desktop: the Linux platform with its settings in memory.
#include "core/AppModel.h"
#include "base/DefaultsSuites.h"
#include "platform/desktop/LinuxPlatform.h"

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
    explicit DesktopModel(bool uncoverStage = false)
        : model(platform, Services::make(platform), {"velantrix"}, prepared(platform, uncoverStage)) {
        model.start();
    }

    std::string status() const { return model.errorMessage().value_or(QString()).toStdString(); }
    bool onStage(const QString& title) const { return model.current() && model.current()->title == title; }

private:
    static std::shared_ptr<Defaults> prepared(const Platform& p, bool uncoverStage) {
        auto defaults = p.defaults->standard();
        if (uncoverStage) defaults->set("stageCovered", false);
        return defaults;
    }
};

} // namespace vx::desktoptest

#pragma once
#include "controls/PanelTestSupport.h"
#include "core/AppModelFixture.h"
#include "ui/welcome/WelcomeView.h"

namespace vx::test {

// A welcome guide over a model of the scripted desktop, drawn with the model's theme on its
// stepped clock.
class WelcomeTest : public PanelTest {
protected:
    void SetUp() override {
        rig = std::make_unique<ModelRig>();
        clock = rig->sim.clock;
        reduceMotion = rig->sim.reduceMotion;
        theme = model().services().theme;
    }
    void TearDown() override {
        view.reset();
        rig.reset();
    }

    AppModel& model() { return *rig->model; }
    std::shared_ptr<Defaults> standard() { return rig->sim.defaults->standard(); }

    WelcomeView& open(qint64 page, std::optional<bool> accessOverride = std::nullopt,
                      Telemetry* telemetry = nullptr) {
        WelcomeView::Actions actions;
        actions.done = [this] { ++finished; };
        actions.openSettings = [this] { ++settingsOpened; };
        view = std::make_unique<WelcomeView>(model(), telemetry, standard(), page, accessOverride,
                                             std::move(actions));
        theme->attach(view.get());
        view->show();
        pump();
        return *view;
    }
    void step(double seconds) {
        clock->advance(seconds);
        pump();
    }
    // Screen access as the system reports it, and as the model last saw it.
    void setAccess(bool allowed) {
        rig->sim.permissions->screenAllowed = allowed;
        model().setHasScreenAccess(allowed);
        pump();
    }

    std::unique_ptr<ModelRig> rig;
    std::unique_ptr<WelcomeView> view;
    int finished = 0;
    int settingsOpened = 0;
};

} // namespace vx::test

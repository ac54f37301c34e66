#pragma once
#include "controls/PanelTestSupport.h"
#include "core/AppModelFixture.h"
#include "ui/panel/ControlPanelView.h"
#include "ui/panel/SourcesSection.h"

#include <QTest>

namespace vx::test {

// A control panel over a model of the scripted desktop (one display, the Editor and Mail
// applications), drawn in the light appearance.
class PanelRigTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        rig = std::make_unique<ModelRig>();
        // The panel draws with the model's theme, on the model's clock.
        clock = rig->sim.clock;
        reduceMotion = rig->sim.reduceMotion;
        theme = model().services().theme;
    }
    void TearDown() override {
        panel.reset();
        rig.reset();
        PanelTest::TearDown();
    }

    AppModel& model() { return *rig->model; }
    std::shared_ptr<Defaults> standard() { return rig->sim.defaults->standard(); }

    // The panel as the tray drop-down (or the controls window) shows it, 640 points high.
    ControlPanelView& open(bool inWindow = false, PanelHooks hooks = {}) {
        panel = std::make_unique<ControlPanelView>(model(), std::move(hooks), inWindow);
        panel->resize(ControlPanelView::kWidth, ControlPanelView::kMenuHeight);
        panel->show();
        pump();
        return *panel;
    }
    SourcesSection& sources() { return *panel->content()->sources(); }
    QStringList rowIds() {
        QStringList ids;
        for (auto* row : sources().rows())
            ids << row->source().id;
        return ids;
    }
    SourceRow* row(const QString& id) {
        for (auto* r : sources().rows())
            if (r->source().id == id) return r;
        return nullptr;
    }
    static QString windowId(std::uint32_t n) { return QStringLiteral("window-%1").arg(n); }
    // Runs the model's tasks and the panel's redraws until `done` holds.
    bool settle(const std::function<bool()>& done) {
        for (int i = 0; i < 200; ++i) {
            if (done()) return true;
            pump(1);
        }
        return done();
    }
    QImage grabPanel(const QString& name) {
        const QImage img = panel->grab().toImage();
        img.save(QDir(outputFolder()).filePath(name));
        return img;
    }

    std::unique_ptr<ModelRig> rig;
    std::unique_ptr<ControlPanelView> panel;
};

} // namespace vx::test

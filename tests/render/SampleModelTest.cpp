#include "render/SampleModel.h"
#include "render/PanelRender.h"
#include "ui/panel/ControlPanelView.h"

#include "core/Services.h"
#include "model/StageSettings.h"
#include "platform/sim/SimPlatform.h"
#include "privacy/PrivacyList.h"
#include "scenes/SceneStore.h"

#include <QLayout>
#include <gtest/gtest.h>

namespace vx {
namespace {

struct SampleRig {
    SimPlatform sim;
    std::shared_ptr<Defaults> scratch = sim.defaults->scratch("render");
    std::unique_ptr<AppModel> model;
    explicit SampleRig(QStringList flags) {
        flags.prepend("velantrix");
        model = sampleAppModel(sim.platform(), Services::make(sim.platform()), flags, scratch);
    }
    StageSettings& s() { return model->settings(); }
};

TEST(SampleModel, WithoutFlagsLooksLikeADemoInProgress) {
    SampleRig rig({});
    QStringList ids;
    for (const auto& source : rig.model->sources())
        ids << source.id;
    EXPECT_EQ(ids, QStringList({"sample-Screen 1", "sample-Q4 planning deck", "sample-main.swift",
                                "sample-Latency overview"}));
    EXPECT_TRUE(rig.model->isSample());
    EXPECT_TRUE(rig.model->hasScreenAccess());
    ASSERT_TRUE(rig.model->current());
    EXPECT_EQ(rig.model->current()->title, "Q4 planning deck");
    ASSERT_TRUE(rig.model->pins()[1]);
    EXPECT_EQ(rig.model->pins()[1]->title, "Latency overview");
    EXPECT_FALSE(rig.model->pins()[2]);
    EXPECT_TRUE(rig.s().cameraOn() && rig.s().spotlightOn() && rig.s().presenterOn());
    EXPECT_EQ(rig.s().presenterTitle(), "Head of Platform");
    EXPECT_EQ(rig.model->guarded().apps().size(), 3);
    EXPECT_EQ(rig.model->guarded().sites().size(), 2);
    EXPECT_FALSE(rig.s().photoCache);
    EXPECT_FALSE(rig.model->lastSetup());
    EXPECT_TRUE(SceneStore(rig.scratch).scenes().isEmpty());
    EXPECT_TRUE(rig.s().idleBackgroundName().isEmpty());
}

TEST(SampleModel, FlagsCountOnlyAsWholeArguments) {
    struct Case {
        QStringList flags;
        QString background;
        bool cameraOn;
    };
    const Case cases[] = {
        {{"--builtin"}, "", true}, // nothing follows
        {{"--builtin", "aurora", "--builtin", "x"}, "builtin:aurora", true},
        {{"--draw"}, "", false}, // overrides the camera turned on before
        {{"--draw=1", "--builtins"}, "", true},
    };
    for (const Case& c : cases) {
        SampleRig rig(c.flags);
        EXPECT_EQ(rig.s().idleBackgroundName(), c.background) << c.flags.join(' ').toStdString();
        EXPECT_EQ(rig.s().cameraOn(), c.cameraOn) << c.flags.join(' ').toStdString();
    }
}

TEST(SampleModel, FeaturesCaptureScenesAfterTheOtherFlags) {
    SampleRig rig({"--features", "--draw", "--photo"});
    // In the model's own store, where the panel shows them, and kept in the scratch suite.
    const auto scenes = rig.model->scenes().scenes();
    EXPECT_EQ(SceneStore(rig.scratch).scenes(), scenes);
    ASSERT_EQ(scenes.size(), 2);
    EXPECT_EQ(scenes[0].name, "Intro");
    EXPECT_EQ(scenes[0].switchTransition(), StageSettings::Transition::fade); // the fresh settings' own
    EXPECT_EQ(scenes[1].transition, "cube");
    EXPECT_FALSE(scenes[0].cameraOn);
    EXPECT_FALSE(scenes[1].spotlightOn);
    ASSERT_TRUE(rig.model->lastSetup());
    EXPECT_EQ(rig.model->lastSetup()->source->title, "Latency overview");
    ASSERT_TRUE(rig.s().presenterPhoto());
    EXPECT_EQ(rig.s().presenterPhoto()->size(), QSize(800, 1100));
}

TEST(SampleModel, ThePanelIsDrawnAtItsNaturalHeight) {
    // The scenes and the restore card make it taller than two thirds of the 1080-point screen.
    SampleRig rig({"--features"});
    const QImage panel = drawControlPanel(*rig.model);
    ControlPanelView view(*rig.model, PanelHooks{}, false);
    view.ensurePolished();
    view.layout()->activate();
    EXPECT_GT(view.sizeHint().height(), 720);
    EXPECT_EQ(panel.height(), 2 * view.sizeHint().height());
}

} // namespace
} // namespace vx

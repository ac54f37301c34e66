#include "StagedRig.h"

#include "meeting/NotesView.h"
#include "scenes/ProfileStore.h"
#include "scenes/SceneStore.h"

#include <QWidget>

namespace vx {
namespace {

using test::pump;

TEST(MeetingAids, TheTipIsOfferedOnlyWhenNothingElseUsesTheMicrophone) {
    struct Case {
        bool promptOn, captionsOn, recording, allowed;
    };
    const Case cases[] = {
        {true, false, false, true},
        {false, false, false, false},
        {true, true, false, false},
        {true, false, true, false},
    };
    for (const Case& c : cases) {
        test::ModelRig rig;
        AppModel& m = *rig.model;
        m.settings().setMeetingPromptOn(c.promptOn);
        m.settings().setLiveCaptionsOn(c.captionsOn);
        if (c.recording) m.setRecordingSince(rig.sim.clock->wallNow());
        m.start();
        EXPECT_EQ(m.meetingControl().watcher().allowed(), c.allowed)
            << c.promptOn << c.captionsOn << c.recording;
    }
}

TEST(MeetingAids, NotesFollowScenesAndSaveIntoThem) {
    test::StagedRig rig;
    AppModel& m = *rig.model;
    m.start();
    m.saveScene("Intro");
    m.saveScene("Demo");
    StageScene intro = m.scenes().scenes()[0];
    intro.notes = QStringLiteral("Thank the team");
    m.scenes().update(intro);
    NotesWindow& notes = m.meetingControl().notes();

    m.applyScene(m.scenes().scenes()[1]); // no notes: the window stays closed
    EXPECT_FALSE(notes.panel());
    m.applyScene(m.scenes().scenes()[0]);
    ASSERT_TRUE(notes.panel());
    EXPECT_TRUE(notes.panel()->isVisible());
    EXPECT_EQ(notes.state().text(), "Thank the team");

    notes.edit("Thank everyone");
    EXPECT_EQ(m.scenes().scenes()[0].notes, "Thank everyone");
    notes.edit("");
    EXPECT_FALSE(m.scenes().scenes()[0].notes) << "an empty text is no notes";
    notes.edit(" ");
    EXPECT_EQ(m.scenes().scenes()[0].notes, " ");

    // Another profile's scenes replace this one: the window says so instead of saving nowhere.
    m.addProfile("Other", false);
    pump(5);
    EXPECT_TRUE(notes.state().sceneGone());
}

} // namespace
} // namespace vx

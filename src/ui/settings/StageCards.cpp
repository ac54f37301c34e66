#include "ui/settings/StageCards.h"

#include "controls/ChoiceBar.h"
#include "controls/Footnote.h"
#include "ui/settings/CardColumn.h"

namespace vx {

QWidget* glowCard(StageSettings& s) {
    CardColumn card(s);
    card.addSwitch(QStringLiteral("Glow around what's on stage"), VX_BIND(s, glowOn, GlowOn));
    card.addNote(QStringLiteral("Only you see the glow. It never appears in the share."));
    return card.widget();
}

QWidget* meetingsCard(StageSettings& s) {
    CardColumn card(s);
    card.addSwitch(QStringLiteral("Offer help when a call starts"),
                   VX_BIND(s, meetingPromptOn, MeetingPromptOn));
    card.addNote(QStringLiteral("When your microphone comes on while Zoom, Teams, Webex, FaceTime or a "
                                "Google Meet tab is open, a small "
                                "card offers to put the stage window first in the share list. Velantrix only "
                                "notices that a microphone "
                                "is on, never what it hears."));
    card.addSwitch(QStringLiteral("Stage window first when a meeting app opens"),
                   VX_BIND(s, stageFirstInShareList, StageFirstInShareList));
    card.addNote(
        QStringLiteral("Meeting apps list windows front to back. When Zoom, Teams, Webex or FaceTime comes "
                       "to the front, the "
                       "stage window moves up just behind it, so it is near the top when you click Share. "
                       "For Google Meet, use "
                       "Put Stage Window First in Share List in the Window menu, or give it a shortcut."));
    return card.widget();
}

QWidget* notificationsCard(StageSettings& s) {
    CardColumn card(s);
    card.addSwitch(QStringLiteral("Quiet mode"), VX_BIND(s, quietOn, QuietOn));
    card.addNote(
        QStringLiteral("Notification banners are left out when a whole screen is on stage, so a message "
                       "never pops up in front of your audience. You still see them yourself."));
    return card.widget();
}

QWidget* shapeCard(StageSettings& s) {
    using Shape = StageSettings::StageShape;
    CardColumn card(s);
    card.add(makeChoiceBar<Shape>(VX_BIND(s, stageShape, StageShape),
                                  {{Shape::wide, QStringLiteral("16:9")},
                                   {Shape::laptop, QStringLiteral("16:10")},
                                   {Shape::classic, QStringLiteral("4:3")}},
                                  QStringLiteral("Stage shape")));
    card.addNote(
        QStringLiteral("16:9 suits most monitors and meeting room screens. 16:10 matches a MacBook screen."));
    return card.widget();
}

QWidget* fitCard(StageSettings& s) {
    CardColumn card(s);
    card.add(makeChoiceBar<bool>(VX_BIND(s, fillStage, FillStage),
                                 {{false, QStringLiteral("Fit")}, {true, QStringLiteral("Fill")}},
                                 QStringLiteral("How a window of another shape is shown")));
    card.addNote(
        [&s] {
            return s.fillStage()
                       ? QStringLiteral("The picture covers the whole stage. Its edges can be cut off.")
                       : QStringLiteral("The whole window is always shown. What goes around it is "
                                        "chosen below.");
        },
        card.watch(StageSettings::Setting::fillStage));
    return card.widget();
}

QWidget* backdropCard(StageSettings& s) {
    CardColumn card(s);
    card.add(makeChoiceBar(VX_BIND(s, backdrop, Backdrop), caseOptions<StageSettings::Backdrop>(),
                           QStringLiteral("Colour around the picture")));
    card.showWhile(
        card.addNote(QStringLiteral("A soft, darkened copy of the window fills the stage around it.")),
        card.watch(StageSettings::Setting::backdrop),
        [&s] { return s.backdrop() == StageSettings::Backdrop::blurred; });
    return card.widget();
}

QWidget* smoothnessCard(StageSettings& s) {
    CardColumn card(s);
    card.add(makeChoiceBar<qint64>(
        VX_BIND(s, frameRate, FrameRate),
        {{30, QStringLiteral("30 frames a second")}, {60, QStringLiteral("60 frames a second")}},
        QStringLiteral("Frames a second")));
    card.addNote(QStringLiteral("60 is smoother for video and scrolling, and uses more power."));
    return card.widget();
}

} // namespace vx

#include "ui/settings/SoundCard.h"

#include "controls/ChoiceBar.h"
#include "ui/settings/CardColumn.h"

namespace vx {

QWidget* soundCard(StageSettings& s, std::shared_ptr<const DeviceList> microphones,
                   const std::function<void(QObject*, std::function<void()>)>& microphonesChanged) {
    CardColumn card(s);
    card.addSwitch(QStringLiteral("Record my microphone"), VX_BIND(s, recordVoice, RecordVoice));
    card.showWhile(card.add(deviceMenu(
                       QStringLiteral("Microphone"), [microphones] { return *microphones; },
                       VX_BIND(s, microphoneID, MicrophoneID), microphonesChanged)),
                   card.watch(StageSettings::Setting::recordVoice), [&s] { return s.recordVoice(); });

    card.addSwitch(QStringLiteral("Record the computer's sound"), VX_BIND(s, recordSound, RecordSound));
    const Watch soundWatch = card.watch(StageSettings::Setting::recordSound);
    auto recordingSound = [&s] { return s.recordSound(); };
    card.showWhile(card.add(makeChoiceBar<bool>(VX_BIND(s, soundStageOnly, SoundStageOnly),
                                                {{false, QStringLiteral("Everything on this computer")},
                                                 {true, QStringLiteral("Only the app on stage")}},
                                                QStringLiteral("Which sound is recorded"))),
                   soundWatch, recordingSound);
    card.showWhile(
        card.addNote(
            [&s] {
                return s.soundStageOnly()
                           ? QStringLiteral("Only the app whose window is on stage is heard, and it "
                                            "follows the stage as you switch. With a whole screen on "
                                            "stage, everything is recorded.")
                           : QStringLiteral("Everything the computer plays is recorded, including the "
                                            "other people in a call.");
            },
            card.watch(StageSettings::Setting::soundStageOnly)),
        soundWatch, recordingSound);

    card.addSwitch(QStringLiteral("Add chapters when I switch windows or scenes"),
                   VX_BIND(s, recordChapters, RecordChapters));
    card.addNote(QStringLiteral(
        "The computer's sound is recorded whichever speakers or headphones it plays through. A recording is "
        "the stage as your audience sees it, saved where you choose when you stop. With both switched on, "
        "your voice and the computer are mixed into one sound track. When live captions are running during "
        "a recording, a matching .srt subtitle file is offered beside the video."));
    return card.widget();
}

} // namespace vx

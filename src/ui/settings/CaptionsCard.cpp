#include "ui/settings/CaptionsCard.h"

#include "core/AppModel.h"
#include "ui/settings/CaptionLanguageMenu.h"
#include "ui/settings/CardColumn.h"

namespace vx {

QWidget* captionsCard(AppModel& model) {
    StageSettings& s = model.settings();
    CardColumn card(s);
    card.add(new CaptionLanguageMenu(model));
    card.addSwitch(QStringLiteral("Caption the others in the meeting too"),
                   VX_BIND(s, captionOthers, CaptionOthers));
    card.addSwitch(QStringLiteral("Offer to save a transcript when I stop"),
                   VX_BIND(s, keepTranscript, KeepTranscript));
    card.addNote(
        [&s] {
            QString text =
                QStringLiteral("Captions use the microphone chosen under Sound, and are recognised on "
                               "this computer only. Nothing you say is sent anywhere.");
            if (s.captionOthers())
                text +=
                    QStringLiteral(" The others are heard through the computer's sound, recognised here too, "
                                   "and captioned instead of you while they talk. Let them know their words "
                                   "show on stage.");
            return text;
        },
        card.watch(StageSettings::Setting::captionOthers));
    return card.widget();
}

} // namespace vx

#include "ui/settings/HoldMusicCard.h"

#include "base/Async.h"
#include "controls/ChoiceBar.h"
#include "controls/Footnote.h"
#include "controls/LabeledSlider.h"
#include "controls/Percent.h"
#include "controls/PillButton.h"
#include "controls/SwitchRow.h"
#include "core/AppModel.h"
#include "idle/IdleMedia.h"
#include "ui/settings/CardParts.h"

#include <QVBoxLayout>

namespace vx {

namespace {
const QString kFootnote = QStringLiteral(
    "Press Music in the main window to play it while the idle screen shows. It fades in, and fades out when "
    "something goes on stage, or after an hour. It plays through this computer's speakers or headphones, so "
    "your audience hears it only when your meeting app shares your computer's sound: in Zoom, tick Share "
    "sound when you share; in Teams, turn on Include sound. Recordings leave it out.");
} // namespace

HoldMusicCard::HoldMusicCard(AppModel& model, QWidget* parent)
    : OptionCard(QStringLiteral("Hold music"), new QWidget, parent), model_(model) {
    using S = StageSettings::Setting;
    using St = StageSettings;
    StageSettings& settings = model_.settings();
    auto* column = cardparts::column(content());

    // An own file matches no track, so no segment is chosen.
    Binding<QString> track{[&settings] { return settings.builtinTrackID().value_or(QString()); },
                           [this](const QString& id) { model_.idleMedia().setBuiltinMusic(id); },
                           settingsWatch(&settings, S::musicTrack)};
    std::vector<std::pair<QString, QString>> options;
    for (const auto& t : builtInTracks)
        options.emplace_back(QString::fromLatin1(t.id), QString::fromLatin1(t.name));
    tracks_ = makeChoiceBar<QString>(track, std::move(options), QStringLiteral("Track"));
    column->addWidget(tracks_);

    listen_ = new PillButton(QStringLiteral("Listen"), QStringLiteral("play.fill"), QString(),
                             [this] { model_.toggleMusicPreview(); });
    own_ = new PillButton(QStringLiteral("Use your own"), QStringLiteral("music.note.list"), QString(),
                          [this] { spawn(model_.idleMedia().chooseMusicTrack(), "hold music"); });
    column->addWidget(cardparts::pillRow({listen_, own_}));
    volume_ = new ValueSlider(
        QStringLiteral("Volume"),
        settingBinding<double>(&settings, S::musicVolume, &St::musicVolume, &St::setMusicVolume), 0, 1,
        percentText);
    column->addWidget(volume_);
    column->addWidget(
        new SwitchRow(QStringLiteral("Start with the countdown"),
                      settingBinding<bool>(&settings, S::musicWithCountdown, &St::musicWithCountdown,
                                           &St::setMusicWithCountdown)));
    column->addWidget(new Footnote(kFootnote));

    connect(&settings, &StageSettings::changed, this, [this](S s) {
        if (s == S::musicTrack) refresh();
    });
    connect(&model_, &AppModel::changed, this, [this](AppModel::Property p) {
        if (p == AppModel::Property::musicPreviewing) refresh();
    });
    refresh();
}

void HoldMusicCard::refresh() {
    const bool previewing = model_.musicPreviewing();
    listen_->setTitle(previewing ? QStringLiteral("Stop listening") : QStringLiteral("Listen"));
    listen_->setSymbol(previewing ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"));
    own_->setTitle(model_.settings().builtinTrackID() ? QStringLiteral("Use your own")
                                                      : QStringLiteral("Change your own"));
}

} // namespace vx

#include "ui/panel/EffectOptions.h"

#include "controls/OptionCard.h"
#include "core/AppModel.h"
#include "ui/panel/EffectCards.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>
#include <algorithm>

namespace vx {

namespace {
using Card = EffectOptions::Card;
using Setting = StageSettings::Setting;

// Each card's title, id and the switch of its effect, which also decides which cards stand.
struct CardInfo {
    const char* title;
    const char* id;
    Setting setting;
    bool (StageSettings::*on)() const;
};
constexpr std::array<CardInfo, EffectOptions::kCards> kInfo{{
    {"Camera", "camera", Setting::cameraOn, &StageSettings::cameraOn},
    {"Caption", "caption", Setting::textOn, &StageSettings::textOn},
    {"Dimming", "dimming", Setting::spotlightOn, &StageSettings::spotlightOn},
    {"Highlight", "highlight", Setting::haloOn, &StageSettings::haloOn},
    {"Zoom", "zoom", Setting::zoomOn, &StageSettings::zoomOn},
    {"Live captions", "live-captions", Setting::liveCaptionsOn, &StageSettings::liveCaptionsOn},
    {"Keys", "keys", Setting::keysOn, &StageSettings::keysOn},
    {"Draw", "draw", Setting::drawOn, &StageSettings::drawOn},
}};

bool decidesCards(Setting setting) {
    // "Just me" fills the stage with the camera, so the camera card gives way to it.
    return setting == Setting::soloOn ||
           std::any_of(kInfo.begin(), kInfo.end(),
                       [setting](const CardInfo& c) { return c.setting == setting; });
}
} // namespace

QString liveCaptionsFootnote(bool captionOthers, bool keepTranscript) {
    QString text =
        QStringLiteral("Recognised on this computer, nothing is sent anywhere. Needs a speech model "
                       "installed for each language you caption. One language at a time; switching "
                       "keeps what was said so far. ");
    if (captionOthers)
        text += QStringLiteral(
            "The others are heard through the computer's sound and captioned instead of you while "
            "they talk, so let them know their words show on stage. ");
    text += keepTranscript
                ? QStringLiteral("When you turn captions off, you're asked where to save what was said.")
                : QStringLiteral("Nothing is kept: the words disappear from the stage as you go.");
    return text;
}

EffectOptions::EffectOptions(PanelContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    connect(&context_.model.settings(), &StageSettings::changed, this, [this](Setting setting) {
        if (decidesCards(setting)) refresh();
    });
    // The cards of effects already on are simply there when the panel opens.
    refresh();
    fades_ = true;
}

EffectOptions::~EffectOptions() = default;

bool EffectOptions::wanted(Card card, const StageSettings& s) {
    const bool on = (s.*kInfo[std::size_t(card)].on)();
    return card == Card::camera ? on && !s.soloOn() : on;
}

QString EffectOptions::id(Card card) {
    return QString::fromLatin1(kInfo[std::size_t(card)].id);
}

QString EffectOptions::title(Card card) {
    return QString::fromLatin1(kInfo[std::size_t(card)].title);
}

OptionCard* EffectOptions::card(Card card) const {
    return slots_[std::size_t(card)].card;
}

QStringList EffectOptions::shownIds() const {
    QStringList ids;
    for (std::size_t i = 0; i < kCards; ++i)
        if (slots_[i].card && !slots_[i].leaving) ids << id(Card(i));
    return ids;
}

void EffectOptions::refresh() {
    for (std::size_t i = 0; i < kCards; ++i) {
        Slot& slot = slots_[i];
        const bool want = wanted(Card(i), context_.model.settings());
        if (want && !slot.card) {
            // Cards keep the fixed order: in front of the first later card that stands.
            int at = 0;
            for (std::size_t j = 0; j < i; ++j)
                if (slots_[j].card) ++at;
            slot.card = make(Card(i));
            column_->insertWidget(at, slot.card);
            if (fades_) fade(slot, true);
        } else if (want && slot.leaving) {
            fade(slot, true);
        } else if (!want && slot.card && !slot.leaving) {
            fade(slot, false);
        }
    }
    setVisible(column_->count() > 0);
}

OptionCard* EffectOptions::make(Card card) {
    auto* content = makeEffectCardContent(card, context_, nullptr);
    return new OptionCard(title(card), id(card), context_.defaults, content, this);
}

void EffectOptions::fade(Slot& slot, bool in) {
    slot.leaving = !in;
    OptionCard* card = slot.card;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(card->graphicsEffect());
    const double from = effect ? effect->opacity() : (in ? 0.0 : 1.0);
    if (!effect) {
        effect = new QGraphicsOpacityEffect(card);
        card->setGraphicsEffect(effect);
    }
    effect->setOpacity(from);
    card->show();
    if (!slot.fade) slot.fade = std::make_unique<ControlAnimation>(this);
    const double to = in ? 1.0 : 0.0;
    slot.fade->run(Motion::kFold, [this, &slot, card, from, to](double t) {
        if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(card->graphicsEffect()))
            e->setOpacity(from + (to - from) * t);
        if (t < 1.0) return;
        // Resting cards draw without the effect's offscreen pass.
        card->setGraphicsEffect(nullptr);
        if (!slot.leaving) return;
        slot.card = nullptr;
        slot.leaving = false;
        column_->removeWidget(card);
        card->hide();
        card->deleteLater();
        setVisible(column_->count() > 0);
    });
}

} // namespace vx

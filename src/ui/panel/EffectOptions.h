#pragma once
#include "controls/Motion.h"
#include "model/StageSettings.h"
#include "ui/panel/PanelHooks.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QVBoxLayout;

namespace vx {

class OptionCard;

// The texts of the live captions card's footnote for its two settings.
QString liveCaptionsFootnote(bool captionOthers, bool keepTranscript);

// One option card for each effect that is on, in a fixed order, under the effect tiles. A card fades
// in when its effect is switched on and out when it is switched off (at once while Reduce Motion is
// on); its folded state is kept under "optionClosed." and its id, so it comes back as it was left.
class EffectOptions : public QWidget {
    Q_OBJECT
public:
    // The cards in the order they are shown.
    enum class Card { camera, caption, dimming, highlight, zoom, liveCaptions, keys, draw };
    static constexpr std::size_t kCards = 8;

    EffectOptions(PanelContext& context, QWidget* parent = nullptr);
    ~EffectOptions() override;

    // Whether a card's effect is on, from the settings.
    static bool wanted(Card card, const StageSettings& settings);
    static QString id(Card card);
    static QString title(Card card);

    // The card as it stands (also while it fades out); null when it is not there.
    OptionCard* card(Card card) const;
    // The ids of the cards that stay (not fading out), in order.
    QStringList shownIds() const;

    // Adds the cards whose effect is on and fades out the others.
    void refresh();

private:
    struct Slot {
        QPointer<OptionCard> card;
        std::unique_ptr<ControlAnimation> fade;
        bool leaving = false;
    };
    OptionCard* make(Card card);
    void fade(Slot& slot, bool in);
    PanelContext& context_;
    QVBoxLayout* column_;
    std::array<Slot, kCards> slots_;
    bool fades_ = false;
};

} // namespace vx

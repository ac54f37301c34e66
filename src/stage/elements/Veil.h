#pragma once
#include "stage/elements/StageState.h"
#include "stage/layers/Layer.h"
#include "stage/layers/TextLayer.h"

#include <QString>
#include <optional>
#include <utility>

namespace vx {

// What the veil says: a title and a subtitle.
using VeilText = std::pair<QString, QString>;

// A dark cover with a card over the blurred picture, so that the audience sees neither a private
// window nor its contents.
class Veil {
public:
    // `picture` is the layer the veil blurs.
    Veil(const StageState& stage, Layer::Ptr picture);

    const Layer::Ptr& veilLayer() const { return veilLayer_; }
    const Layer::Ptr& veilCard() const { return veilCard_; }
    const TextLayer::Ptr& veilTitleLayer() const { return veilTitleLayer_; }
    const TextLayer::Ptr& veilSubtitleLayer() const { return veilSubtitleLayer_; }

    // Veils the picture with `veil`, or lifts the veil with none.
    void set(std::optional<VeilText> veil);
    const std::optional<VeilText>& text() const { return veil_; }
    void layout();
    static constexpr double blurRadius = 36;

private:
    const StageState& stage_;
    const Layer::Ptr picture_;
    const Layer::Ptr veilLayer_ = Layer::make();
    const Layer::Ptr veilCard_ = Layer::make();
    const TextLayer::Ptr veilTitleLayer_ = TextLayer::make();
    const TextLayer::Ptr veilSubtitleLayer_ = TextLayer::make();
    std::optional<VeilText> veil_;
    Lifetime lifetime_;
};

} // namespace vx

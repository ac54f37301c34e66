#pragma once
#include "stage/elements/StageState.h"
#include "stage/layers/Layer.h"
#include "stage/layers/TextLayer.h"

#include <QString>
#include <optional>

namespace vx {

// The caption boxes' slice of the stage settings.
struct CaptionLook {
    QString caption;        // the stage's line of text
    bool captionOn = false;
    bool operator==(const CaptionLook&) const = default;
};

// The caption boxes at the foot of the stage, bottom up: the live caption (the last words said,
// in one or two lines, fading in and out) and the stage's line of text above it.
class Captions {
public:
    explicit Captions(const StageState& stage);

    const Layer::Ptr& liveBox() const { return liveBox_; }
    const TextLayer::Ptr& liveLabel() const { return liveLabel_; }
    const Layer::Ptr& captionBox() const { return captionBox_; }
    const TextLayer::Ptr& captionLabel() const { return captionLabel_; }

    // Whether the line changed; the owner lays the boxes out again then.
    bool apply(const CaptionLook& look);
    const CaptionLook& look() const { return look_; }
    // The live caption's text; empty hides it. Whether it changed.
    bool setLiveCaption(const QString& text);
    const QString& liveCaption() const { return live_; }
    // Lays out both boxes; gives the height above them, none on a stage of no height.
    std::optional<double> layout();

    // The last words of `text` that fit in `lines` lines of `width`; one word too long stays whole.
    static QString lastWordsThatFit(const QString& text, const QFont& font, int lines, double width);
    // How many lines the live box holds for text measuring `height`: one below 1.5 lines.
    static int liveCaptionLines(double height, const QFont& font);

private:
    // Lays out the line at `stack` when it shows; gives the stack height above it.
    double layoutCaptionBox(double stack, double gap);

    const StageState& stage_;
    const Layer::Ptr liveBox_ = Layer::make();
    const TextLayer::Ptr liveLabel_ = TextLayer::make();
    const Layer::Ptr captionBox_ = Layer::make();
    const TextLayer::Ptr captionLabel_ = TextLayer::make();
    CaptionLook look_;
    QString live_;
};

} // namespace vx

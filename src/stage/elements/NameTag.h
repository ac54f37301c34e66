#pragma once
#include "model/StageSettingsEnums.h"
#include "stage/elements/StageState.h"
#include "stage/layers/Layer.h"
#include "stage/layers/TextLayer.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace vx {

// The name tag's slice of the stage settings.
struct NameTagLook {
    StageSettingsTypes::NameTagSpot nameTagSpot = StageSettingsTypes::NameTagSpot::lower;
    StageSettingsTypes::NameTagSize nameTagSize = StageSettingsTypes::NameTagSize::medium;
    bool operator==(const NameTagLook&) const = default;
};

// The tag that announces the application now on stage: it rises in, stays a moment and sinks
// away, stepping off whatever else shows where it would sit. Each announcement has a number; the
// steps of an older one find a newer number and do nothing.
class NameTag {
public:
    // `obstacles` gives the rectangles the tag steps off, in the order it tries them.
    NameTag(const StageState& stage, std::shared_ptr<Clock> clock, std::shared_ptr<ReduceMotion> reduceMotion,
            std::function<std::vector<QRectF>()> obstacles);

    const Layer::Ptr& nameBox() const { return nameBox_; }
    const Layer::Ptr& nameIcon() const { return nameIcon_; }
    const TextLayer::Ptr& nameLabel() const { return nameLabel_; }

    // Places the tag again for a new spot or size.
    void apply(const NameTagLook& look);
    const NameTagLook& look() const { return look_; }
    // Announces `text` after `delay` seconds (at once under Reduce Motion), then lets it go.
    void show(const QImage& icon, const QString& text, double delay);
    // Shows the tag at once, without animation.
    void showNow(const QImage& icon, const QString& text);
    // Drops an announcement still on its way and fades a tag that shows.
    void hide();
    // Places the tag when it has a text and the stage a height.
    void layout();
    const QString& text() const { return text_; }
    std::int64_t number() const { return number_; }

private:
    void place();
    void animate(bool in);
    void enter(std::int64_t number);
    void leave(std::int64_t number);

    const StageState& stage_;
    const std::function<std::vector<QRectF>()> obstacles_;
    const Layer::Ptr nameBox_ = Layer::make();
    const Layer::Ptr nameIcon_ = Layer::make();
    const TextLayer::Ptr nameLabel_ = TextLayer::make();
    NameTagLook look_;
    QString text_;
    std::int64_t number_ = 0;
    ElementClock clock_;
};

} // namespace vx

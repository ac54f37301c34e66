#pragma once
#include "stage/elements/StageState.h"
#include "stage/layers/Layer.h"
#include "stage/layers/TextLayer.h"

#include <QString>
#include <cstdint>

namespace vx {

// The strip that shows a pressed keyboard shortcut for a moment, on top of the caption boxes.
// Each showing has a number; the end of an older one finds a newer number and does nothing.
class Keycaps {
public:
    Keycaps(const StageState& stage, std::shared_ptr<Clock> clock);

    const Layer::Ptr& keysBox() const { return keysBox_; }
    const TextLayer::Ptr& keysLabel() const { return keysLabel_; }

    // Shows `text` until 1.4 s after the latest showing.
    void show(const QString& text);
    // Drops pending showings and fades the strip that shows.
    void hide();
    // The height the strip sits at, above the caption boxes.
    void setBottom(double bottom);
    void layout();
    const QString& text() const { return text_; }
    std::int64_t number() const { return number_; }

private:
    void ended(std::int64_t number);

    const StageState& stage_;
    const Layer::Ptr keysBox_ = Layer::make();
    const TextLayer::Ptr keysLabel_ = TextLayer::make();
    QString text_;
    std::int64_t number_ = 0;
    double bottom_ = 0;
    ElementClock clock_;
};

} // namespace vx

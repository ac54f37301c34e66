#pragma once
#include "stage/elements/StageState.h"
#include "stage/layers/Layer.h"

#include <QColor>
#include <cstdint>
#include <memory>
#include <optional>

namespace vx {

class SerialQueue;

// The backdrop's slice of the stage settings.
struct BackdropLook {
    QColor backdrop = Qt::black; // the stage's colour behind and beside the picture
    bool blurredBackdrop = false;
    bool operator==(const BackdropLook&) const = default;
};

// The letterbox backdrop: the stage's colour, or the picture blurred behind its own bars. The
// blur is made on a worker from the capture layer's frame a few times a second while it shows.
class Backdrop {
public:
    Backdrop(const StageState& stage, Layer::Ptr capture, std::shared_ptr<Clock> clock);
    ~Backdrop();

    // The blurred picture, under the live one.
    const Layer::Ptr& blurLayer() const { return blurLayer_; }
    // Stores the look; a blur chosen or dropped starts or stops at once.
    void apply(const BackdropLook& look);
    const BackdropLook& look() const { return look_; }
    void layout();

    // Whether the bars beside a fitted picture show the blurred picture now.
    bool needsBlur() const;
    // Shows or hides the blurred backdrop and starts or stops its refresh.
    void update();
    // The blurred bars as they show now; none while they are hidden.
    QImage shownBlur() const;
    // The blur done at once on the calling thread (the render mode).
    void blurNow();
    // Where the blur runs; a process-wide worker unless a test hands in its own.
    void setQueue(std::shared_ptr<SerialQueue> queue) { queue_ = std::move(queue); }
    bool busy() const { return busy_; }
    bool refreshing() const { return timer_ != nullptr; }
    static constexpr double interval = 0.125;

private:
    // One refresh: sends the current frame to the queue unless it was sent already.
    void refresh();
    // The main-thread end of one blur of generation `generation`.
    void showBlur(const QImage& image, std::uint64_t generation);

    const StageState& stage_;
    const Layer::Ptr capture_;
    const Layer::Ptr blurLayer_ = Layer::make();
    Layer::Ptr previous_; // the blur being replaced, fading out over the new one
    BackdropLook look_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<SerialQueue> queue_;
    std::unique_ptr<Timer> timer_;
    bool busy_ = false;
    // The frame last sent for blurring (its image key: it changes whenever the pixels do).
    std::optional<qint64> stamp_;
    // Advanced when the blurred backdrop goes off, so a blur still in flight is dropped.
    std::uint64_t generation_ = 0;
    Lifetime lifetime_;
};

} // namespace vx

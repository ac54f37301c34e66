#pragma once
#include "core/StageHost.h"
#include "base/Lifetime.h"
#include "platform/Platform.h"
#include "stage/StagePreview.h"
#include "stage/layers/Layer.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace vx {

class StageWindowController;

// The control panel's live copy of the stage window: it streams into its layer while a preview
// view is visible and screen recording is allowed, and starts again after the stage window went
// away and came back. Main thread only.
class PreviewControl {
public:
    // What the preview needs of the model.
    class Host : public virtual StageHost {
    public:
        virtual bool hasScreenAccess() const = 0;
        // The stage window; none before the model starts.
        virtual StageWindowController* stage() const = 0;

    protected:
        ~Host() = default;
    };

    PreviewControl(Host& host, const Platform& platform);

    // What the preview views show.
    const Layer::Ptr& layer() const { return layer_; }
    // Made on first use.
    StagePreview& preview();
    // The model starts: the layer takes its look.
    void start();

    // Preview views now visible; each view reports when it is shown or hidden.
    int viewsShown() const { return viewsShown_; }
    void viewShown(bool shown);
    // Streams while a preview view is visible and screen recording is allowed, else stops.
    void update();
    QCoro::Task<> restart();
    // After the stage window was resized: a running stream takes its new size.
    void stageResized();
    // The stream ended because the stage window went away: try again a little later.
    void streamStopped();

private:

    Host& host_;
    Platform platform_;
    Layer::Ptr layer_;
    std::unique_ptr<StagePreview> preview_;
    int viewsShown_ = 0;
    Lifetime lifetime_; // last: ends first
};

} // namespace vx

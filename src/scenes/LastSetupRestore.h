#pragma once
#include "base/Lifetime.h"
#include "model/StageSource.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace vx {

// What putting back the last setup needs of the stage model.
class LastSetupHost {
public:
    virtual ~LastSetupHost() = default;
    // The setup on offer, emptied so that the offer goes away and a second restore finds nothing.
    virtual std::optional<LastSetup> takeLastSetup() = 0;
    // Turns the camera switch on (the model starts the camera as for any change of it).
    virtual void switchCameraOn() = 0;
    virtual QCoro::Task<> reloadSources() = 0;
    virtual std::optional<StageSource> resolvePin(const PinnedSource& pin) const = 0;
    // The name of the application on the privacy list whose open window the pin stands for: the
    // source list leaves such a window out, yet it is not closed.
    virtual std::optional<QString> guardedApp(const PinnedSource& pin) const = 0;
    // Puts the source on stage with the settings' transition and follow focus off; reports its
    // own failures.
    virtual QCoro::Task<> show(StageSource source) = 0;
    virtual void setErrorMessage(const QString& text) = 0;
};

// Puts back what was on stage when the program last ran: the camera when it was on, then the
// source, looked up in a fresh source list as a pin is. A source that cannot be found is named on
// the status line, as closed, or as kept off stage when its application is on the privacy list.
// `alive` expires with the host; nothing happens after that.
QCoro::Task<> restoreLastSetup(LastSetupHost* host, Lifetime::Token alive);

} // namespace vx

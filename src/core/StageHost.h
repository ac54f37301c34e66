#pragma once
#include "model/StageSource.h"
#include "telemetry/Telemetry.h"

#include <QString>
#include <optional>

namespace vx {

class StageView;

// What nearly every controller needs of the model: what is on stage, the stage's view, the
// status line and the usage count. Each controller's Host extends it.
class StageHost {
public:
    virtual const std::optional<StageSource>& current() const = 0;
    // Null until the stage window exists (and in the render modes).
    virtual StageView* stageView() const = 0;
    virtual void setErrorMessage(std::optional<QString> message) = 0;
    // Clears the status line while it still says `message`: a later success takes back the
    // failure it answers, never a newer line.
    virtual void withdrawErrorMessage(const QString& message) = 0;
    virtual void count(Telemetry::Feature feature) = 0;

protected:
    ~StageHost() = default;
};

} // namespace vx

#pragma once
#include "render/RenderOutput.h"

#include <QStringList>
#include <memory>

namespace vx {

class Defaults;

// "--render-panel": draws the control panel of the sample model at scale 2 and writes it as PNG
// ("--stdout" or "velantrix-panel.png"). `appDefaults` is the run's scratch suite. Returns the
// process's exit status; failures go to standard error.
int renderPanel(const QStringList& arguments, std::shared_ptr<Defaults> appDefaults,
                const QString& outputRoot = {});

} // namespace vx

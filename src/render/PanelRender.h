#pragma once
#include "render/RenderOutput.h"

#include <QImage>
#include <QStringList>
#include <memory>

namespace vx {

class AppModel;
class Defaults;

// The control panel of `model` (not in a window, its own height) drawn at two pixels per point.
// Null when nothing could be drawn.
QImage drawControlPanel(AppModel& model);

// "--render-panel": draws the control panel of the sample model at scale 2 and writes it as PNG
// ("--stdout" or "velantrix-panel.png"). `appDefaults` is the run's scratch suite. Returns the
// process's exit status; failures go to standard error.
int renderPanel(const QStringList& arguments, std::shared_ptr<Defaults> appDefaults,
                const QString& outputRoot = {});

} // namespace vx

#pragma once
#include "render/RenderOutput.h"

#include <QStringList>
#include <memory>

namespace vx {

class Defaults;

// "--render-stage": one still of the stage (1280 x 720 points at scale 2) around the sample
// model's control panel or the sample deck, with the overlays the options ask for, written as PNG ("--stdout"
// or "velantrix-stage-layout.png"). Returns the process's exit status; failures go to standard error.
int renderStage(const QStringList& arguments, std::shared_ptr<Defaults> appDefaults,
                const QString& outputRoot = {});

} // namespace vx

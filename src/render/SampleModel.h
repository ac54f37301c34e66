#pragma once
#include "core/AppModel.h"
#include "platform/sim/SimPlatform.h"

#include <QImage>
#include <memory>

namespace vx {

// The platform of a render: the sim one, in memory and deterministic, but with the program's own
// resources (the built-in backgrounds) and media kept in the sim's folder.
Platform samplePlatform(const SimPlatform& sim);

// A model that looks like a presenter in the middle of a demo, for the render modes. Never
// started: the values are only set. `arguments` are the process's, read for the sample flags
// ("--photo", "--no-logo", "--builtin", "--draw", "--captions", "--features").
std::unique_ptr<AppModel> sampleAppModel(Platform platform, Services services, const QStringList& arguments,
                                         std::shared_ptr<Defaults> appDefaults);

// The presenter photo of "--photo": a silhouette on a teal gradient, 800 x 1100 pixels.
QImage samplePresenterPhoto();

} // namespace vx

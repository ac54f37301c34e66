#pragma once
#include "idle/IdleMedia.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace vx {

// The open panel for one imported media file: one existing file of the kind's types, under the
// kind's message, starting in `folder`. None when the presenter cancels.
QCoro::Task<std::optional<QString>> chooseMediaFile(FileChoice choice, QString folder);

} // namespace vx

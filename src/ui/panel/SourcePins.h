#pragma once
#include "model/StageSource.h"

#include <optional>

namespace vx {

class AppModel;

// The number slot (1 to 9) of the first pin that resolves to `source`, if any.
std::optional<int> pinIndex(const AppModel& model, const StageSource& source);

// Unpins the source from its slot, or pins it into the lowest free slot; with all nine taken the
// status line says so and no slot changes. The slots are saved in every case.
void togglePin(AppModel& model, const StageSource& source);

} // namespace vx

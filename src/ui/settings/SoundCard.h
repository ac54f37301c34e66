#pragma once
#include "ui/settings/MenuField.h"

#include <memory>

namespace vx {

class StageSettings;

// "Sound": what a recording hears. `microphones` is the tab's list, read once when the tab is
// made; `microphonesChanged` reports its arrival.
QWidget* soundCard(StageSettings& settings, std::shared_ptr<const DeviceList> microphones,
                   const std::function<void(QObject*, std::function<void()>)>& microphonesChanged);

} // namespace vx

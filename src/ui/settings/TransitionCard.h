#pragma once
#include "model/StageSettingsEnums.h"

#include <QString>

class QWidget;

namespace vx {

class StageSettings;

// "Changing what's on stage": the transition with its length, motion, direction and blur, and the
// name tag with its place and size. `spotPicker` is the name tag's position picker.
QWidget* transitionCard(StageSettings& settings, QWidget* spotPicker);

// The line under the name tag's size: "Shown at the top left." ("in the" for the centre).
QString nameTagPlaceLine(StageSettingsTypes::NameTagSpot spot);

} // namespace vx

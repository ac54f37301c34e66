#pragma once

class QWidget;

namespace vx {

class AppModel;

// "Which camera": the camera menu over the model's camera list, the background choice, the
// picture switches and the zoom.
QWidget* cameraCard(AppModel& model);

} // namespace vx

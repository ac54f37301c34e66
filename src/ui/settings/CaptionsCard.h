#pragma once

class QWidget;

namespace vx {

class AppModel;

// "What's said, on stage": the caption language, captioning the others and the transcript offer.
QWidget* captionsCard(AppModel& model);

} // namespace vx

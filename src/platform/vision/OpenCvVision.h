#pragma once
#include "platform/Vision.h"

namespace vx {

// Face search and person masks with OpenCV's dnn module on the models built into the program, the
// background treatment with OpenCV's image processing.
class OpenCvVision final : public Vision {
public:
    std::unique_ptr<FrameAnalyser> makeAnalyser() override;
};

} // namespace vx

#pragma once
#include "platform/Vision.h"

#include <QImage>
#include <opencv2/core.hpp>
#include <vector>

namespace vx {

class FramePyramid;

// Keeps the person and blurs or clears the rest. The blur runs on a reduced copy from the frame's
// pyramid (a Gaussian of the same reach costs a fraction there) and is stretched straight into the
// result, the mask is stretched in 8 bit, the blend is an integer loop over rows in parallel, and
// every buffer, the results included, is reused once nobody holds it.
class BackgroundCompositor {
public:
    QImage composite(FramePyramid& frame, const QImage& mask, BackgroundFill fill, double sigma, bool mirror);

private:
    QImage& outputFor(QSize size, QImage::Format format);

    cv::Mat maskFull_;
    cv::Mat blurred_;
    std::vector<QImage> outputs_;
};

} // namespace vx

#include "platform/vision/FramePyramid.h"

#include <opencv2/imgproc.hpp>

namespace vx {

void FramePyramid::set(const QImage& frame) {
    if (!levels_.empty() && frame.cacheKey() == key_) return;
    frame_ = frame;
    key_ = frame.cacheKey();
    levels_.resize(1);
    levels_[0] = cv::Mat(frame.height(), frame.width(), CV_8UC4, const_cast<uchar*>(frame_.constBits()),
                         std::size_t(frame_.bytesPerLine()));
}

cv::Mat FramePyramid::atLeast(cv::Size size) {
    std::size_t i = 0;
    for (;;) {
        if (i + 1 == levels_.size()) {
            const cv::Size half(levels_[i].cols / 2, levels_[i].rows / 2);
            if (half.width < size.width || half.height < size.height) return levels_[i];
            cv::Mat smaller;
            cv::resize(levels_[i], smaller, half, 0, 0, cv::INTER_LINEAR);
            levels_.push_back(std::move(smaller));
        }
        const cv::Mat& next = levels_[i + 1];
        if (next.cols < size.width || next.rows < size.height) return levels_[i];
        ++i;
    }
}

} // namespace vx

#pragma once
#include <QImage>
#include <opencv2/core.hpp>
#include <vector>

namespace vx {

// A camera frame and its halvings, made once per frame and shared by the face search, the person
// mask and the blur. Halving with a linear filter averages 2 x 2 pixels, a proper reduction at a
// fraction of what an area resize of the whole frame costs.
class FramePyramid {
public:
    // Starts over unless `frame` is the frame already held.
    void set(const QImage& frame);
    const cv::Mat& full() const { return levels_.front(); }
    // The smallest level at least this wide and high (the frame itself when none is). Made on first
    // asking, so ask before sharing the pyramid between threads.
    cv::Mat atLeast(cv::Size size);

private:
    QImage frame_; // keeps the wrapped pixels alive
    qint64 key_ = 0;
    std::vector<cv::Mat> levels_;
};

} // namespace vx

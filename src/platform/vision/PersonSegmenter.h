#pragma once
#include <QImage>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

namespace vx {

// The selfie-segmentation models: the landscape one (256 x 144) for wide frames, the general one
// (256 x 256) otherwise. The frame is stretched to the model's input, as the models were trained.
class PersonSegmenter {
public:
    PersonSegmenter(cv::dnn::Net general, cv::dnn::Net landscape);
    // The model input a frame of this size goes to.
    static cv::Size inputFor(cv::Size frame);
    // An 8-bit mask at the model's size (255 = person), averaged with the previous one so the edge
    // does not flicker. Null when the frame is empty.
    QImage mask(const cv::Mat& bgra);
    void forget() { smoothed_.release(); }

private:
    cv::dnn::Net general_;
    cv::dnn::Net landscape_;
    cv::Mat small_;
    cv::Mat rgb_;
    cv::Mat blob_;
    cv::Mat mask8_;
    cv::Mat smoothed_;
};

} // namespace vx

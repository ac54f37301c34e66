#include "platform/vision/PersonSegmenter.h"

#include <opencv2/imgproc.hpp>

namespace vx {

PersonSegmenter::PersonSegmenter(cv::dnn::Net general, cv::dnn::Net landscape)
    : general_(std::move(general)), landscape_(std::move(landscape)) {}

namespace {
// 16:9 and wider take the landscape model; 4:3 and squarer frames would be squeezed too much by it.
bool isWide(cv::Size frame) {
    return frame.width * 2 > frame.height * 3;
}
} // namespace

cv::Size PersonSegmenter::inputFor(cv::Size frame) {
    return {256, isWide(frame) ? 144 : 256};
}

QImage PersonSegmenter::mask(const cv::Mat& bgra) {
    if (bgra.empty()) return {};
    const cv::Size input = inputFor(bgra.size());
    cv::dnn::Net& net = isWide(bgra.size()) ? landscape_ : general_;
    cv::resize(bgra, small_, input, 0, 0, cv::INTER_AREA);
    cv::cvtColor(small_, rgb_, cv::COLOR_BGRA2RGB);
    cv::dnn::blobFromImage(rgb_, blob_, 1.0 / 255, cv::Size(), cv::Scalar(), false, false, CV_32F);
    net.setInput(blob_);
    const cv::Mat out = net.forward();
    const cv::Mat person(input.height, input.width, CV_32F, const_cast<float*>(out.ptr<float>()));
    person.convertTo(mask8_, CV_8U, 255.0);
    if (smoothed_.size() == mask8_.size())
        cv::addWeighted(mask8_, 0.5, smoothed_, 0.5, 0, smoothed_);
    else
        mask8_.copyTo(smoothed_);

    QImage image(smoothed_.cols, smoothed_.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < smoothed_.rows; ++y)
        std::memcpy(image.scanLine(y), smoothed_.ptr(y), std::size_t(smoothed_.cols));
    return image;
}

} // namespace vx

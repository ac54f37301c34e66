#pragma once
#include <QRectF>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <vector>

namespace vx {

// The short-range front-camera face detector: the frame letterboxed into its 128 x 128 input, 896
// anchors decoded, overlapping boxes merged by weighted non-maximum suppression.
class FaceFinder {
public:
    explicit FaceFinder(cv::dnn::Net net);
    // The smallest copy of a frame of this size that fills the model's input.
    static cv::Size inputFor(cv::Size frame);
    // Faces in a BGRA frame (or a reduced copy), in fractions of it (y from the top), strongest first.
    std::vector<QRectF> find(const cv::Mat& bgra);

private:
    struct Candidate {
        cv::Rect2f box; // in fractions of the square input
        float score;
    };
    std::vector<Candidate> decode(const cv::Mat& scores, const cv::Mat& boxes, int grid, int perCell) const;

    cv::dnn::Net net_;
    std::vector<cv::String> outputs_;
    cv::Mat square_;
    cv::Mat rgb_;
    cv::Mat blob_;
};

} // namespace vx

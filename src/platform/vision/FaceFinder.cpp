#include "platform/vision/FaceFinder.h"

#include <opencv2/imgproc.hpp>
#include <algorithm>
#include <cmath>

namespace vx {

namespace {
constexpr int kSide = 128;
constexpr float kMinScore = 0.75f;
constexpr float kMergeOverlap = 0.3f;

float overlap(const cv::Rect2f& a, const cv::Rect2f& b) {
    const float inter = (a & b).area();
    const float uni = a.area() + b.area() - inter;
    return uni > 0 ? inter / uni : 0.f;
}
} // namespace

FaceFinder::FaceFinder(cv::dnn::Net net) : net_(std::move(net)) {
    outputs_ = net_.getUnconnectedOutLayersNames();
    square_ = cv::Mat(kSide, kSide, CV_8UC4);
    const int dims[] = {1, kSide, kSide, 3};
    blob_ = cv::Mat(4, dims, CV_32F);
}

cv::Size FaceFinder::inputFor(cv::Size frame) {
    const double scale = double(kSide) / std::max(1, std::max(frame.width, frame.height));
    return {int(std::ceil(frame.width * scale)), int(std::ceil(frame.height * scale))};
}

std::vector<FaceFinder::Candidate> FaceFinder::decode(const cv::Mat& scores, const cv::Mat& boxes, int grid,
                                                      int perCell) const {
    std::vector<Candidate> found;
    const int count = grid * grid * perCell;
    const float* s = scores.ptr<float>();
    const float* b = boxes.ptr<float>();
    for (int i = 0; i < count; ++i) {
        const float score = 1.f / (1.f + std::exp(-s[i]));
        if (score < kMinScore) continue;
        const int cell = i / perCell;
        const float ax = (float(cell % grid) + 0.5f) / float(grid);
        const float ay = (float(cell / grid) + 0.5f) / float(grid);
        const float* r = b + std::size_t(i) * 16;
        const float cx = ax + r[0] / kSide, cy = ay + r[1] / kSide;
        const float w = r[2] / kSide, h = r[3] / kSide;
        found.push_back({cv::Rect2f(cx - w / 2, cy - h / 2, w, h), score});
    }
    return found;
}

std::vector<QRectF> FaceFinder::find(const cv::Mat& bgra) {
    if (bgra.empty() || outputs_.size() != 4) return {};
    // Letterboxed, so faces keep their proportions.
    const double scale = double(kSide) / std::max(bgra.cols, bgra.rows);
    const int w = std::max(1, int(std::lround(bgra.cols * scale)));
    const int h = std::max(1, int(std::lround(bgra.rows * scale)));
    const int ox = (kSide - w) / 2, oy = (kSide - h) / 2;
    square_.setTo(cv::Scalar::all(0));
    cv::resize(bgra, square_(cv::Rect(ox, oy, w, h)), cv::Size(w, h), 0, 0, cv::INTER_AREA);
    cv::cvtColor(square_, rgb_, cv::COLOR_BGRA2RGB);
    cv::Mat input(kSide, kSide, CV_32FC3, blob_.ptr<float>());
    rgb_.convertTo(input, CV_32FC3, 1.0 / 127.5, -1.0);

    net_.setInput(blob_);
    std::vector<cv::Mat> outs;
    net_.forward(outs, outputs_);
    // Two grids: 16 x 16 cells of 2 anchors, then 8 x 8 of 6; tell scores from boxes by their shape.
    const cv::Mat* scores[2] = {};
    const cv::Mat* boxes[2] = {};
    for (const cv::Mat& m : outs) {
        const std::size_t n = m.total();
        const bool box = n == 512 * 16 || n == 384 * 16;
        const bool fine = n == 512 || n == 512 * 16;
        (box ? boxes : scores)[fine ? 0 : 1] = &m;
    }
    if (!scores[0] || !scores[1] || !boxes[0] || !boxes[1]) return {};
    std::vector<Candidate> all = decode(*scores[0], *boxes[0], 16, 2);
    const std::vector<Candidate> coarse = decode(*scores[1], *boxes[1], 8, 6);
    all.insert(all.end(), coarse.begin(), coarse.end());
    std::stable_sort(all.begin(), all.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });

    std::vector<QRectF> faces;
    std::vector<bool> used(all.size(), false);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (used[i]) continue;
        float total = 0, x = 0, y = 0, bw = 0, bh = 0;
        for (std::size_t j = i; j < all.size(); ++j) {
            if (used[j] || overlap(all[i].box, all[j].box) <= kMergeOverlap) continue;
            used[j] = true;
            const float s = all[j].score;
            total += s, x += s * all[j].box.x, y += s * all[j].box.y;
            bw += s * all[j].box.width, bh += s * all[j].box.height;
        }
        // From the square back to the frame.
        const QRectF inSquare(x / total * kSide, y / total * kSide, bw / total * kSide, bh / total * kSide);
        const QRectF box((inSquare.x() - ox) / w, (inSquare.y() - oy) / h, inSquare.width() / w,
                         inSquare.height() / h);
        const QRectF inside = box.intersected(QRectF(0, 0, 1, 1));
        if (!inside.isEmpty()) faces.push_back(inside);
    }
    return faces;
}

} // namespace vx

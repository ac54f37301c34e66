#include "platform/vision/BackgroundCompositor.h"
#include "platform/MaskBlend.h"
#include "platform/vision/FramePyramid.h"

#include <opencv2/imgproc.hpp>
#include <algorithm>
#include <cmath>

namespace vx {

namespace {
// Enough results for the one on screen, one on its way there and the one being made.
constexpr std::size_t kPooledOutputs = 3;

cv::Mat wrap(const QImage& image, int type) {
    return cv::Mat(image.height(), image.width(), type, const_cast<uchar*>(image.constBits()),
                   std::size_t(image.bytesPerLine()));
}
} // namespace

QImage& BackgroundCompositor::outputFor(QSize size, QImage::Format format) {
    for (QImage& image : outputs_)
        if (image.size() == size && image.format() == format && image.isDetached()) return image;
    if (outputs_.size() >= kPooledOutputs) outputs_.erase(outputs_.begin());
    outputs_.emplace_back(size, format);
    return outputs_.back();
}

QImage BackgroundCompositor::composite(FramePyramid& frame, const QImage& mask, BackgroundFill fill,
                                       double sigma, bool mirror) {
    if (mask.isNull() || mask.format() != QImage::Format_Grayscale8) return {};
    // A header of its own: the pyramid may grow below, moving its levels.
    const cv::Mat source = frame.full();
    const cv::Size size = source.size();
    cv::resize(wrap(mask, CV_8UC1), maskFull_, size, 0, 0, cv::INTER_LINEAR);

    const bool blur = fill == BackgroundFill::blur;
    QImage& out = outputFor(QSize(size.width, size.height),
                            blur ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    uchar* outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    if (blur) {
        // A copy reduced by a power of two, with at least two and a half of its pixels per sigma, reaches as
        // far.
        int factor = 1;
        while (factor < 8 && sigma / (factor * 2) >= 2.5)
            factor *= 2;
        const cv::Mat reduced = frame.atLeast(cv::Size(size.width / factor, size.height / factor));
        const double reducedSigma = sigma * reduced.cols / size.width;
        cv::GaussianBlur(reduced, blurred_, cv::Size(), reducedSigma, reducedSigma, cv::BORDER_REPLICATE);
        // Stretched straight into the result, which the blend then overwrites pixel by pixel: no
        // background the size of the frame besides it.
        cv::Mat background(size, CV_8UC4, outBits, std::size_t(outStride));
        cv::resize(blurred_, background, size, 0, 0, cv::INTER_LINEAR);
        CV_Assert(background.data == outBits);
    }

    cv::parallel_for_(cv::Range(0, size.height), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            auto* row = reinterpret_cast<quint32*>(outBits + y * outStride);
            blendMaskedRow(reinterpret_cast<const quint32*>(source.ptr(y)), blur ? row : nullptr,
                           maskFull_.ptr(y), row, size.width);
            if (mirror) mirrorRow(row, size.width);
        }
    });
    return out;
}

} // namespace vx

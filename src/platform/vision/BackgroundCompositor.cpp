#include "platform/vision/BackgroundCompositor.h"
#include "platform/MaskBlend.h"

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

QImage BackgroundCompositor::composite(const QImage& frame, const QImage& mask, BackgroundFill fill,
                                       double sigma, bool mirror) {
    if (frame.isNull() || mask.isNull() || mask.format() != QImage::Format_Grayscale8) return {};
    const QImage fg = frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32
                          ? frame
                          : frame.convertToFormat(QImage::Format_RGB32);
    const cv::Mat source = wrap(fg, CV_8UC4);
    const cv::Size size(fg.width(), fg.height());
    cv::resize(wrap(mask, CV_8UC1), maskFull_, size, 0, 0, cv::INTER_LINEAR);

    const bool blur = fill == BackgroundFill::blur;
    if (blur) {
        // A reduced copy blurred with the reduced sigma reaches as far as the full-size Gaussian.
        const int factor = std::clamp(int(sigma / 3), 1, 8);
        const double reducedSigma = std::max(0.5, sigma / factor);
        cv::resize(source, reduced_,
                   cv::Size(std::max(1, size.width / factor), std::max(1, size.height / factor)), 0, 0,
                   cv::INTER_AREA);
        cv::GaussianBlur(reduced_, blurred_, cv::Size(), reducedSigma, reducedSigma, cv::BORDER_REPLICATE);
        cv::resize(blurred_, background_, size, 0, 0, cv::INTER_LINEAR);
    }

    QImage& out = outputFor(fg.size(), blur ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    uchar* outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    cv::parallel_for_(cv::Range(0, size.height), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            auto* row = reinterpret_cast<quint32*>(outBits + y * outStride);
            blendMaskedRow(reinterpret_cast<const quint32*>(source.ptr(y)),
                           blur ? reinterpret_cast<const quint32*>(background_.ptr(y)) : nullptr,
                           maskFull_.ptr(y), row, size.width);
            if (mirror) mirrorRow(row, size.width);
        }
    });
    return out;
}

} // namespace vx

#include "platform/vision/OpenCvVision.h"
#include "platform/vision/BackgroundCompositor.h"
#include "platform/vision/FaceFinder.h"
#include "platform/vision/PersonSegmenter.h"

#include <QDebug>
#include <QFile>
#include <opencv2/dnn.hpp>
#include <optional>

namespace vx {

namespace {

// A model built into the program; an empty net (and one warning) when it cannot be read.
cv::dnn::Net loadModel(const char* name) {
    QFile file(QStringLiteral(":/models/%1.onnx").arg(QLatin1String(name)));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        try {
            return cv::dnn::readNetFromONNX(data.constData(), std::size_t(data.size()));
        } catch (const cv::Exception& e) {
            qWarning().noquote() << "Velantrix: the model" << name << "is damaged:" << e.what();
            return {};
        }
    }
    qWarning().noquote() << "Velantrix: the model" << name << "is missing from this build";
    return {};
}

cv::Mat wrap(const QImage& frame) {
    return cv::Mat(frame.height(), frame.width(), CV_8UC4, const_cast<uchar*>(frame.constBits()),
                   std::size_t(frame.bytesPerLine()));
}

bool isBgra(const QImage& frame) {
    return frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32 ||
           frame.format() == QImage::Format_ARGB32_Premultiplied;
}

// Models load on first use, on the analysing thread; a model that fails to load is not tried again.
class Analyser final : public FrameAnalyser {
public:
    std::vector<QRectF> faces(const QImage& frame) override {
        if (!faceFinder_) {
            cv::dnn::Net net = loadModel("face_detection_front_128");
            faceFinder_.emplace(net.empty() ? std::nullopt : std::make_optional<FaceFinder>(std::move(net)));
        }
        if (!*faceFinder_ || frame.isNull()) return {};
        return (*faceFinder_)->find(wrap(bgra(frame)));
    }

    QImage personMask(const QImage& frame) override {
        if (!segmenter_) {
            cv::dnn::Net general = loadModel("selfie_segmentation");
            cv::dnn::Net landscape = loadModel("selfie_segmentation_landscape");
            segmenter_.emplace(
                general.empty() || landscape.empty()
                    ? std::nullopt
                    : std::make_optional<PersonSegmenter>(std::move(general), std::move(landscape)));
        }
        if (!*segmenter_ || frame.isNull()) return {};
        return (*segmenter_)->mask(wrap(bgra(frame)));
    }

    void forgetMasks() override {
        if (segmenter_ && *segmenter_) (*segmenter_)->forget();
    }

    QImage composite(const QImage& frame, const QImage& mask, BackgroundFill fill, double sigma,
                     bool mirror) override {
        return compositor_.composite(frame, mask, fill, sigma, mirror);
    }

private:
    // Frames in other layouts are converted once; the camera normally delivers BGRA already.
    const QImage& bgra(const QImage& frame) {
        if (isBgra(frame)) return frame;
        converted_ = frame.convertToFormat(QImage::Format_RGB32);
        return converted_;
    }

    std::optional<std::optional<FaceFinder>> faceFinder_;
    std::optional<std::optional<PersonSegmenter>> segmenter_;
    BackgroundCompositor compositor_;
    QImage converted_;
};

} // namespace

std::unique_ptr<FrameAnalyser> OpenCvVision::makeAnalyser() {
    return std::make_unique<Analyser>();
}

} // namespace vx

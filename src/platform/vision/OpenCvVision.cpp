#include "platform/vision/OpenCvVision.h"
#include "base/LogCategories.h"
#include "platform/vision/BackgroundCompositor.h"
#include "platform/vision/FaceFinder.h"
#include "platform/vision/FramePyramid.h"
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
            qCWarning(lcCamera).noquote() << "Velantrix: the model" << name << "is damaged:" << e.what();
            return {};
        }
    }
    qCWarning(lcCamera).noquote() << "Velantrix: the model" << name << "is missing from this build";
    return {};
}

bool isBgra(const QImage& frame) {
    return frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32 ||
           frame.format() == QImage::Format_ARGB32_Premultiplied;
}

// Models load on first use, on the analysing thread; a model that fails to load is not tried again.
// OpenCV reports trouble by throwing; none of it may reach the caller's queue, so a frame that fails
// simply finds nothing.
class Analyser final : public FrameAnalyser {
public:
    FrameFindings analyse(const QImage& frame, bool faces, bool person) override {
        FrameFindings found;
        FaceFinder* finder = faces ? faceFinder() : nullptr;
        PersonSegmenter* segmenter = person ? this->segmenter() : nullptr;
        if (frame.isNull() || (!finder && !segmenter)) return found;
        try {
            pyramid_.set(bgra(frame));
            const cv::Size size = pyramid_.full().size();
            // Both reduced copies are made before the two searches share the pyramid.
            const cv::Mat faceSource = finder ? pyramid_.atLeast(FaceFinder::inputFor(size)) : cv::Mat();
            const cv::Mat personSource =
                segmenter ? pyramid_.atLeast(PersonSegmenter::inputFor(size)) : cv::Mat();
            auto run = [&](int job) {
                if (job == 0 && finder) found.faces = finder->find(faceSource);
                if (job == 1 && segmenter) found.mask = segmenter->mask(personSource);
            };
            if (finder && segmenter) {
                // Side by side the two small networks keep the cores busier than one after the other.
                cv::parallel_for_(cv::Range(0, 2), [&](const cv::Range& jobs) {
                    for (int job = jobs.start; job < jobs.end; ++job)
                        run(job);
                });
            } else {
                run(0);
                run(1);
            }
        } catch (const cv::Exception& e) {
            warnOnce(e);
            return {};
        }
        return found;
    }

    void forgetMasks() override {
        if (segmenter_ && *segmenter_) (*segmenter_)->forget();
    }

    QImage composite(const QImage& frame, const QImage& mask, BackgroundFill fill, double sigma,
                     bool mirror) override {
        if (frame.isNull()) return {};
        try {
            pyramid_.set(bgra(frame));
            return compositor_.composite(pyramid_, mask, fill, sigma, mirror);
        } catch (const cv::Exception& e) {
            warnOnce(e);
            return {};
        }
    }

private:
    FaceFinder* faceFinder() {
        if (!faceFinder_) {
            cv::dnn::Net net = loadModel("face_detection_front_128");
            faceFinder_.emplace(net.empty() ? std::nullopt : std::make_optional<FaceFinder>(std::move(net)));
        }
        return *faceFinder_ ? &**faceFinder_ : nullptr;
    }

    PersonSegmenter* segmenter() {
        if (!segmenter_) {
            cv::dnn::Net general = loadModel("selfie_segmentation");
            cv::dnn::Net landscape = loadModel("selfie_segmentation_landscape");
            segmenter_.emplace(
                general.empty() || landscape.empty()
                    ? std::nullopt
                    : std::make_optional<PersonSegmenter>(std::move(general), std::move(landscape)));
        }
        return *segmenter_ ? &**segmenter_ : nullptr;
    }

    // Frames in other layouts are converted; the camera normally delivers BGRA already.
    QImage bgra(const QImage& frame) const {
        return isBgra(frame) ? frame : frame.convertToFormat(QImage::Format_RGB32);
    }

    void warnOnce(const cv::Exception& e) {
        if (warned_) return;
        warned_ = true;
        qCWarning(lcCamera).noquote() << "Velantrix: camera analysis failed:" << e.what();
    }

    std::optional<std::optional<FaceFinder>> faceFinder_;
    std::optional<std::optional<PersonSegmenter>> segmenter_;
    FramePyramid pyramid_;
    BackgroundCompositor compositor_;
    bool warned_ = false;
};

} // namespace

std::unique_ptr<FrameAnalyser> OpenCvVision::makeAnalyser() {
    return std::make_unique<Analyser>();
}

} // namespace vx

#include "platform/sim/SimVision.h"
#include "platform/MaskBlend.h"

namespace vx {

class SimVision::Analyser final : public FrameAnalyser {
public:
    explicit Analyser(SimVision* owner) : owner_(owner) {}

    FrameFindings analyse(const QImage&, bool faces, bool person) override {
        QMutexLocker lock(&owner_->mutex_);
        FrameFindings found;
        if (faces) {
            ++owner_->faceSearches_;
            found.faces = owner_->faces_;
        }
        if (person) {
            ++owner_->segmentations_;
            found.mask = owner_->mask_;
        }
        return found;
    }
    void forgetMasks() override {
        QMutexLocker lock(&owner_->mutex_);
        ++owner_->masksForgotten_;
    }
    QImage composite(const QImage& frame, const QImage& mask, BackgroundFill fill, double sigma,
                     bool mirror) override {
        if (frame.isNull() || mask.isNull()) return {};
        {
            QMutexLocker lock(&owner_->mutex_);
            owner_->lastSigma_ = sigma;
        }
        const QImage fg = frame.convertToFormat(QImage::Format_RGB32);
        const QSize size = fg.size();
        const QImage alpha = mask.convertToFormat(QImage::Format_Grayscale8)
                                 .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImage bg;
        if (fill == BackgroundFill::blur)
            bg = fg.scaled(size / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImage out(size,
                   fill == BackgroundFill::blur ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y) {
            auto* row = reinterpret_cast<quint32*>(out.scanLine(y));
            blendMaskedRow(reinterpret_cast<const quint32*>(fg.constScanLine(y)),
                           bg.isNull() ? nullptr : reinterpret_cast<const quint32*>(bg.constScanLine(y)),
                           alpha.constScanLine(y), row, size.width());
            if (mirror) mirrorRow(row, size.width());
        }
        return out;
    }

private:
    SimVision* owner_;
};

std::unique_ptr<FrameAnalyser> SimVision::makeAnalyser() {
    return std::make_unique<Analyser>(this);
}

void SimVision::setFaces(std::vector<QRectF> faces) {
    QMutexLocker lock(&mutex_);
    faces_ = std::move(faces);
}

void SimVision::setMask(QImage mask) {
    QMutexLocker lock(&mutex_);
    mask_ = std::move(mask);
}

int SimVision::faceSearches() const {
    QMutexLocker lock(&mutex_);
    return faceSearches_;
}

int SimVision::segmentations() const {
    QMutexLocker lock(&mutex_);
    return segmentations_;
}

double SimVision::lastSigma() const {
    QMutexLocker lock(&mutex_);
    return lastSigma_;
}

int SimVision::masksForgotten() const {
    QMutexLocker lock(&mutex_);
    return masksForgotten_;
}

} // namespace vx

#pragma once
#include "platform/Vision.h"

#include <QMutex>

namespace vx {

// Scripted analysis: every analyser reports the faces and the person mask the test set, and treats
// the background with the real row blend over a cheap stand-in blur.
class SimVision final : public Vision {
public:
    std::unique_ptr<FrameAnalyser> makeAnalyser() override;

    // What every frame shows from now on. A null mask makes segmentation give nothing.
    void setFaces(std::vector<QRectF> faces);
    void setMask(QImage mask);
    // How often each step ran, over all analysers.
    int faceSearches() const;
    int segmentations() const;
    int masksForgotten() const;
    // The blur sigma of the last composite.
    double lastSigma() const;

private:
    class Analyser;
    mutable QMutex mutex_;
    std::vector<QRectF> faces_;
    QImage mask_;
    int faceSearches_ = 0;
    int segmentations_ = 0;
    int masksForgotten_ = 0;
    double lastSigma_ = 0;
};

} // namespace vx

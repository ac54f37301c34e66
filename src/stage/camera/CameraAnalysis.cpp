// Face tracking and the background treatment of camera frames, on the "velantrix.face" queue.
#include "stage/camera/CameraController.h"
#include "stage/layers/Transaction.h"

#include <algorithm>

namespace vx {

namespace {
// The face is looked for at most this often, whatever the camera's frame rate.
constexpr double kLookInterval = 0.08;
// The person models assume someone is there; the treatment stays on this long after the face was last
// seen, so a turned head or a missed search does not make it flicker.
constexpr double kFaceHold = 1.0;
} // namespace

void CameraController::analyseNext() {
    if (std::optional<CameraFrame> frame = analysisSlot_.take()) analyseFrame(*frame);
}

void CameraController::analyseFrame(const CameraFrame& frame) {
    const Switches s = switches();
    const double now = frame.time;
    const bool treat = s.mode != Background::off;
    // The treatment needs to know whether a face is there, so it searches too, without reporting.
    const bool lookDue = (s.tracksFace || treat) && now - lastLook_ > kLookInterval;
    if (!treat && !lookDue) return;
    if (frame.image.isNull() || !analyser_) return;

    // The person is looked for while a face was seen lately, and alongside every face search; a mask
    // found with nobody in the picture is dropped.
    const bool faceLately = lastFaceSeen_ && now - *lastFaceSeen_ <= kFaceHold;
    const bool segment = treat && (faceLately || lookDue);
    if (segment && !segmenting_) analyser_->forgetMasks();
    const FrameFindings found = analyser_->analyse(frame.image, lookDue, segment);

    if (lookDue) {
        lastLook_ = now;
        if (!found.faces.empty()) {
            lastFaceSeen_ = now;
            // The widest face; of equally wide ones the first found.
            const QRectF* widest = &found.faces.front();
            for (const QRectF& f : found.faces)
                if (f.width() > widest->width()) widest = &f;
            // A little above the middle of the box, where the eyes are.
            const QPointF point(widest->center().x(), widest->center().y() - 0.1 * widest->height());
            if (s.tracksFace)
                toMain([this, point] {
                    if (onFace) onFace(point);
                });
        }
    }
    if (!treat) return;

    const bool faceSeen = lastFaceSeen_ && now - *lastFaceSeen_ <= kFaceHold;
    segmenting_ = faceSeen;
    QImage processed;
    if (faceSeen) {
        if (found.mask.isNull()) return;
        processed = compositeBackground(frame.image, found.mask, s.mode, s.mirrored);
    } else {
        // Nobody there: the camera picture as it is.
        processed = s.mirrored ? frame.image.mirrored(true, false) : frame.image;
    }
    if (processed.isNull()) return;
    toMain([this, processed, generation = s.generation] { showProcessed(processed, generation); });
}

QImage CameraController::compositeBackground(const QImage& image, const QImage& mask, Background mode,
                                             bool mirror) {
    if (image.width() <= 0 || image.height() <= 0 || mask.width() <= 0 || mask.height() <= 0) return {};
    const double sigma = std::max(12.0, 0.018 * image.width());
    const BackgroundFill fill = mode == Background::cutout ? BackgroundFill::clear : BackgroundFill::blur;
    return analyser_->composite(image, mask, fill, sigma, mirror);
}

// A frame made before the last change of mode or mirroring never reaches the stage, so nothing
// reappears after the background was switched off and the layer emptied.
void CameraController::showProcessed(const QImage& image, quint64 generation) {
    const Switches s = switches();
    if (s.mode == Background::off || s.generation != generation) return;
    withoutActions([&] { processedLayer->setContents(image); });
}

} // namespace vx

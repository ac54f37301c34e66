// Face tracking and the background treatment of camera frames, on the "velantrix.face" queue.
#include "stage/camera/CameraController.h"
#include "stage/layers/Transaction.h"

#include <algorithm>

namespace vx {

namespace {
// The face is looked for at most this often, whatever the camera's frame rate.
constexpr double kLookInterval = 0.08;
// A frame without a mask keeps the last treated picture on stage this long; after that the whole
// frame is treated, so the room never shows untreated and the picture does not freeze.
constexpr double kKeepTreated = 0.5;

// Everything is background.
QImage noPerson() {
    QImage mask(1, 1, QImage::Format_Grayscale8);
    mask.fill(0);
    return mask;
}
} // namespace

void CameraController::analyseNext() {
    if (std::optional<CameraFrame> frame = analysisSlot_.take()) analyseFrame(*frame);
}

void CameraController::analyseFrame(const CameraFrame& frame) {
    const Switches s = switches();
    const double now = frame.time;
    const bool treat = s.mode != Background::off;
    const bool lookDue = s.tracksFace && now - lastLook_ > kLookInterval;
    if (!treat && !lookDue) return;
    if (frame.image.isNull() || !analyser_) return;

    if (treat && treatedGeneration_ != s.generation) {
        // The treatment changed: no mask from before blends in, and no picture from before stands in.
        analyser_->forgetMasks();
        lastMasked_.reset();
        treatedGeneration_ = s.generation;
    }
    const FrameFindings found = analyser_->analyse(frame.image, lookDue, treat);

    if (lookDue) {
        lastLook_ = now;
        if (!found.faces.empty()) {
            // The widest face; of equally wide ones the first found.
            const QRectF* widest = &found.faces.front();
            for (const QRectF& f : found.faces)
                if (f.width() > widest->width()) widest = &f;
            // A little above the middle of the box, where the eyes are.
            const QPointF point(widest->center().x(), widest->center().y() - 0.1 * widest->height());
            toMain([this, point] {
                if (onFace) onFace(point);
            });
        }
    }
    if (!treat) return;

    // Every frame is treated while a background mode is on: the person mask needs no face, so
    // a presenter looking down or away stays on a treated background.
    QImage processed;
    if (!found.mask.isNull()) processed = compositeBackground(frame.image, found.mask, s.mode, s.mirrored);
    if (!processed.isNull()) {
        lastMasked_ = now;
    } else {
        if (lastMasked_ && now - *lastMasked_ <= kKeepTreated) return;
        processed = compositeBackground(frame.image, noPerson(), s.mode, s.mirrored);
        if (processed.isNull()) return;
    }
    if (processedSlot_.put({std::move(processed), s.generation})) toMain([this] { showProcessed(); });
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
void CameraController::showProcessed() {
    const std::optional<Processed> processed = processedSlot_.take();
    const Switches s = switches();
    if (!processed || s.mode == Background::off || s.generation != processed->generation) return;
    withoutActions([&] { processedLayer->setContents(processed->image); });
}

} // namespace vx

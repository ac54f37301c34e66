#pragma once
#include <QImage>
#include <QRectF>
#include <memory>
#include <vector>

namespace vx {

// What replaces the room behind the person.
enum class BackgroundFill {
    blur,  // the frame itself, blurred
    clear, // nothing: the background is transparent
};

// What a frame shows, as far as it was asked.
struct FrameFindings {
    // Faces in fractions of the frame (x from the left, y from the top), strongest first.
    std::vector<QRectF> faces;
    // Where the person is: an 8-bit mask (255 = person) at the analyser's own resolution, to be
    // stretched over the frame; smoothed with the masks of the frames before. Null when not asked or
    // when the frame cannot be analysed.
    QImage mask;
};

// Face search, person masks and the background treatment for one stream of camera frames. It keeps
// its models and reusable buffers, so it serves one thread at a time. Frames are 32-bit BGRA
// (QImage RGB32 or ARGB32).
class FrameAnalyser {
public:
    virtual ~FrameAnalyser() = default;

    // Looks for faces, the person or both; both at once cost less than one after the other. The
    // person models assume someone is in the picture, so an empty room may come out partly as one.
    virtual FrameFindings analyse(const QImage& frame, bool faces, bool person) = 0;
    // The next mask starts afresh instead of blending in the earlier ones.
    virtual void forgetMasks() = 0;

    // The frame with the person kept and the background blurred (Gaussian of `sigma` frame pixels) or
    // transparent, mirrored horizontally on request. Null when the inputs are empty.
    virtual QImage composite(const QImage& frame, const QImage& mask, BackgroundFill fill, double sigma,
                             bool mirror) = 0;
};

class Vision {
public:
    virtual ~Vision() = default;
    virtual std::unique_ptr<FrameAnalyser> makeAnalyser() = 0;
};

} // namespace vx

#pragma once
#include "base/Coordinates.h"
#include "stage/layers/Layer.h"

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace vx {

// "--render-scene": named sample scenes of the stage effects and the source switcher, drawn from
// made-up content without a window, a capture or a camera, as PNG on standard output.
namespace SceneRenderer {

struct Scene {
    QString name;
    int frames = 0;
    // One frame as PNG; none when it cannot be drawn.
    std::function<std::optional<QByteArray>(int frame)> draw;
};

// The eight scenes, in the order "--list" and "--all" give them; made on first use.
const QList<Scene>& scenes();

// Where the pointer stands in the six-frame scenes, fractions of the picture, y from the top.
inline constexpr std::array<PicturePoint, 6> pointerPositions{
    PicturePoint(0.15, 0.20), PicturePoint(0.35, 0.45), PicturePoint(0.55, 0.60),
    PicturePoint(0.75, 0.35), PicturePoint(0.90, 0.85), PicturePoint(0.50, 0.95)};

// Runs the mode on `arguments` (the whole command line): "--list", "--all", or one scene's name
// and frame number after "--render-scene". Returns the process's exit status; failures go to
// standard error, with nothing more on standard output.
int run(const QStringList& arguments);

// The layer tree under `root` on black, `width` x `height` points at `scale` pixels per point.
std::optional<QByteArray> renderPNG(const Layer::Ptr& root, double width, double height, double scale);

// The icon of a sample application: its symbol on a tile of its colour, the same on every machine.
QIcon appIcon(const QString& name);

std::optional<QByteArray> spotlightFrame(PicturePoint pointer);
std::optional<QByteArray> zoomFrame(PicturePoint pointer);
std::optional<QByteArray> drawFrame(PicturePoint pointer);
std::optional<QByteArray> cameraFrame(int frame);
// The presenter's own-screen spotlight over the deck at (x, y), the rest dimmed by `dim`.
std::optional<QByteArray> ownSpotlightFrame(bool ink, PicturePoint at, double dim);
// The switcher over five sample sources; `filtered` types "plan".
std::optional<QByteArray> switcherFrame(bool filtered);

} // namespace SceneRenderer

} // namespace vx

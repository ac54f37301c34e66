#pragma once
#include <QRectF>
#include <QString>

class QPainter;

namespace vx {

class AppPaths;
class RenderArgs;
class StageView;

// The idle screen of "--idle" on `view`, with what the idle options ask for: the sample wallpaper,
// a video ("-" reads it from standard input), a built-in background, no logo, the presenter card.
// The countdown is left to the caller, which sets it just before the still is taken. False, with
// the failure printed, when a video from standard input could not be kept.
bool showSampleIdleScreen(StageView& view, const RenderArgs& args, const QString& presenterName,
                          const AppPaths& paths, const QString& outputRoot);

// The sample wallpaper of "--background": a violet-to-teal gradient with three soft spots.
void drawSampleWallpaper(QPainter& painter, const QRectF& rect);

} // namespace vx

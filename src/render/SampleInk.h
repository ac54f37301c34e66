#pragma once
#include <QColor>
#include <memory>

namespace vx {

class Clock;
class InkCanvas;
class StageView;

// The colour of every sample drawing.
QColor sampleInkColor();

// A drawing canvas on the stage view's drawing layer, with the stage's line width.
std::unique_ptr<InkCanvas> stageInk(StageView& view, std::shared_ptr<Clock> clock);

// The sample drawing as whole strokes: a box across the picture and an arrow pointing at it, and
// with `pen` a wavy line near the bottom.
void addSampleStrokes(InkCanvas& ink, bool pen);

} // namespace vx

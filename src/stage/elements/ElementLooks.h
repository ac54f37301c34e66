#pragma once
// The looks the stage's elements share; for their own sources only.
#include "stage/layers/Layer.h"
#include "stage/layers/TextLayer.h"

#include <QColor>

namespace vx {

QColor whiteAt(double alpha);
QColor blackAt(double alpha);
// A dark box with a faint light border.
void darkBox(const Layer::Ptr& box, double background);
void textLook(const TextLayer::Ptr& text, QColor colour, Qt::Alignment alignment, TextTruncation truncation);

} // namespace vx

#pragma once
#include <QImage>

namespace vx {

// The letterbox backdrop's picture of a frame: scaled to 160 pixels wide with a Lanczos filter, a
// one-pixel edge dropped, blurred (sigma 5, edges repeated outwards) and darkened by 1.6 stops,
// in linear light. A 1920 x 1080 frame gives 158 x 88 pixels. Null for a frame under 8 pixels in
// either direction or one too small to keep 2 x 2 pixels. Pure: safe on any thread.
QImage blurredBackdropImage(const QImage& frame);

} // namespace vx

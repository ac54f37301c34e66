#pragma once
#include <QtGlobal>

namespace vx {

// One row of a person-over-background blend in 32-bit pixels (0xAARRGGBB): where the mask is 255 the
// foreground shows, where it is 0 the background. Without a background the result is premultiplied
// ARGB with the mask as its alpha, so the person stands on nothing. Integer arithmetic only: the
// float blends cost several times more per frame.
void blendMaskedRow(const quint32* foreground, const quint32* background, const uchar* mask, quint32* out,
                    int width);

// Turns a row of 32-bit pixels end for end, for mirrored pictures.
void mirrorRow(quint32* row, int width);

} // namespace vx

#pragma once
#include <QImage>
#include <QSize>

namespace vx {

// `picture` reduced to exactly `size` in premultiplied ARGB: halved exactly (each 2 × 2 block
// averaged) while it is at least twice the size, then each target pixel blended from the source
// pixels its centre falls between, as the painter's smooth drawing does. It looks like Qt's smooth
// scale but runs on the calling thread alone and costs about a quarter of it. Where `size` is larger than
// the picture on an axis, it is Qt's smooth scale.
// Where the processor has AVX2, the widest code does the same in 256-bit vectors, with the
// blend's shares a little coarser.
enum class ShrinkCode { widest, portable };
QImage shrinkPicture(const QImage& picture, QSize size, ShrinkCode code = ShrinkCode::widest);

} // namespace vx

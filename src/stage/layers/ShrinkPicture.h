#pragma once
#include <QImage>
#include <QSize>

namespace vx {

// `picture` reduced to exactly `size` in premultiplied ARGB: halved exactly (each 2 × 2 block
// averaged) while it is at least twice the size, then each target pixel blended from the source
// pixels its centre falls between, as the painter's smooth drawing does. It looks like Qt's smooth
// scale but runs on the calling thread alone and costs about a quarter of it. Where `size` is larger than
// the picture on an axis, it is Qt's smooth scale.
QImage shrinkPicture(const QImage& picture, QSize size);

} // namespace vx

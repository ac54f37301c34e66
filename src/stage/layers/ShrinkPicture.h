#pragma once
#include <QImage>
#include <QSize>

namespace vx {

// `picture` reduced to exactly `size` by averaging the source pixels each target pixel covers (a
// box filter as wide as the reduction), in premultiplied ARGB. It looks like Qt's smooth scale but
// runs on the calling thread alone and costs a fraction of it. Where `size` is larger than the
// picture on an axis, it falls back to Qt's smooth scale.
QImage shrinkPicture(const QImage& picture, QSize size);

} // namespace vx

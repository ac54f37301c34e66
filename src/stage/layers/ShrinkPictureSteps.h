#pragma once
#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

// The reduction's steps, shared by its portable code and its code for wider vectors.
namespace vx::shrink {

// Where each target pixel's centre falls along one axis: between source pixel `first` and the
// next, `share` parts in `unit` of the way. A share that rounds to a whole unit is the next pixel's.
struct Axis {
    std::vector<int> first;
    std::vector<std::uint16_t> share;
};
Axis axis(int from, int to, int unit);

// The steps in 256-bit vectors, for processors with AVX2. They give the portable steps' results,
// except that the blend's shares are in 128ths down and 64ths across instead of 256ths.
namespace wide {
bool available();
// Each 2 × 2 block averaged into one pixel; an odd last row or column is left out.
QImage halve(const QImage& picture);
// A reduction by at most two on each axis: each target pixel blends the two source pixels its
// centre falls between, across and down.
QImage blend(const QImage& source, QSize size);
} // namespace wide

} // namespace vx::shrink

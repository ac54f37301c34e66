#include "platform/MaskBlend.h"

#include <algorithm>

namespace vx {

namespace {
// Two 8-bit channels per 32-bit word (bits 0-7 and 16-23): f·a + b·(255 − a), divided by 255 with
// rounding. Each 16-bit field holds at most 255·255 + 128, so nothing spills into the next.
inline quint32 mixFields(quint32 f, quint32 b, quint32 a) {
    quint32 t = f * a + b * (255 - a) + 0x00800080u;
    return ((t + ((t >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}
} // namespace

void blendMaskedRow(const quint32* foreground, const quint32* background, const uchar* mask, quint32* out,
                    int width) {
    if (background) {
        for (int x = 0; x < width; ++x) {
            const quint32 f = foreground[x], b = background[x], a = mask[x];
            out[x] = mixFields(f & 0x00ff00ffu, b & 0x00ff00ffu, a) |
                     (mixFields((f >> 8) & 0x00ff00ffu, (b >> 8) & 0x00ff00ffu, a) << 8);
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        const quint32 f = foreground[x] | 0xff000000u, a = mask[x];
        out[x] = mixFields(f & 0x00ff00ffu, 0, a) | (mixFields((f >> 8) & 0x00ff00ffu, 0, a) << 8);
    }
}

void mirrorRow(quint32* row, int width) {
    std::reverse(row, row + width);
}

} // namespace vx

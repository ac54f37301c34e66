#include "platform/MaskBlend.h"

#include <gtest/gtest.h>

using namespace vx;

// Every channel is blended on its own: carries between the channels packed in one word would show as
// wrong neighbours here.
TEST(MaskBlend, MixesEachChannelByTheMask) {
    struct Case {
        quint32 person, room;
        uchar mask;
        quint32 withRoom, onNothing;
    } cases[] = {
        {0xff'ff'ff'ff, 0xff'00'00'00, 255, 0xff'ff'ff'ff, 0xff'ff'ff'ff},
        {0xff'ff'ff'ff, 0xff'00'00'00, 0, 0xff'00'00'00, 0x00'00'00'00},
        {0xff'ff'00'ff, 0xff'00'ff'00, 128, 0xff'80'7f'80, 0x80'80'00'80},
        {0xff'10'20'30, 0xff'f0'e0'd0, 64, 0xff'b8'b0'a8, 0x40'04'08'0c},
        {0xff'01'fe'80, 0xff'fe'01'80, 1, 0xff'fd'02'80, 0x01'00'01'01},
    };
    for (const Case& c : cases) {
        quint32 out = 0;
        blendMaskedRow(&c.person, &c.room, &c.mask, &out, 1);
        EXPECT_EQ(out, c.withRoom) << std::hex << c.person << " " << int(c.mask);
        blendMaskedRow(&c.person, nullptr, &c.mask, &out, 1);
        EXPECT_EQ(out, c.onNothing) << std::hex << c.person << " " << int(c.mask);
    }
    quint32 row[] = {1, 2, 3, 4, 5};
    mirrorRow(row, 5);
    EXPECT_EQ(std::vector<quint32>(row, row + 5), (std::vector<quint32>{5, 4, 3, 2, 1}));
}

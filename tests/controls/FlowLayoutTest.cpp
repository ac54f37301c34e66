#include "controls/FlowLayout.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace vx {
namespace {

std::vector<QSizeF> widths(std::initializer_list<double> ws, double h = 20) {
    std::vector<QSizeF> sizes;
    for (double w : ws)
        sizes.emplace_back(w, h);
    return sizes;
}

TEST(FlowLayout, WrapsAtTheTrailingEdgeWithTheSpacingBetweenItemsAndRows) {
    struct Case {
        const char* what;
        std::vector<QSizeF> sizes;
        double width;
        QSizeF measured;
        std::vector<QPointF> origins;
    } cases[] = {
        {"one row fits exactly", widths({40, 40, 40}), 132, {132, 20}, {{0, 0}, {46, 0}, {92, 0}}},
        {"the third wraps", widths({40, 40, 40}), 131, {131, 46}, {{0, 0}, {46, 0}, {0, 26}}},
        {"a narrow width: one per row", widths({40, 40}), 50, {50, 46}, {{0, 0}, {0, 26}}},
        {"an oversized item keeps its own row, unshrunk",
         widths({30, 200, 30}),
         100,
         {100, 72},
         {{0, 0}, {0, 26}, {0, 52}}},
        {"an oversized item first", widths({200, 30}), 100, {100, 46}, {{0, 0}, {0, 26}}},
        {"a row is as high as its tallest item",
         {QSizeF(40, 20), QSizeF(40, 30), QSizeF(40, 10)},
         90,
         {90, 46},
         {{0, 0}, {46, 0}, {0, 36}}},
        {"nothing", {}, 100, {100, 0}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FlowLayout::measure(c.sizes, 6, c.width), c.measured) << c.what;
        const auto frames = FlowLayout::place(c.sizes, 6, QRectF(10, 5, c.width, 500));
        ASSERT_EQ(frames.size(), c.origins.size()) << c.what;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].topLeft(), c.origins[i] + QPointF(10, 5)) << c.what << " item " << i;
            EXPECT_EQ(frames[i].size(), c.sizes[i]) << c.what << " item " << i;
        }
    }
    // Without a width everything stands in one row, as wide as it needs.
    EXPECT_EQ(FlowLayout::measure(widths({40, 30}), 6, std::nullopt), QSizeF(76, 20));
}

TEST(FlowLayout, LaysOutWidgetsAndAsksForTheHeightTheWidthNeeds) {
    QWidget box;
    auto* flow = new FlowLayout(6, &box);
    std::vector<QWidget*> items;
    for (int i = 0; i < 3; ++i) {
        auto* w = new QWidget(&box);
        w->setFixedSize(40, 20);
        flow->addWidget(w);
        items.push_back(w);
    }
    EXPECT_EQ(flow->heightForWidth(131), 46);
    EXPECT_EQ(flow->heightForWidth(200), 20);
    flow->setGeometry(QRect(0, 0, 131, 46));
    EXPECT_EQ(items[1]->geometry(), QRect(46, 0, 40, 20));
    EXPECT_EQ(items[2]->geometry(), QRect(0, 26, 40, 20));
    // A hidden widget takes no place.
    items[1]->hide();
    flow->setGeometry(QRect(0, 0, 131, 46));
    EXPECT_EQ(items[2]->geometry(), QRect(46, 0, 40, 20));
}

} // namespace
} // namespace vx

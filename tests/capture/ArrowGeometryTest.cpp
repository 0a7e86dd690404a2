// The arrow's geometry: head points and the order of its three lines.
#include "QtPrinters.h"

#include "annotate/ArrowGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct HeadCase {
    const char* name;
    float x0, y0, X1, Y1;
    QPointF p1, p2;
};

void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.name; }

class ArrowHead : public ::testing::TestWithParam<HeadCase> {};

TEST_P(ArrowHead, PointsLieTheHeadSizeBackAndHalfOfItAside)
{
    const HeadCase c = GetParam();
    const auto head = ArrowGeometry::headPoints(c.x0, c.y0, c.X1, c.Y1, 10);
    ASSERT_TRUE(head) << c.name;
    EXPECT_NEAR((*head)[0].x(), c.p1.x(), 1e-4) << c.name;
    EXPECT_NEAR((*head)[0].y(), c.p1.y(), 1e-4) << c.name;
    EXPECT_NEAR((*head)[1].x(), c.p2.x(), 1e-4) << c.name;
    EXPECT_NEAR((*head)[1].y(), c.p2.y(), 1e-4) << c.name;
    // Each head stroke is S * sqrt(1.25) long, whatever the shaft's length.
    for (const QPointF& p : *head)
        EXPECT_NEAR(std::hypot(p.x() - c.X1, p.y() - c.Y1), 10 * std::sqrt(1.25), 1e-4) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Shafts, ArrowHead, ::testing::Values(
    HeadCase{"to the right", 0, 0, 100, 0, {90, 5}, {90, -5}},
    HeadCase{"downwards", 0, 0, 0, 100, {-5, 90}, {5, 90}},
    HeadCase{"reversed: the head at the other end", 100, 0, 0, 0, {10, -5}, {10, 5}},
    HeadCase{"up and to the left", 130, 140, 100, 100, {110, 105}, {102, 111}},
    HeadCase{"shorter than the head: behind the tail", 0, 0, 4, 0, {-6, 5}, {-6, -5}},
    HeadCase{"one pixel", 50, 50, 51, 50, {41, 55}, {41, 45}}));

struct Line {
    float x1, y1, x2, y2;
    qint32 colour;
    bool operator==(const Line&) const = default;
};

std::vector<Line> drawn(float x0, float y0, float X1, float Y1)
{
    std::vector<Line> lines;
    ArrowGeometry::Arrow([&](float a, float b, float c, float d, qint32 colour) { lines.push_back({a, b, c, d, colour}); },
                         x0, y0, X1, Y1, 10, 0x00FF00);
    return lines;
}

TEST(Arrow, DrawsTheTwoHeadStrokesThenTheShaftAllEndingAtTheTip)
{
    EXPECT_EQ(drawn(0, 0, 100, 0), (std::vector<Line>{
        {90, 5, 100, 0, 0x00FF00},
        {90, -5, 100, 0, 0x00FF00},
        {0, 0, 100, 0, 0x00FF00},
    }));
}

TEST(Arrow, DrawsNothingAtAllWhenTailAndTipCoincide)
{
    EXPECT_TRUE(drawn(40, 60, 40, 60).empty());
    EXPECT_TRUE(drawn(0, 0, 1e-12f, 0).empty()) << "within 1e-10 counts as the same point";
    EXPECT_EQ(drawn(0, 0, 1e-3f, 0).size(), 3u);
}

}

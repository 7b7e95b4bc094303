/*
 * Pins down that Rect is half-open, so minimum edges are inside and maximum edges outside, and
 * that moving one edge resizes the rectangle and leaves the opposite edge in place. The tests read
 * the shared constant kRect or change a copy of it, so they can run in any order.
 */
#include "platform/math/Rect.h"

#include "tests/platform/math/MathTestHelpers.h"

#include <gtest/gtest.h>

namespace {

// Spans x 10..30, y 20..60.
const Rect kRect(10, 20, 20, 40);

TEST(Rect, ContainsIncludesMinEdgesAndExcludesMaxEdges) {
    struct Case {
        Vector2 p;
        bool inside;
    };
    const Case cases[] = {
        {{10, 20}, true},  {{20, 40}, true},     {{29.99f, 59.99f}, true}, {{30, 40}, false},
        {{20, 60}, false}, {{9.99f, 40}, false}, {{20, 19.99f}, false},    {{30, 60}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kRect.Contains(c.p), c.inside) << c.p;
}

TEST(Rect, AdjacentRectsDoNotBothClaimTheSharedEdge) {
    const Rect right(30, 20, 10, 40);
    const Vector2 edge(30, 30);
    EXPECT_FALSE(kRect.Contains(edge));
    EXPECT_TRUE(right.Contains(edge));
    EXPECT_FALSE(kRect.Overlaps(right));
    // Spans x 29..34 and y 59..64, so the two share a corner of one unit by one.
    EXPECT_TRUE(kRect.Overlaps(Rect(29, 59, 5, 5)));
    EXPECT_FALSE(kRect.Overlaps(Rect(0, 0, 5, 5)));
    EXPECT_TRUE(kRect.Overlaps(Rect(15, 25, 1, 1))); // fully inside
}

TEST(Rect, EdgeSettersKeepTheOppositeEdge) {
    Rect r = kRect;
    // The steps build on each other: x 10..30 becomes 5..30 here, and the later width of 45 counts
    // on it.
    r.SetXMin(5);
    EXPECT_EQ(r.xMax(), 30.0f);
    EXPECT_EQ(r.width, 25.0f);
    r.SetYMin(30);
    EXPECT_EQ(r.yMax(), 60.0f);
    EXPECT_EQ(r.height, 30.0f);
    r.SetXMax(50);
    EXPECT_EQ(r.xMin(), 5.0f);
    EXPECT_EQ(r.width, 45.0f);
    r.SetYMax(40);
    EXPECT_EQ(r.yMin(), 30.0f);
    EXPECT_EQ(r.height, 10.0f);
}

TEST(Rect, DerivedValues) {
    EXPECT_EQ(kRect.center(), Vector2(20, 40));
    EXPECT_EQ(kRect.size(), Vector2(20, 40));
    EXPECT_EQ(kRect.position(), Vector2(10, 20));
    EXPECT_EQ(Rect::MinMaxRect(10, 20, 30, 60), kRect);
    EXPECT_EQ(Rect(Vector2(10, 20), Vector2(20, 40)), kRect);
}

} // namespace

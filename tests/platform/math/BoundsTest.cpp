/*
 * Pins down the axis-aligned box: how centre, size, extents and corners relate, and how
 * containment, overlap, growth and distance treat the faces. The tests share the constant kBox and
 * copy it before changing anything, so they do not depend on each other's order.
 */
#include "platform/math/Bounds.h"

#include "tests/platform/math/MathTestHelpers.h"

#include <gtest/gtest.h>

namespace {

// Box from (0,0,0) to (2,4,6).
const Bounds kBox(Vector3(1, 2, 3), Vector3(2, 4, 6));

TEST(Bounds, ConstructsFromCenterAndSize) {
    EXPECT_EQ(kBox.extents, Vector3(1, 2, 3));
    EXPECT_EQ(kBox.size(), Vector3(2, 4, 6));
    EXPECT_EQ(kBox.min(), Vector3(0, 0, 0));
    EXPECT_EQ(kBox.max(), Vector3(2, 4, 6));
    Bounds b;
    // The centre is the midpoint, on x (-1 + 3) / 2 = 1, and extents are half the span, (3 + 1) /
    // 2 = 2.
    b.SetMinMax(Vector3(-1, -1, -1), Vector3(3, 1, 5));
    EXPECT_EQ(b.center, Vector3(1, 0, 2));
    EXPECT_EQ(b.extents, Vector3(2, 1, 3));
}

TEST(Bounds, ContainsIsInclusive) {
    struct Case {
        Vector3 p;
        bool inside;
    };
    const Case cases[] = {
        {{1, 2, 3}, true},       {{0, 0, 0}, true},        {{2, 4, 6}, true},       {{2, 0, 3}, true},
        {{2.001f, 2, 3}, false}, {{1, -0.001f, 3}, false}, {{1, 2, 6.001f}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kBox.Contains(c.p), c.inside) << c.p;
}

TEST(Bounds, IntersectsIncludesTouchingFaces) {
    EXPECT_TRUE(kBox.Intersects(Bounds(Vector3(3, 2, 3), Vector3(2, 1, 1))));      // shares the x = 2 face
    EXPECT_FALSE(kBox.Intersects(Bounds(Vector3(3.01f, 2, 3), Vector3(2, 1, 1)))); // gap along x
    EXPECT_TRUE(kBox.Intersects(Bounds(Vector3(1, 2, 3), Vector3(0.1f, 0.1f, 0.1f))));
    // This box spans z -6 to -4 but covers kBox on x and y, so an overlap check that skipped z
    // would report a hit.
    EXPECT_FALSE(kBox.Intersects(Bounds(Vector3(1, 2, -5), Vector3(10, 10, 2)))); // only z separates
}

TEST(Bounds, EncapsulateGrowsOnlyAsNeeded) {
    Bounds b = kBox;
    b.Encapsulate(Vector3(1, 1, 1)); // already inside
    EXPECT_EQ(b.min(), kBox.min());
    EXPECT_EQ(b.max(), kBox.max());
    b.Encapsulate(Vector3(-2, 5, 3));
    EXPECT_EQ(b.min(), Vector3(-2, 0, 0));
    EXPECT_EQ(b.max(), Vector3(2, 5, 6));
    // The added box runs from (9, -1, -1) to (11, 1, 1), so only the lower y and z and the upper x
    // move.
    b.Encapsulate(Bounds(Vector3(10, 0, 0), Vector3(2, 2, 2)));
    EXPECT_EQ(b.min(), Vector3(-2, -1, -1));
    EXPECT_EQ(b.max(), Vector3(11, 5, 6));
}

TEST(Bounds, ExpandAddsToTheSize) {
    Bounds b = kBox;
    // The amount goes onto the full size, so each face moves out by 1, not 2.
    b.Expand(2);
    EXPECT_EQ(b.size(), Vector3(4, 6, 8));
    EXPECT_EQ(b.center, kBox.center);
    b.Expand(Vector3(0, -2, 0));
    EXPECT_EQ(b.size(), Vector3(4, 4, 8));
}

TEST(Bounds, ClosestPointAndSqrDistance) {
    EXPECT_EQ(kBox.ClosestPoint(Vector3(1, 1, 1)), Vector3(1, 1, 1));
    EXPECT_EQ(kBox.SqrDistance(Vector3(1, 1, 1)), 0.0f);
    // Each axis is clamped on its own: x 5 to 2, z -1 to 0. The offset (3, 0, -1) then gives 9 + 0
    // + 1 = 10.
    EXPECT_EQ(kBox.ClosestPoint(Vector3(5, 2, -1)), Vector3(2, 2, 0));
    EXPECT_FLOAT_EQ(kBox.SqrDistance(Vector3(5, 2, -1)), 9.0f + 1.0f);
    EXPECT_FLOAT_EQ(kBox.SqrDistance(Vector3(-1, 6, 8)), 1.0f + 4.0f + 4.0f);
}

} // namespace

#pragma once

#include "platform/math/Vector2.h"

// Axis-aligned 2D rectangle from its minimum corner (x, y) and a non-negative size.
// Half-open like pixel ranges: Contains includes the min edges and excludes the max edges,
// so rectangles that tile a plane never both claim a point.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    // Edge setters move one edge and keep the opposite one where it was.
    constexpr void SetXMin(float v) {
        const float oldMax = xMax();
        x = v;
        width = oldMax - v;
    }
    constexpr void SetYMin(float v) {
        const float oldMax = yMax();
        y = v;
        height = oldMax - v;
    }
    constexpr void SetXMax(float v) { width = v - x; }
    constexpr void SetYMax(float v) { height = v - y; }

    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    constexpr bool Contains(const Vector2& p) const {
        return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax();
    }
    // True when the interiors share area; rectangles that only touch do not overlap.
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax();
    }

    // Exact comparison of the four fields.
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

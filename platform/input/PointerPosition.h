#pragma once

// A screen point in pixels, in whatever orientation the backend posts. Stands in for the engine's
// 2D vector until input is wired to the math module.
struct PointerPosition {
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const PointerPosition&, const PointerPosition&) = default;
};

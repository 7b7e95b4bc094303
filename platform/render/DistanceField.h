#pragma once
// A signed distance field of a closed outline: for each pixel centre, the distance to the nearest
// segment, positive inside (the non-zero winding rule, as fonts fill), stored as a byte that is 128
// on the outline and moves by 128 / padding per pixel away from it (0 and 255 at padding pixels
// out and in). Pure arithmetic on the segments: the same input gives the same bytes on any thread.

#include "platform/render/FontFace.h"

#include <cstdint>
#include <span>
#include <vector>

class DistanceField {
public:
    DistanceField() = delete;

    // `out` gets width × height bytes, row 0 first (the row at the top of the outline's y-down
    // coordinates). `scratch` is reused between calls.
    static void Render(std::span<const OutlineSegment> segments, int width, int height, float padding,
                       uint8_t* out, std::vector<float>& scratch);
};

/*
 * Renders a closed outline into signed distance bytes in two passes over the same segments. The
 * first leaves in `scratch` the squared distance from each pixel centre to its nearest segment,
 * capped at the padding. The second sweeps each row from left to right, takes the sign from the
 * winding number and turns the distance into a byte.
 */
#include "platform/render/DistanceField.h"

#include <algorithm>
#include <cmath>

void DistanceField::Render(std::span<const OutlineSegment> segments, int width, int height, float padding,
                           uint8_t* out, std::vector<float>& scratch) {
    if (width <= 0 || height <= 0)
        return;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Squared distances, starting at the padding: nothing farther changes a byte.
    scratch.assign(pixels, padding * padding);
    float* dist2 = scratch.data();

    // Each segment only reaches the pixels within `padding` of it: walk its box, widened by that.
    for (const OutlineSegment& s : segments) {
        // Clipped to the image: a segment beyond it gives an empty range, so nothing is written
        // out of bounds.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(s.x0, s.x1) - padding)));
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max(s.x0, s.x1) + padding)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(s.y0, s.y1) - padding)));
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max(s.y0, s.y1) + padding)));
        const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
        const float len2 = dx * dx + dy * dy;
        // A zero-length segment gets 0, which pins t to 0 below and measures to its start point
        // rather than dividing by zero.
        const float inv = len2 > 0 ? 1 / len2 : 0;
        for (int py = y0; py <= y1; ++py) {
            const float cy = static_cast<float>(py) + 0.5f - s.y0;
            float* row = dist2 + static_cast<size_t>(py) * static_cast<size_t>(width);
            for (int px = x0; px <= x1; ++px) {
                const float cx = static_cast<float>(px) + 0.5f - s.x0;
                // How far along the segment the nearest point lies; the clamp makes an end point
                // the nearest for pixels past it.
                const float t = std::clamp((cx * dx + cy * dy) * inv, 0.0f, 1.0f);
                const float ex = t * dx - cx, ey = t * dy - cy;
                row[px] = std::min(row[px], ex * ex + ey * ey);
            }
        }
    }

    // Inside or out: the winding number along each row through the pixel centres.
    struct Crossing {
        float x;
        int dir;
    };
    std::vector<Crossing> crossings;
    crossings.reserve(64);
    // Needs a padding above zero. With 6, a step is 21.33: 3 pixels inside gives 192, 3 outside
    // gives 64.
    const float step = 128.0f / padding;
    for (int py = 0; py < height; ++py) {
        const float cy = static_cast<float>(py) + 0.5f;
        crossings.clear();
        for (const OutlineSegment& s : segments) {
            // Half-open in y, so a row through a vertex counts the two segments meeting there once.
            const bool down = s.y0 <= cy && cy < s.y1, up = s.y1 <= cy && cy < s.y0;
            // A horizontal segment is neither, so the division never sees equal y values.
            if (down || up)
                crossings.push_back({s.x0 + (cy - s.y0) * (s.x1 - s.x0) / (s.y1 - s.y0), down ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        const float* row = dist2 + static_cast<size_t>(py) * static_cast<size_t>(width);
        uint8_t* dst = out + static_cast<size_t>(py) * static_cast<size_t>(width);
        size_t next = 0;
        int winding = 0;
        for (int px = 0; px < width; ++px) {
            const float cx = static_cast<float>(px) + 0.5f;
            // `next` and `winding` carry on from pixel to pixel, which is why the crossings must
            // be sorted by x.
            while (next < crossings.size() && crossings[next].x < cx)
                winding += crossings[next++].dir;
            const float d = std::sqrt(row[px]);
            const float v = 128.0f + (winding != 0 ? d : -d) * step;
            // Full padding inside comes to 256, which a byte cannot hold, so the clamp precedes
            // the cast.
            dst[px] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
        }
    }
}

/*
 * Paints a run's gap against distance on the CPU, into an array of colours that ends up in a
 * texture shown by a RawImage. Draw cleans and sorts the points first, then sets the scales in
 * m_low, m_high and m_length. RowOf and ColumnOf read those members, so within a drawing they may
 * be called only after the scales are set, and afterwards they answer for the latest drawing. The
 * layers go on in order: background, tint, zero line, then the line and its dot together through
 * one coverage mask.
 */
#include "screens/GapPlot.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/RawImage.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kLineWidth = 3.0f; // pixels
constexpr float kDotRadius = 4.5f;
constexpr float kMargin = 6.0f;    // pixels left and right, so the finish's dot fits
constexpr float kTint = 0.32f;     // the area between the line and the zero line
constexpr float kLeastSpan = 0.5f; // seconds from the bottom to the top at least
constexpr float kHeadroom = 0.14f; // of the span, above and below the extremes

// The weight is amount times the alpha of over: zeroColor's alpha of 0.55 at full cover gives
// 0.55. The result is opaque whatever the alpha of under.
Color Mix(const Color& under, const Color& over, float amount) {
    const float a = std::clamp(amount * over.a, 0.0f, 1.0f);
    return Color(under.r + (over.r - under.r) * a, under.g + (over.g - under.g) * a,
                 under.b + (over.b - under.b) * a, 1.0f);
}

// Distance from p to the segment a-b, all in pixels.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // Projects p onto the segment and holds the foot between the two ends, which rounds the line's
    // caps. A segment of no length would divide by zero, so t = 0 measures to a instead.
    const float t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - (ax + dx * t), py - (ay + dy * t));
}
} // namespace

void GapPlot::Reflect(Reflector& r) {
    r.Field("image", &GapPlot::image);
    r.Field("pixelsWide", &GapPlot::pixelsWide);
    r.Field("pixelsHigh", &GapPlot::pixelsHigh);
    r.Field("background", &GapPlot::background);
    r.Field("zeroColor", &GapPlot::zeroColor);
}

// Maps m_low to row 0 and m_high to the top row. The row is fractional and not clamped, so callers
// clip it to the image.
float GapPlot::RowOf(float gap) const {
    return (gap - m_low) / (m_high - m_low) * static_cast<float>(pixelsHigh - 1);
}

// With 720 pixels the start lands on column 6 and m_length on 6 + 707 = 713.
float GapPlot::ColumnOf(float distance) const {
    return kMargin + distance / m_length * (static_cast<float>(pixelsWide - 1) - 2 * kMargin);
}

void GapPlot::Draw(const std::vector<GhostGap::Point>& series) {
    // The members themselves are clamped because RowOf and ColumnOf read them. A width of 16 still
    // leaves 15 - 12 = 3 pixels between the margins, so the scale across stays positive.
    pixelsWide = std::clamp(pixelsWide, 16, 4096);
    pixelsHigh = std::clamp(pixelsHigh, 8, 1024);
    const int w = pixelsWide, h = pixelsHigh;

    // The start, level with the ghost, then the run's points along the track.
    std::vector<GhostGap::Point> points;
    points.reserve(series.size() + 1);
    points.push_back({0.0f, 0.0f});
    // A NaN would break the ordering the sort depends on and spoil the scales, so points that are
    // not finite are dropped.
    for (const GhostGap::Point& p : series)
        if (std::isfinite(p.distance) && std::isfinite(p.gap))
            points.push_back({std::max(p.distance, 0.0f), p.gap});
    // Stable, so points at equal distance keep their order and the added start stays first.
    std::stable_sort(points.begin(), points.end(), [](const GhostGap::Point& a, const GhostGap::Point& b) {
        return a.distance < b.distance;
    });

    // Scales: the whole track across, every gap and the zero line from bottom to top.
    m_length = std::max(points.back().distance, 1.0f);
    // Starting both at 0 keeps the zero line inside the plot even when every gap has the same
    // sign.
    float low = 0, high = 0;
    for (const GhostGap::Point& p : points) {
        low = std::min(low, p.gap);
        high = std::max(high, p.gap);
    }
    // Gaps from 0 to 0.1 widen to -0.2 and 0.3 around the middle 0.05; headroom then makes it
    // -0.27 to 0.37. This also keeps RowOf from dividing by zero on a flat run.
    if (high - low < kLeastSpan) {
        const float middle = (high + low) / 2;
        low = middle - kLeastSpan / 2;
        high = middle + kLeastSpan / 2;
    }
    const float headroom = (high - low) * kHeadroom;
    m_low = low - headroom;
    m_high = high + headroom;

    const Color ahead = GhostGap::LabelColor(-1), behind = GhostGap::LabelColor(1);
    std::vector<Color> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), background);
    const auto at = [&](int x, int y) -> Color& {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    };
    const float zero = RowOf(0);

    // The tint between the line and the zero line, column by column.
    size_t k = 1;
    for (int x = 0; x < w; ++x) {
        // The inverse of ColumnOf: the distance that this column stands for.
        const float d =
            (static_cast<float>(x) - kMargin) / (static_cast<float>(w - 1) - 2 * kMargin) * m_length;
        // Columns in the margins fall outside the track and get no tint.
        if (d < 0 || d > m_length)
            continue;
        float gap = 0;
        if (points.size() > 1) {
            // d grows with x, so k only moves forward and the points are walked once for the whole
            // width. It stops at the last point, which keeps points[k] valid.
            while (k + 1 < points.size() && points[k].distance < d)
                ++k;
            const GhostGap::Point& a = points[k - 1];
            const GhostGap::Point& b = points[k];
            // Two points at one distance make a vertical step; taking the later one avoids
            // dividing by zero.
            const float t = b.distance > a.distance
                                ? std::clamp((d - a.distance) / (b.distance - a.distance), 0.0f, 1.0f)
                                : 1.0f;
            gap = a.gap + (b.gap - a.gap) * t;
        }
        const float row = RowOf(gap);
        // Only whole rows between the two are tinted: 40.3 and 43.6 give rows 41 to 43. When both
        // lie between the same two rows, from exceeds to and the loop does nothing.
        const int from = static_cast<int>(std::ceil(std::min(row, zero)));
        const int to = static_cast<int>(std::floor(std::max(row, zero)));
        for (int y = std::max(from, 0); y <= std::min(to, h - 1); ++y)
            at(x, y) = Mix(at(x, y), gap < 0 ? ahead : behind, kTint);
    }

    // The zero line, two pixels thick with soft edges.
    for (int y = 0; y < h; ++y) {
        // With zero at 49.5, rows 49 and 50 are each 0.5 away and get a cover of 0.75.
        const float cover = std::clamp(1.25f - std::fabs(static_cast<float>(y) - zero), 0.0f, 1.0f);
        if (cover > 0)
            for (int x = 0; x < w; ++x)
                at(x, y) = Mix(at(x, y), zeroColor, cover);
    }

    // The line: what lies above the zero line is behind the ghost, in red; below, ahead, in green.
    std::vector<float> cover(pixels.size(), 0.0f);
    // Coverage ends 2 pixels from the centre line, so a reach of 2.5 keeps the soft edge inside
    // each segment's box.
    const float reach = kLineWidth / 2 + 1;
    for (size_t i = 1; i < points.size(); ++i) {
        const float ax = ColumnOf(points[i - 1].distance), ay = RowOf(points[i - 1].gap);
        const float bx = ColumnOf(points[i].distance), by = RowOf(points[i].gap);
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - reach)));
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max(ax, bx) + reach)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - reach)));
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max(ay, by) + reach)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float dist =
                    SegmentDistance(static_cast<float>(x), static_cast<float>(y), ax, ay, bx, by);
                float& c = cover[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                // Full up to 1 pixel away, gone at 2. Taking the maximum instead of blending keeps
                // the joints, where segments overlap, from being painted twice.
                c = std::max(c, std::clamp(kLineWidth / 2 + 0.5f - dist, 0.0f, 1.0f));
            }
    }
    // The finish's dot, in the colour of the gap there.
    const GhostGap::Point& last = points.back();
    // For an empty series this is the start, so the dot sits on the zero line at the left.
    const float fx = ColumnOf(last.distance), fy = RowOf(last.gap);
    for (int y = std::max(0, static_cast<int>(fy - kDotRadius - 1));
         y <= std::min(h - 1, static_cast<int>(fy + kDotRadius + 1)); ++y)
        for (int x = std::max(0, static_cast<int>(fx - kDotRadius - 1));
             x <= std::min(w - 1, static_cast<int>(fx + kDotRadius + 1)); ++x) {
            float& c = cover[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            const float dist = std::hypot(static_cast<float>(x) - fx, static_cast<float>(y) - fy);
            c = std::max(c, std::clamp(kDotRadius + 0.5f - dist, 0.0f, 1.0f));
        }
    for (int y = 0; y < h; ++y) {
        // Chosen by row, not by segment, so a segment that crosses the zero line changes colour
        // right at the crossing.
        const Color& colour = static_cast<float>(y) > zero ? behind : ahead;
        for (int x = 0; x < w; ++x)
            if (const float c =
                    cover[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                c > 0)
                at(x, y) = Mix(at(x, y), colour, c);
    }

    // One texture serves every drawing and is resized only when the dimensions change.
    if (!m_texture)
        m_texture = std::make_shared<Texture2D>(w, h);
    else if (m_texture->width() != w || m_texture->height() != h)
        m_texture->Reinitialize(w, h);
    m_texture->SetPixels(pixels);
    m_texture->Apply();
    RawImage* target = image ? image.Get() : gameObject()->GetComponent<RawImage>();
    if (target)
        target->textureObject = m_texture;
}

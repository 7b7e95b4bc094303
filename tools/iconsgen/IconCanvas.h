#pragma once
// A square RGBA picture painted with distance functions: each Fill covers the pixels whose
// distance is below zero, with an edge one pixel wide, so any shape comes out anti-aliased at
// whatever size the picture is drawn. Saved as PNG with straight alpha.

#include "tools/iconsgen/Sdf.h"

#include <functional>
#include <string>
#include <vector>

namespace iconsgen {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};
// "#RRGGBB" or "#RRGGBBAA".
Rgba Hex(const char* hex);

class IconCanvas {
public:
    using Shape = std::function<float(P2)>;
    // Colour per point, for gradients.
    using Paint = std::function<Rgba(P2)>;

    explicit IconCanvas(int size);
    // Paints over what is there. softness widens the edge (in icon units) for glows and shadows.
    void Fill(const Shape& shape, Rgba color, float softness = 0);
    void Fill(const Shape& shape, const Paint& paint, float softness = 0);
    int size() const { return m_size; }
    bool WritePng(const std::string& path) const;

private:
    int m_size;
    std::vector<Rgba> m_pixels; // premultiplied, top row first
};

} // namespace iconsgen

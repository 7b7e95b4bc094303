#pragma once
// Letters for the pictures that need words on them (the Esc and X key caps): a string set in
// DejaVu Sans Bold, found among the system fonts as the game's own text is, rasterised at the
// picture's size and turned into a shape for IconCanvas::Fill.

#include "tools/iconsgen/IconCanvas.h"

#include <string>

namespace iconsgen {

class Lettering {
public:
    // The font, or an empty lettering (and why in `error`) when it cannot be found or read.
    explicit Lettering(std::string& error);
    ~Lettering();
    Lettering(const Lettering&) = delete;
    Lettering& operator=(const Lettering&) = delete;

    bool loaded() const { return m_ok; }
    // `text` centred on `centre` (icon units, -1..1, y up), as large as fits `width` by `height`,
    // for a canvas of `size` pixels.
    IconCanvas::Shape Shape(const std::string& text, P2 centre, float width, float height, int size) const;

private:
    struct Impl;
    Impl* m_impl = nullptr;
    bool m_ok = false;
};

} // namespace iconsgen

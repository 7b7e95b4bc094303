/*
 * Reads glyph metrics, kerning and outlines from font bytes through FreeType. Open builds an Impl
 * with one library and one face and hands it out only after its checks pass; the other methods
 * query that face. Metrics and Outline both load through LoadOutline into the face's single glyph
 * slot, so each load replaces the glyph before it and two threads must not use one FontFace at
 * once. Outline then walks the loaded contours with Flattener, which turns curves into chords in
 * pixel space.
 */
#include "platform/render/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

struct FontFace::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int ascender = 0, descender = 0, lineGap = 0;

    // The face goes first: FT_Done_FreeType also frees the faces still open in its library, so the
    // other order would release this one twice. Either pointer is null when Open gave up early.
    ~Impl() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

FontFace::FontFace() : m_impl(std::make_unique<Impl>()) {}
FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::Open(std::span<const unsigned char> bytes, std::string* error) {
    // Returning null from Open also destroys f, so Impl's destructor releases whatever was opened
    // up to that point.
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return nullptr;
    };
    std::unique_ptr<FontFace> f(new FontFace);
    Impl& m = *f->m_impl;
    // A library of its own: faces are not shared between threads, and fonts load on workers.
    if (FT_Init_FreeType(&m.library) != 0)
        return fail("the font reader could not start");
    if (bytes.empty() ||
        FT_New_Memory_Face(m.library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &m.face) != 0)
        return fail("not a font file (FreeType cannot read it)");
    FT_Face face = m.face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        return fail("not a scalable font");
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        return fail("the font has no Unicode character map");
    // The horizontal header's own figures where it has them (FreeType may take others otherwise).
    m.ascender = face->ascender;
    m.descender = face->descender;
    // FreeType's height runs from baseline to baseline, so the gap is what remains: height 1200,
    // ascender 900 and descender -200 give 1200 - 1100 = 100.
    m.lineGap = face->height - (face->ascender - face->descender);
    if (const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        hhea && hhea->Ascender > hhea->Descender) {
        m.ascender = hhea->Ascender;
        m.descender = hhea->Descender;
        m.lineGap = hhea->Line_Gap;
    }
    // Tested after either source has been taken, so ascender() - descender() is above zero for
    // every face Open returns.
    if (m.ascender <= m.descender)
        return fail("the font's ascender and descender leave no height for a line");
    return f;
}

int FontFace::unitsPerEm() const {
    return m_impl->face->units_per_EM;
}
int FontFace::ascender() const {
    return m_impl->ascender;
}
int FontFace::descender() const {
    return m_impl->descender;
}
int FontFace::lineGap() const {
    return m_impl->lineGap;
}
bool FontFace::hasKerning() const {
    return FT_HAS_KERNING(m_impl->face);
}

uint32_t FontFace::GlyphIndex(uint32_t codepoint) const {
    return FT_Get_Char_Index(m_impl->face, codepoint);
}

namespace {
// Without scaling the coordinates stay in font units, so no pixel size has to be set on the face
// before a load.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// On success the glyph sits in face->glyph until the next load; one in any other format than an
// outline counts as unreadable.
bool LoadOutline(FT_Face face, uint32_t glyph) {
    return FT_Load_Glyph(face, glyph, kLoadFlags) == 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}
} // namespace

bool FontFace::Metrics(uint32_t glyph, int& advance, GlyphBox& box) const {
    FT_Face face = m_impl->face;
    if (!LoadOutline(face, glyph))
        return false;
    advance = static_cast<int>(face->glyph->metrics.horiAdvance);
    box = {};
    // A blank glyph still succeeds with its advance; having no points, it keeps the zero box that
    // GlyphBox::empty recognises.
    if (face->glyph->outline.n_points > 0) {
        FT_BBox cbox;
        // The control box also covers the off-curve points: it may be larger than the drawn shape
        // but never cuts into it.
        FT_Outline_Get_CBox(&face->glyph->outline, &cbox);
        box = {cbox.xMin, cbox.yMin, cbox.xMax, cbox.yMax};
    }
    return true;
}

// A failed lookup counts as no adjustment, so callers cannot tell it from a pair that needs none.
int FontFace::Kerning(uint32_t left, uint32_t right) const {
    FT_Vector v{0, 0};
    if (FT_Get_Kerning(m_impl->face, left, right, FT_KERNING_UNSCALED, &v) != 0)
        return 0;
    return static_cast<int>(v.x);
}

namespace {
// Gathers the segments of an outline while FreeType walks it.
struct Flattener {
    float scale, dx, dy;
    size_t maxSegments;
    std::vector<OutlineSegment>* out;
    float x = 0, y = 0; // the pen, in pixels
    bool tooMany = false;

    float X(const FT_Vector* v) const { return static_cast<float>(v->x) * scale + dx; }
    // The offset is added after the flip: with scale 0.05 and dy 40, a point at y 700 lands on -35
    // + 40 = 5, and the baseline on 40.
    float Y(const FT_Vector* v) const { return -static_cast<float>(v->y) * scale + dy; }
    // Steps of no length are dropped and do not count towards the limit. The pen moves even when
    // the segment is refused; tooMany then makes the callback return nonzero, which stops
    // FreeType's walk.
    void Line(float nx, float ny) {
        if (nx != x || ny != y) {
            if (out->size() >= maxSegments)
                tooMany = true;
            else
                out->push_back({x, y, nx, ny});
        }
        x = nx;
        y = ny;
    }
    // Pieces for a curve whose control polygon bends by `bend` pixels (the largest second
    // difference): a chord of 1/n of the curve strays at most bend / (8 n²) from it.
    static int Pieces(float bend, float factor) {
        constexpr float kTolerance = 0.02f;
        // Solves bend × factor / n² = kTolerance for n and rounds up: a cubic bending by 3 pixels
        // gives 3 × 0.75 / 0.02 = 112.5, root 10.6, so 11 pieces. A straight curve gives 0, raised
        // to 1; the cap of 64 bounds the work for huge bends.
        const float n = std::ceil(std::sqrt(bend * factor / kTolerance));
        return static_cast<int>(std::clamp(n, 1.0f, 64.0f));
    }

    static int MoveTo(const FT_Vector* to, void* user) {
        auto* f = static_cast<Flattener*>(user);
        f->x = f->X(to);
        f->y = f->Y(to);
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user) {
        auto* f = static_cast<Flattener*>(user);
        f->Line(f->X(to), f->Y(to));
        return f->tooMany ? 1 : 0;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* f = static_cast<Flattener*>(user);
        // The start point is copied because Line moves the pen with each chord.
        const float x0 = f->x, y0 = f->y, cx = f->X(control), cy = f->Y(control), x1 = f->X(to),
                    y1 = f->Y(to);
        const int n = Pieces(std::hypot(x0 - 2 * cx + x1, y0 - 2 * cy + y1), 1.0f / 8);
        for (int i = 1; i <= n; ++i) {
            // The last step has t = 1 and u = 0, so the curve ends exactly on its end point and
            // the next piece joins without a gap.
            const float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
            f->Line(u * u * x0 + 2 * u * t * cx + t * t * x1, u * u * y0 + 2 * u * t * cy + t * t * y1);
        }
        return f->tooMany ? 1 : 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* f = static_cast<Flattener*>(user);
        const float x0 = f->x, y0 = f->y, ax = f->X(c1), ay = f->Y(c1), bx = f->X(c2), by = f->Y(c2);
        const float x1 = f->X(to), y1 = f->Y(to);
        // A cubic's second derivative is six times a blend of these two second differences, so the
        // larger one bounds it; 6 / 8 gives the factor 3/4 below.
        const float bend = std::max(std::hypot(x0 - 2 * ax + bx, y0 - 2 * ay + by),
                                    std::hypot(ax - 2 * bx + x1, ay - 2 * by + y1));
        const int n = Pieces(bend, 3.0f / 4);
        for (int i = 1; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
            const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            f->Line(a * x0 + b * ax + c * bx + d * x1, a * y0 + b * ay + c * by + d * y1);
        }
        return f->tooMany ? 1 : 0;
    }
};
} // namespace

bool FontFace::Outline(uint32_t glyph, float scale, float dx, float dy, size_t maxSegments,
                       std::vector<OutlineSegment>& out) const {
    out.clear();
    FT_Face face = m_impl->face;
    if (!LoadOutline(face, glyph))
        return false;
    Flattener f{scale, dx, dy, maxSegments, &out};
    // Zeroed shift and delta make FreeType pass the coordinates on unchanged.
    FT_Outline_Funcs funcs{};
    funcs.move_to = &Flattener::MoveTo;
    funcs.line_to = &Flattener::LineTo;
    funcs.conic_to = &Flattener::ConicTo;
    funcs.cubic_to = &Flattener::CubicTo;
    // FreeType closes each contour with a line back to its start. A blank glyph succeeds with no
    // segments; after a failure `out` may hold part of the outline.
    return FT_Outline_Decompose(&face->glyph->outline, &funcs, &f) == 0 && !f.tooMany;
}

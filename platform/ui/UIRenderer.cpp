/*
 * Turns a UI draw list into batches of coloured, textured triangles for an OverlayRenderer. Draw
 * walks the canvases in list order and hands each command to a quad, text or mask method; these
 * resolve a texture or font, set the state they need through Use, then append triangles to
 * m_vertices. Use has to come before the appending, because the queued vertices all belong to
 * m_state and are sent when that state changes. Masks count their nesting depth in the stencil, so
 * a push needs a matching pop. Textures and named fonts load on first use and stay in their maps.
 */
#include "platform/ui/UIRenderer.h"

#include "platform/core/Debug.h"
#include "platform/core/Resources.h"
#include "platform/render/Font.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/UITextSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace {
constexpr float kItalicSlant = 0.2f; // horizontal shift per unit of height above the baseline
constexpr float kBoldDilate = 0.08f;
constexpr int kMaxTiles = 64; // per axis, so a tiny tile size cannot flood the frame

// Decides whether queued triangles may share a draw. A state field that is not compared here would
// let commands differing in it merge and draw with the first one's value.
bool SameState(const OverlayDrawState& a, const OverlayDrawState& b) {
    return a.shader == b.shader && a.texture == b.texture && a.stencilTest == b.stencilTest &&
           a.stencilRef == b.stencilRef && a.stencilOp == b.stencilOp && a.colorWrite == b.colorWrite &&
           a.alphaClip == b.alphaClip && a.dilate == b.dilate;
}

OverlayStencilTest TestOf(UIStencilCompare c) {
    switch (c) {
    case UIStencilCompare::Equal:
        return OverlayStencilTest::Equal;
    case UIStencilCompare::NotEqual:
        return OverlayStencilTest::NotEqual;
    case UIStencilCompare::Always:
        // Leaves the switch for the final return, which also gives a value outside the enum an
        // untested draw.
        break;
    }
    return OverlayStencilTest::Always;
}

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Where a ray from inside (or on the edge of) a rect leaves it.
Vector2 ExitPoint(const Rect& r, Vector2 c, float radians) {
    // The direction has length 1, so t is a distance in pixels; the nearer of the vertical and
    // horizontal edge ahead is where the ray leaves.
    const float dx = std::cos(radians), dy = std::sin(radians);
    float t = std::numeric_limits<float>::infinity();
    if (dx > 1e-6f)
        t = std::min(t, (r.xMax() - c.x) / dx);
    else if (dx < -1e-6f)
        t = std::min(t, (r.xMin() - c.x) / dx);
    // The small threshold matters when c lies on an edge and the ray runs along it: the sine of
    // 180 degrees in float is a tiny negative number, and dividing by it from the bottom edge
    // would give t = 0 and collapse the point onto c.
    if (dy > 1e-6f)
        t = std::min(t, (r.yMax() - c.y) / dy);
    else if (dy < -1e-6f)
        t = std::min(t, (r.yMin() - c.y) / dy);
    if (!std::isfinite(t))
        t = 0;
    return {c.x + dx * t, c.y + dy * t};
}
} // namespace

// Only a reference is kept, so the target must outlive this object.
UIRenderer::UIRenderer(OverlayRenderer& target) : m_target(target) {}
UIRenderer::~UIRenderer() = default;

std::shared_ptr<Font> UIRenderer::FontFor(const std::string& path) {
    if (path.empty())
        return Font::Default();
    auto it = m_fonts.find(path);
    if (it == m_fonts.end()) {
        Font::RegisterLoader();
        auto font = Resources::TryLoad<Font>(path);
        if (!font)
            Debug::Log("UI: font '" + path + "' not found; its texts use the default font");
        // A failed load is stored as null too, so the path is neither tried nor logged again; the
        // return below swaps that null for the default font.
        it = m_fonts.emplace(path, std::move(font)).first;
    }
    return it->second ? it->second : Font::Default();
}

// Returns a pointer owned by m_textures. Entries are not erased, so it stays valid while queued in
// m_state. Null means no path or a failed load, and the shape is then drawn untextured.
Texture2D* UIRenderer::TextureFor(const std::string& path) {
    if (path.empty())
        return nullptr;
    auto it = m_textures.find(path);
    if (it == m_textures.end()) {
        it = m_textures.emplace(path, Resources::Load<Texture2D>(path)).first; // logs a missing one once
        // UI pictures (icons drawn large and shown small) shrink to any size: mipmap them so they
        // stay smooth instead of shimmering.
        if (it->second && it->second->filterMode() == FilterMode::Bilinear)
            it->second->SetFilterMode(FilterMode::Trilinear);
        // A picture's edge samples its own last texels, not the opposite edge's (a medal's ribbon
        // would draw a line under it); tiled images repeat by drawing tiles, not by wrapping.
        if (it->second)
            it->second->SetWrapMode(TextureWrapMode::Clamp);
    }
    return it->second.get();
}

// The flush must precede the assignment: the waiting vertices were appended under the old m_state,
// and Flush draws with whatever m_state holds.
void UIRenderer::Use(const OverlayDrawState& state) {
    if (!SameState(state, m_state))
        Flush();
    m_state = state;
}

void UIRenderer::Flush() {
    if (!m_vertices.empty())
        m_target.DrawOverlayTriangles(m_vertices, m_state);
    m_vertices.clear();
}

void UIRenderer::Draw(const UIDrawList& list) {
    m_vertices.clear();
    for (const UICanvasBatch& batch : list.canvases()) {
        const auto commands = list.commandsOf(batch);
        // Each canvas starts unclipped: masks of one canvas never cut another.
        if (std::any_of(commands.begin(), commands.end(),
                        [](const UIDrawCommand& c) { return c.type == UIDrawCommandType::PushMask; })) {
            // The clear goes straight to the target, so triangles still queued from the canvas
            // before have to be drawn first, while the stencil they test against is intact. A
            // canvas without masks skips both steps and can continue the previous batch.
            Flush();
            m_target.ClearOverlayStencil();
        }
        for (const UIDrawCommand& c : commands) {
            switch (c.type) {
            case UIDrawCommandType::Quad:
                DrawQuad(c);
                break;
            case UIDrawCommandType::Text:
                DrawText(c);
                break;
            case UIDrawCommandType::PushMask:
                DrawMask(c, true);
                break;
            case UIDrawCommandType::PopMask:
                DrawMask(c, false);
                break;
            }
        }
    }
    // The last batch has no later state change to send it.
    Flush();
}

// Adds two triangles sharing the diagonal a-c. Empty rects are dropped, which lets the sliced case
// pass its zero-width borders without checking them.
void UIRenderer::AppendRect(const Rect& r, const Rect& uv, const Color& color) {
    if (r.width <= 0 || r.height <= 0)
        return;
    const OverlayVertex a{{r.xMin(), r.yMin()}, {uv.xMin(), uv.yMin()}, color};
    const OverlayVertex b{{r.xMax(), r.yMin()}, {uv.xMax(), uv.yMin()}, color};
    const OverlayVertex c{{r.xMax(), r.yMax()}, {uv.xMax(), uv.yMax()}, color};
    const OverlayVertex d{{r.xMin(), r.yMax()}, {uv.xMin(), uv.yMax()}, color};
    m_vertices.insert(m_vertices.end(), {a, b, c, a, c, d});
}

void UIRenderer::AppendShape(const UIDrawCommand& c, const Texture* texture, const Color& color) {
    const Rect& r = c.screenRect;
    const float texW = texture ? static_cast<float>(texture->width()) : 1.0f;
    const float texH = texture ? static_cast<float>(texture->height()) : 1.0f;
    // Guards the divisions below against a zero or negative setting.
    const float perUnit = c.borderPixelsPerUnit > 0 ? c.borderPixelsPerUnit : 1.0f;
    switch (c.quadType) {
    case UIQuadType::Simple:
        AppendRect(r, c.uv, color);
        return;
    case UIQuadType::Sliced: {
        // Borders in screen pixels, shrunk together when the rect is too small for them.
        float l = c.border.x / perUnit * c.pixelScale, b = c.border.y / perUnit * c.pixelScale;
        float rt = c.border.z / perUnit * c.pixelScale, t = c.border.w / perUnit * c.pixelScale;
        // With borders of 20 pixels left and right in a rect 30 wide, k is 0.75 and both become
        // 15, leaving a middle column of zero width that AppendRect drops. Left and right keep
        // their proportion, and the two axes shrink independently.
        if (l + rt > r.width && l + rt > 0) {
            const float k = r.width / (l + rt);
            l *= k;
            rt *= k;
        }
        if (b + t > r.height && b + t > 0) {
            const float k = r.height / (b + t);
            b *= k;
            t *= k;
        }
        const float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rt, r.xMax()};
        const float ys[4] = {r.yMin(), r.yMin() + b, r.yMax() - t, r.yMax()};
        // Texture cuts use the unshrunk border in texels, so a border squeezed on screen still
        // shows its whole strip of the sprite, compressed rather than cropped.
        const float us[4] = {c.uv.xMin(), c.uv.xMin() + c.border.x / texW, c.uv.xMax() - c.border.z / texW,
                             c.uv.xMax()};
        const float vs[4] = {c.uv.yMin(), c.uv.yMin() + c.border.y / texH, c.uv.yMax() - c.border.w / texH,
                             c.uv.yMax()};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                AppendRect(Rect::MinMaxRect(xs[x], ys[y], xs[x + 1], ys[y + 1]),
                           Rect::MinMaxRect(us[x], vs[y], us[x + 1], vs[y + 1]), color);
        return;
    }
    case UIQuadType::Tiled: {
        // The sprite repeats at its own size from the bottom-left; the last row and column are cut.
        const float tileW = std::max(c.uv.width * texW / perUnit * c.pixelScale, r.width / kMaxTiles);
        const float tileH = std::max(c.uv.height * texH / perUnit * c.pixelScale, r.height / kMaxTiles);
        if (tileW <= 0 || tileH <= 0)
            return;
        // The 0.01 margin stops rounding in the repeated addition from adding a sliver of a tile
        // at the far edge.
        for (float y = r.yMin(); y < r.yMax() - 0.01f; y += tileH)
            for (float x = r.xMin(); x < r.xMax() - 0.01f; x += tileW) {
                // A rect 100 wide with 40-pixel tiles gets widths 40, 40 and 20; the last takes
                // half of the uv width, so the picture is cut, not squeezed.
                const float w = std::min(tileW, r.xMax() - x), h = std::min(tileH, r.yMax() - y);
                AppendRect(Rect(x, y, w, h),
                           Rect(c.uv.x, c.uv.y, c.uv.width * w / tileW, c.uv.height * h / tileH), color);
            }
        return;
    }
    case UIQuadType::Filled:
        break;
    }

    // Radial fill: a fan from the centre (360), an edge's middle (180) or a corner (90), cut at
    // the rect's edges. Angles in degrees, counter-clockwise from +x, y up.
    const float amount = std::clamp(c.fillAmount, 0.0f, 1.0f);
    // Also protects vertexAt, which divides by the width and height.
    if (amount <= 0 || r.width <= 0 || r.height <= 0)
        return;
    // Keeps the index within the four-entry tables below.
    const int origin = c.fillOrigin & 3;
    Vector2 centre = r.center();
    float start = 0, sweep = 360;
    if (c.fillMethod == 2) {
        // Corners run bottom-left, top-left, top-right, bottom-right; kInward is the diagonal
        // pointing into the rect from each. Starting 45 degrees to one side puts the sweep between
        // the two edges: bottom-left clockwise starts at 90 and ends at 0.
        static const Vector2 kCorners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static const float kInward[4] = {45, -45, -135, 135};
        centre = {r.x + kCorners[origin].x * r.width, r.y + kCorners[origin].y * r.height};
        sweep = 90;
        start = kInward[origin] + (c.fillClockwise ? 45.0f : -45.0f);
    } else if (c.fillMethod == 3) {
        // Edge middles run bottom, left, top, right, with kInward pointing straight in. The half
        // turn starts along the edge itself: bottom clockwise goes from 180 to 0.
        static const Vector2 kEdges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        static const float kInward[4] = {90, 0, -90, 180};
        centre = {r.x + kEdges[origin].x * r.width, r.y + kEdges[origin].y * r.height};
        sweep = 180;
        start = kInward[origin] + (c.fillClockwise ? 90.0f : -90.0f);
    } else {
        // The full turn starts towards the bottom, right, top or left edge.
        static const float kStart[4] = {-90, 0, 90, 180};
        start = kStart[origin];
    }
    const float dir = c.fillClockwise ? -1.0f : 1.0f;
    const float total = sweep * amount;
    // The fan's rim: start, every rect corner inside the sweep, end; between two of them the rim
    // runs along one edge, so straight chords are exact.
    float offsets[6];
    int count = 0;
    offsets[count++] = 0;
    const Vector2 corners[4] = {
        {r.xMin(), r.yMin()}, {r.xMax(), r.yMin()}, {r.xMax(), r.yMax()}, {r.xMin(), r.yMax()}};
    float cornerOffsets[4];
    int cornerCount = 0;
    for (const Vector2& k : corners) {
        const Vector2 d{k.x - centre.x, k.y - centre.y};
        // A 90-degree fan has its hub on a corner, which has no direction from itself.
        if (d.x * d.x + d.y * d.y < 1e-6f)
            continue;
        const float a = std::atan2(d.y, d.x) * 180.0f / std::numbers::pi_v<float>;
        // Turns the corner's angle into degrees travelled from the start in the fill direction.
        // Adding 720 keeps the value positive for fmod. In a square filled clockwise from the top
        // (start 90), the top-right corner at 45 gives 45 and the bottom-right at -45 gives 135.
        float off = std::fmod((a - start) * dir + 720.0f, 360.0f);
        // Corners at the very start or end are already rim points and would only add empty
        // triangles.
        if (off > 0.01f && off < total - 0.01f)
            cornerOffsets[cornerCount++] = off;
    }
    // The corners were visited from the bottom-left whatever the start angle, but the fan needs
    // them in sweep order.
    for (int i = 1; i < cornerCount; ++i) // at most four: insertion order
        for (int j = i; j > 0 && cornerOffsets[j] < cornerOffsets[j - 1]; --j)
            std::swap(cornerOffsets[j], cornerOffsets[j - 1]);
    for (int i = 0; i < cornerCount; ++i)
        offsets[count++] = cornerOffsets[i];
    offsets[count++] = total;
    // Takes uv from the point's place in the whole rect, so a partial fill uncovers the picture
    // instead of rescaling it.
    auto vertexAt = [&](Vector2 p) {
        const Vector2 uv{c.uv.x + (p.x - r.x) / r.width * c.uv.width,
                         c.uv.y + (p.y - r.y) / r.height * c.uv.height};
        return OverlayVertex{p, uv, color};
    };
    const OverlayVertex hub = vertexAt(centre);
    constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;
    // One triangle per gap between rim points. A square filled a quarter clockwise from the top
    // has offsets 0, 45 and 90: two triangles covering its top-right quarter.
    for (int i = 0; i + 1 < count; ++i) {
        const Vector2 a = ExitPoint(r, centre, (start + dir * offsets[i]) * kRadians);
        const Vector2 b = ExitPoint(r, centre, (start + dir * offsets[i + 1]) * kRadians);
        m_vertices.insert(m_vertices.end(), {hub, vertexAt(a), vertexAt(b)});
    }
}

void UIRenderer::DrawQuad(const UIDrawCommand& c) {
    // A texture object given directly takes precedence over the path.
    Texture* texture = c.textureObject ? c.textureObject : TextureFor(c.texture);
    OverlayDrawState s;
    s.texture = texture;
    s.stencilTest = TestOf(c.stencilCompare);
    s.stencilRef = c.stencilRef;
    Use(s);
    AppendShape(c, texture, c.color);
}

void UIRenderer::DrawMask(const UIDrawCommand& c, bool push) {
    Texture2D* texture = TextureFor(c.texture);
    // At least 1, so the outermost mask tests against 0, the cleared stencil, and the reference
    // cannot go negative.
    const int depth = std::max(c.stencilRef, 1);
    if (push && c.showMaskGraphic && c.color.a > 0) {
        // The mask's own graphic, inside the masks around it.
        OverlayDrawState s;
        s.texture = texture;
        s.stencilTest = depth > 1 ? OverlayStencilTest::Equal : OverlayStencilTest::Always;
        s.stencilRef = depth - 1;
        Use(s);
        AppendShape(c, texture, c.color);
    }
    // The stencil follows the shape (and a sprite's outline), whatever colour the graphic has.
    OverlayDrawState s;
    s.texture = texture;
    s.stencilTest = OverlayStencilTest::Equal;
    // A push at depth 2 raises pixels from 1 to 2, and its pop lowers them from 2 to 1. The Equal
    // test confines a nested mask to its parent, and also keeps a pixel covered twice from being
    // counted twice. The pop has to carry the same shape as the push, or some pixels keep the
    // wrong depth.
    s.stencilRef = push ? depth - 1 : depth;
    s.stencilOp = push ? OverlayStencilOp::Increment : OverlayStencilOp::Decrement;
    s.colorWrite = false;
    // An untextured mask has no outline to cut, so its threshold lies below any possible alpha.
    s.alphaClip = texture ? 0.02f : -1.0f;
    Use(s);
    AppendShape(c, texture, Color::white);
}

void UIRenderer::DrawText(const UIDrawCommand& c) {
    const std::shared_ptr<Font> font = FontFor(c.font);
    if (!font || !font->loaded() || c.text.empty())
        return;
    const Rect& r = c.screenRect;
    m_layout.Layout(*font, c.text, TextSettingsOf(c), r.width, r.height);
    // Leaving before Use means a run without glyphs does not split the current batch.
    if (m_layout.quads().empty())
        return;

    OverlayDrawState s;
    s.shader = OverlayShader::Text;
    s.texture = font->atlas().get();
    s.stencilTest = TestOf(c.stencilCompare);
    s.stencilRef = c.stencilRef;
    // Bit 0 of fontStyle is bold and bit 1 italic, so 3 is both. Bold only changes the draw state,
    // so bold and regular runs cannot share a draw, while italic only moves vertices and can.
    s.dilate = (c.fontStyle & 1) ? kBoldDilate : 0.0f;
    Use(s);
    const bool italic = (c.fontStyle & 2) != 0;
    for (const TextQuad& q : m_layout.quads()) {
        const Color color = Multiply(c.color, q.color);
        // Quad positions are relative to the rect's bottom-left corner.
        const float x0 = r.x + q.position.xMin(), x1 = r.x + q.position.xMax();
        const float y0 = r.y + q.position.yMin(), y1 = r.y + q.position.yMax();
        // Shears the glyph about its baseline: an edge 20 above moves 4 to the right, one 5 below
        // moves 1 to the left, and the baseline stays put, so glyph spacing is unchanged.
        const float s0 = italic ? (q.position.yMin() - q.baseline) * kItalicSlant : 0.0f;
        const float s1 = italic ? (q.position.yMax() - q.baseline) * kItalicSlant : 0.0f;
        const OverlayVertex a{{x0 + s0, y0}, {q.uv.xMin(), q.uv.yMin()}, color};
        const OverlayVertex b{{x1 + s0, y0}, {q.uv.xMax(), q.uv.yMin()}, color};
        const OverlayVertex d{{x1 + s1, y1}, {q.uv.xMax(), q.uv.yMax()}, color};
        const OverlayVertex e{{x0 + s1, y1}, {q.uv.xMin(), q.uv.yMax()}, color};
        m_vertices.insert(m_vertices.end(), {a, b, d, a, d, e});
    }
}

#pragma once
// Flat 2D drawing over the finished frame, in screen pixels with the origin at the bottom left:
// what the UI (or any other overlay) draws through without seeing GL. The GL render module is
// one; a headless run has none, so nothing is drawn there.
//
// Triangles come as plain vertex lists (three per triangle). The stencil lets an overlay nest
// clipping shapes: a draw may test the stencil against a value and, where it passes, step the
// stored value up or down.

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

#include <span>

class Texture;

struct OverlayVertex {
    Vector2 position; // pixels
    Vector2 uv;
    Color color;
};

enum class OverlayShader {
    Sprite, // colour × texture
    Text    // colour × distance-field coverage of the texture's alpha
};
enum class OverlayStencilTest { Always, Equal, NotEqual };
enum class OverlayStencilOp { Keep, Increment, Decrement };

struct OverlayDrawState {
    OverlayShader shader = OverlayShader::Sprite;
    Texture* texture = nullptr; // null: plain white
    OverlayStencilTest stencilTest = OverlayStencilTest::Always;
    int stencilRef = 0;
    OverlayStencilOp stencilOp = OverlayStencilOp::Keep;
    bool colorWrite = true;
    // Sprite: fragments with alpha at or below this are dropped (so a stencil write follows a
    // shape's outline); negative keeps everything.
    float alphaClip = -1;
    // Text: how far the outline moves out, as a fraction of the field (bold ~0.08).
    float dilate = 0;
};

class OverlayRenderer {
public:
    virtual ~OverlayRenderer() = default;
    // Size of what overlays draw onto, in pixels.
    virtual int overlayWidth() const = 0;
    virtual int overlayHeight() const = 0;
    virtual void DrawOverlayTriangles(std::span<const OverlayVertex> vertices,
                                      const OverlayDrawState& state) = 0;
    // Sets the whole stencil to zero, so an overlay starts with no clipping.
    virtual void ClearOverlayStencil() = 0;
};

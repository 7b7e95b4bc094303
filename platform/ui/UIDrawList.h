#pragma once
// What the UI hands the renderer each frame: per canvas, in drawing order, a flat list of quads,
// text runs and mask pushes/pops. Plain data with no GL types, so the renderer (or a test) reads
// it without knowing any UI component. Rebuilt every frame into the same storage, so a steady
// UI allocates nothing here.
//
// Coordinates: canvas units and screen pixels, both with the origin at the bottom-left corner
// and y up (the GL viewport's convention). screenRect = rect * canvas scale factor.

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector4.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

class Component;

enum class UIDrawCommandType { Quad, Text, PushMask, PopMask };

// How a command tests the stencil buffer. Inside n nested masks the stencil holds n.
enum class UIStencilCompare { Always, Equal, NotEqual };

// Image types as the renderer must build them. Horizontal and vertical fills are cut by the UI
// already and arrive as Simple quads; radial fills arrive as Filled with their parameters.
enum class UIQuadType { Simple, Sliced, Tiled, Filled };

class Texture;

struct UIDrawCommand {
    UIDrawCommandType type = UIDrawCommandType::Quad;
    Rect rect;       // canvas units
    Rect screenRect; // pixels
    // Canvas units to pixels for this command, including the scales of the object's ancestors:
    // multiply a font size or a 9-slice border by it to get pixels.
    float pixelScale = 1.0f;
    // Final colour: the graphic's colour times its tint, alpha times the canvas groups' alpha.
    Color color = Color::white;

    // Stencil test for quads and texts; for PushMask/PopMask stencilRef is the depth the mask
    // opens (1 for the outermost): a push writes stencilRef where the stencil holds stencilRef - 1
    // inside its rect, a pop puts stencilRef - 1 back there.
    int stencilRef = 0;
    UIStencilCompare stencilCompare = UIStencilCompare::Always;

    // Quad (and a mask's shape): texture resource path ("" = plain white), uv rect in 0..1 with
    // v up, 9-slice border in texture pixels (left, bottom, right, top) for Sliced quads, and the
    // texture pixels per canvas unit the border is drawn at.
    std::string texture;
    // A texture made at run time (a camera's render texture) drawn instead of the path; not owned.
    Texture* textureObject = nullptr;
    Rect uv{0, 0, 1, 1};
    Vector4 border;
    float borderPixelsPerUnit = 1.0f;
    UIQuadType quadType = UIQuadType::Simple;
    int fillMethod = 0;   // radial fills: 2 = 90, 3 = 180, 4 = 360 degrees
    int fillOrigin = 0;   // which corner or edge the fill starts from
    float fillAmount = 1; // 0..1
    bool fillClockwise = true;
    bool showMaskGraphic = true; // PushMask: false writes the stencil without colour

    // Text: the string (UTF-8), font resource path ("" = the default font), size in canvas
    // units, alignment 0..8 (upper-left, upper-centre, ... lower-right), style 0..3 (normal,
    // bold, italic, bold-italic), line spacing, whether it wraps at the rect's width and whether
    // it may spill past the rect's bottom, best fit between min and max sizes.
    std::string text;
    std::string font;
    int fontSize = 14;
    int alignment = 0;
    int fontStyle = 0;
    float lineSpacing = 1.0f;
    bool wrap = true;
    bool overflowVertical = false;
    bool bestFit = false;
    int bestFitMinSize = 10;
    int bestFitMaxSize = 40;
    bool richText = true;

    // The graphic or mask that made this command, for debugging and picking.
    Ref<Component> source;
};

// One canvas's share of the commands. Overlay canvases come after camera canvases; within each
// group by sortingOrder, ties in the order the canvases were enabled.
struct UICanvasBatch {
    Ref<Component> canvas;
    Ref<Component> worldCamera; // null for overlay canvases (and camera canvases without a camera)
    bool overlay = true;
    int sortingOrder = 0;
    float planeDistance = 100.0f;
    float scaleFactor = 1.0f;
    float width = 0, height = 0; // canvas size in canvas units
    size_t firstCommand = 0;
    size_t commandCount = 0;
};

// What a graphic is told when it adds its commands: its rectangles, scale, final colour and the
// stencil test that its masks ask for.
struct UIDrawContext {
    Rect rect;
    Rect screenRect;
    float pixelScale = 1.0f;
    Color color = Color::white;
    int stencilRef = 0;
    UIStencilCompare stencilCompare = UIStencilCompare::Always;
    Ref<Component> source;
};

class UIDrawList {
public:
    std::span<const UIDrawCommand> commands() const { return {m_commands.data(), m_commandCount}; }
    std::span<const UICanvasBatch> canvases() const { return {m_canvases.data(), m_canvasCount}; }
    std::span<const UIDrawCommand> commandsOf(const UICanvasBatch& batch) const {
        return {m_commands.data() + batch.firstCommand, batch.commandCount};
    }

    // Keeps the storage (and the strings' capacity) for the next frame.
    void Clear() {
        m_commandCount = 0;
        m_canvasCount = 0;
    }
    // The next slot, reset to defaults except for the capacity of its strings.
    UIDrawCommand& AddCommand() {
        if (m_commandCount == m_commands.size())
            m_commands.emplace_back();
        UIDrawCommand& c = m_commands[m_commandCount++];
        std::string text = std::move(c.text), texture = std::move(c.texture), font = std::move(c.font);
        c = UIDrawCommand{};
        text.clear();
        texture.clear();
        font.clear();
        c.text = std::move(text);
        c.texture = std::move(texture);
        c.font = std::move(font);
        return c;
    }
    UICanvasBatch& AddCanvas() {
        if (m_canvasCount == m_canvases.size())
            m_canvases.emplace_back();
        UICanvasBatch& b = m_canvases[m_canvasCount++];
        b = UICanvasBatch{};
        b.firstCommand = m_commandCount;
        return b;
    }
    // A command of the given type with the context's common fields filled in.
    UIDrawCommand& AddCommand(UIDrawCommandType type, const UIDrawContext& ctx) {
        UIDrawCommand& c = AddCommand();
        c.type = type;
        c.rect = ctx.rect;
        c.screenRect = ctx.screenRect;
        c.pixelScale = ctx.pixelScale;
        c.color = ctx.color;
        c.stencilRef = ctx.stencilRef;
        c.stencilCompare = ctx.stencilCompare;
        c.source = ctx.source;
        return c;
    }
    size_t capacity() const { return m_commands.capacity(); }

private:
    std::vector<UIDrawCommand> m_commands;
    std::vector<UICanvasBatch> m_canvases;
    size_t m_commandCount = 0;
    size_t m_canvasCount = 0;
};

#pragma once
// Draws the UI module's draw list through the renderer's overlay pass: quads (colour, texture,
// 9-slice, tiles, radial fills), text runs with the distance-field font, and masks in the
// stencil buffer. Canvases draw in the list's order after every camera: camera canvases first,
// then overlays, each group by sortingOrder. Consecutive commands with the same state go out as
// one draw.
//
// Wiring: the app adds renderModule.AddOverlay([&] { uiRenderer.Draw(ui.drawList()); }).
// Headless runs have no renderer and make no UIRenderer; layout and events run all the same.

#include "platform/render/OverlayRenderer.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/UIDrawList.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Font;
class Texture;
class Texture2D;

class UIRenderer {
public:
    explicit UIRenderer(OverlayRenderer& target);
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    void Draw(const UIDrawList& list);

    // The font a text command names ("" is the default font); null when none can be had.
    std::shared_ptr<Font> FontFor(const std::string& path);

private:
    void DrawQuad(const UIDrawCommand& c);
    void DrawText(const UIDrawCommand& c);
    void DrawMask(const UIDrawCommand& c, bool push);
    // Appends the command's shape (simple, sliced, tiled or radially filled) in one colour.
    void AppendShape(const UIDrawCommand& c, const Texture* texture, const Color& color);
    void AppendRect(const Rect& r, const Rect& uv, const Color& color);
    void Use(const OverlayDrawState& state);
    void Flush();
    Texture2D* TextureFor(const std::string& path);

    OverlayRenderer& m_target;
    std::vector<OverlayVertex> m_vertices;
    OverlayDrawState m_state;
    TextLayout m_layout;
    std::unordered_map<std::string, std::shared_ptr<Texture2D>> m_textures;
    std::unordered_map<std::string, std::shared_ptr<Font>> m_fonts;
};

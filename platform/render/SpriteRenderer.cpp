/*
 * Keeps one quad mesh in step with the sprite, colour and flip flags, which callers change freely
 * as public fields. PrepareDraw compares them with the values of the last build and calls Rebuild
 * only on a difference, so it has to run before drawMesh() is used for a frame.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"

SpriteRenderer::SpriteRenderer() : m_mesh(std::make_shared<Mesh>()) {}

void SpriteRenderer::Rebuild() {
    Mesh& m = *m_mesh;
    m.vertices.clear();
    m.uv.clear();
    m.colors.clear();
    m.normals.clear();
    m.triangles.clear();
    if (sprite) {
        const Vector2 size = sprite->size();
        // Puts the pivot at the object's origin: a 100x50 pixel sprite at 100 pixels per unit with
        // a centred pivot starts at (-0.5, -0.25).
        const Vector2 lo(-sprite->pivot().x * size.x, -sprite->pivot().y * size.y);
        const Rect uv = sprite->uvRect();
        float u0 = uv.xMin(), u1 = uv.xMax(), v0 = uv.yMin(), v1 = uv.yMax();
        if (flipX)
            std::swap(u0, u1);
        if (flipY)
            std::swap(v0, v1);
        m.vertices = {{lo.x, lo.y, 0},
                      {lo.x, lo.y + size.y, 0},
                      {lo.x + size.x, lo.y + size.y, 0},
                      {lo.x + size.x, lo.y, 0}};
        m.uv = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
        m.colors.assign(4, color);
        m.normals.assign(4, Vector3::back);
        m.triangles = {0, 1, 2, 0, 2, 3};
    }
    // Also reached without a sprite, when the mesh has just been emptied.
    m.MarkChanged();
}

void SpriteRenderer::PrepareDraw() {
    if (materials.empty())
        materials.push_back(std::make_shared<Material>(Shader::Get(BuiltinShader::Sprite)));
    const int flips = (flipX ? 1 : 0) | (flipY ? 2 : 0);
    // m_builtFlips starts at -1, which no flag combination (0 to 3) equals, so the first call
    // builds.
    if (sprite.get() != m_builtSprite || color != m_builtColor || flips != m_builtFlips) {
        m_builtSprite = sprite.get();
        m_builtColor = color;
        m_builtFlips = flips;
        Rebuild();
    }
}

// Works from the sprite rather than the mesh, so the result is current even before PrepareDraw.
Bounds SpriteRenderer::bounds() const {
    Bounds local;
    if (sprite) {
        const Vector2 size = sprite->size();
        const Vector2 lo(-sprite->pivot().x * size.x, -sprite->pivot().y * size.y);
        local.SetMinMax({lo.x, lo.y, 0}, {lo.x + size.x, lo.y + size.y, 0});
    }
    return TransformBounds(local, transform()->localToWorldMatrix());
}

void SpriteRenderer::Reflect(Reflector& r) {
    r.Base("Renderer");
    r.Field("sprite", &SpriteRenderer::sprite);
    r.Field("color", &SpriteRenderer::color);
    r.Field("flipX", &SpriteRenderer::flipX);
    r.Field("flipY", &SpriteRenderer::flipY);
}

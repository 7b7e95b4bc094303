#pragma once
// Draws the mesh of the MeshFilter on the same object with its materials.

#include "platform/core/Mesh.h"
#include "platform/core/Ref.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"

class MeshRenderer final : public Renderer {
public:
    RendererKind kind() const override { return RendererKind::Mesh; }
    Bounds bounds() const override;
    // The mesh of the sibling MeshFilter, or null.
    const std::shared_ptr<Mesh>& drawMesh() const override;
    const Mesh* mesh() const { return drawMesh().get(); }

    static void Reflect(Reflector& r);

private:
    MeshFilter* filter() const;
    mutable Ref<MeshFilter> m_filter; // found once, looked up again only when gone
};

// The world box of a local box under a transform matrix.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& localToWorld);

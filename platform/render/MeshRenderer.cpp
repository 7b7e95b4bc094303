/*
 * Finds the sibling filter's mesh on demand and turns its local box into a world box for the
 * renderer.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"

#include <cmath>

Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
    // Centre moves with the matrix; the extents grow by the absolute rotation-scale part.
    const Vector3 c = m.MultiplyPoint3x4(local.center);
    const Vector3 e = local.extents;
    Vector3 ext;
    // Without the absolute values a rotation could give negative extents. A quarter turn about z
    // maps extents (2, 1, 1) to (1, 2, 1).
    for (int row = 0; row < 3; ++row)
        ext[row] = std::fabs(m(row, 0)) * e.x + std::fabs(m(row, 1)) * e.y + std::fabs(m(row, 2)) * e.z;
    Bounds b;
    b.center = c;
    b.extents = ext;
    return b;
}

MeshFilter* MeshRenderer::filter() const {
    MeshFilter* f = m_filter.Get();
    if (!f) {
        f = GetComponent<MeshFilter>();
        m_filter = f;
    }
    return f;
}

const std::shared_ptr<Mesh>& MeshRenderer::drawMesh() const {
    // The method returns a reference, so the null it hands out must outlive the call.
    static const std::shared_ptr<Mesh> none;
    MeshFilter* f = filter();
    return f ? f->mesh : none;
}

Bounds MeshRenderer::bounds() const {
    const Mesh* m = mesh();
    // With no mesh there is no box to transform, so the object's position serves as centre.
    if (!m) {
        Bounds b;
        b.center = transform()->position();
        return b;
    }
    return TransformBounds(m->bounds(), transform()->localToWorldMatrix());
}

void MeshRenderer::Reflect(Reflector& r) {
    r.Base("Renderer");
}

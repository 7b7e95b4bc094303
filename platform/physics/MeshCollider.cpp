/*
 * Identifies the mesh by pointer and version, so an edit that raises the version changes the
 * snapshot even though the pointer stays; without a mesh both are null and 0.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/Mesh.h"
#include "platform/core/Reflector.h"

ColliderGeometry MeshCollider::geometry() const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Mesh;
    g.mesh = sharedMesh.get();
    g.meshVersion = sharedMesh ? sharedMesh->version() : 0;
    g.convex = convex;
    return g;
}

void MeshCollider::Reflect(Reflector& r) {
    r.Base("Collider");
    r.Field("sharedMesh", &MeshCollider::sharedMesh);
    r.Field("convex", &MeshCollider::convex);
}

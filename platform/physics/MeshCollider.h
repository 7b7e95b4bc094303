#pragma once
// A triangle mesh. Not convex: a static triangle surface (for track pieces; on a body it is
// replaced by its convex hull, with a log line). Convex: the hull of the mesh's vertices, which
// bodies can use (debris). The shape is rebuilt whenever the mesh reports a change.

#include "platform/physics/Collider.h"

#include <memory>

class MeshCollider final : public Collider {
public:
    std::shared_ptr<Mesh> sharedMesh;
    bool convex = false;

    ColliderGeometry geometry() const override;
    static void Reflect(Reflector& r);
};

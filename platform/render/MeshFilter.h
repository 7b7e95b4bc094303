#pragma once
// Holds the mesh a MeshRenderer on the same object draws.

#include "platform/core/Component.h"
#include "platform/core/Mesh.h"

#include <memory>

class MeshFilter final : public Component {
public:
    std::shared_ptr<Mesh> mesh;

    bool receivesFrameCalls() const override { return false; }
    static void Reflect(Reflector& r);
};

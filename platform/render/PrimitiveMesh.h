#pragma once
// Ready-made meshes for tools, tests and placeholder content. Triangles face outwards (wound
// clockwise as seen from the front), with normals and UVs.

#include "platform/core/Mesh.h"

#include <memory>

class PrimitiveMesh {
public:
    PrimitiveMesh() = delete;
    // Unit cube centred on the origin.
    static std::shared_ptr<Mesh> Cube();
    // Unit square in the x-y plane facing -z (towards a camera looking along +z).
    static std::shared_ptr<Mesh> Quad();
};

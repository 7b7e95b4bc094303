#pragma once
// Four corners of one face of a track strip, in the builder's local space.

#include "platform/math/Vector3.h"

#include <string>

struct QuadVertex {
    Vector3 Vertex_0;
    Vector3 Vertex_1;
    Vector3 Vertex_2;
    Vector3 Vertex_3;

    // The corners in reverse order: the same face seen from the other side.
    QuadVertex Reversed() const { return {Vertex_3, Vertex_2, Vertex_1, Vertex_0}; }
    std::string Info() const;
    void ShowInfo() const; // one log line "0:... 1:... 2:... 3:..."
};

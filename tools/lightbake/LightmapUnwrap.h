#pragma once
// Lightmap coordinates for low-poly props: every triangle gets its own piece of a square atlas.
// Triangles are taken in pairs (the two halves of a quad come one after the other); a pair
// shares a grid cell, one in each half split along the diagonal, with a gap of padding texels
// around and between them so bilinear reads never mix two faces.

#include <string>

class Mesh;

class LightmapUnwrap {
public:
    LightmapUnwrap() = delete;
    // Fills mesh.uv2. Fails (with a reason) when triangles share vertices, since a vertex can
    // only lie in one piece.
    static bool Unwrap(Mesh& mesh, int atlasSize, float paddingTexels, std::string& error);
    // Cells per row for a mesh of that many triangles.
    static int CellsPerRow(size_t triangleCount);
};

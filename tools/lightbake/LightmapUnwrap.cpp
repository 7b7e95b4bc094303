/*
 * Gives each whole triangle its own half of a square grid cell in uv2. Unwrap checks the indices,
 * sizes the grid with CellsPerRow, then places the corners. On failure it returns false with a
 * message and leaves uv2 untouched.
 */
#include "tools/lightbake/LightmapUnwrap.h"

#include "platform/core/Mesh.h"

#include <cmath>
#include <vector>

int LightmapUnwrap::CellsPerRow(size_t triangleCount) {
    const size_t cells = (triangleCount + 1) / 2;
    // Nine triangles need 5 cells, hence 3 per row. An empty mesh still gets 1, because Unwrap
    // divides by this.
    return std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells)))));
}

bool LightmapUnwrap::Unwrap(Mesh& mesh, int atlasSize, float paddingTexels, std::string& error) {
    const size_t triangles = mesh.triangles.size() / 3;
    std::vector<int> uses(mesh.vertices.size(), 0);
    for (int index : mesh.triangles) {
        if (index < 0 || static_cast<size_t>(index) >= uses.size()) {
            error = "an index outside the mesh's vertices";
            return false;
        }
        // A vertex holds a single uv2, so a shared one could not sit in two cells.
        if (++uses[static_cast<size_t>(index)] > 1) {
            error = "triangles share vertex " + std::to_string(index);
            return false;
        }
    }
    const int perRow = CellsPerRow(triangles);
    const float cell = 1.0f / static_cast<float>(perRow);
    const float g = paddingTexels / static_cast<float>(atlasSize) / cell; // padding in cell units
    // Each half's legs are 1 - 4g long and must stay above zero. One texel of padding in a 64
    // atlas with 4 cells per row gives g = 1/16 and legs of 0.75.
    if (g * 4 >= 1) {
        error = "the atlas is too small for " + std::to_string(triangles) + " triangles";
        return false;
    }
    mesh.uv2.assign(mesh.vertices.size(), Vector2::zero);
    for (size_t t = 0; t < triangles; ++t) {
        const size_t c = t / 2;
        const float x0 = static_cast<float>(c % static_cast<size_t>(perRow)) * cell;
        const float y0 = static_cast<float>(c / static_cast<size_t>(perRow)) * cell;
        // The lower-left half for the first of a pair, the upper-right for the second.
        const Vector2 corners[2][3] = {{{g, g}, {1 - 3 * g, g}, {g, 1 - 3 * g}},
                                       {{1 - g, 1 - g}, {3 * g, 1 - g}, {1 - g, 3 * g}}};
        for (int k = 0; k < 3; ++k) {
            const Vector2 p = corners[t % 2][k];
            mesh.uv2[static_cast<size_t>(mesh.triangles[t * 3 + static_cast<size_t>(k)])] =
                Vector2(x0 + p.x * cell, y0 + p.y * cell);
        }
    }
    return true;
}

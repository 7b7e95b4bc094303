// Meshes are content files anyone can edit: whatever the bytes, building the mesh from its parts
// and reading its lightmap coordinates must not crash, and lightmap coordinates, when kept, are
// one per vertex.
#include "platform/core/ContentError.h"
#include "platform/core/Debug.h"
#include "platform/core/Mesh.h"
#include "platform/core/MeshLoader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        Debug::SetEchoToStderr(false);
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto mesh = MeshLoader::FromJson(text, "Meshes/Fuzz.mesh.json");
    if (mesh && !mesh->uv2.empty() && mesh->uv2.size() != mesh->vertices.size())
        __builtin_trap();
    ContentError::Reset();
    return 0;
}

// Mesh files are content anyone can edit: whatever the bytes, building a mesh from them gives a
// mesh whose every index points at one of its vertices, or one report, and never a crash.
#include "platform/core/ContentError.h"
#include "platform/core/Debug.h"
#include "platform/core/Mesh.h"
#include "platform/core/MeshLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Debug::SetEchoToStderr(false), true);
    (void)quiet;
    const auto mesh =
        MeshLoader::FromJson(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.mesh.json");
    if (mesh && !mesh->IsValid())
        std::abort(); // a built mesh must never index outside its vertices
    ContentError::Reset();
    Debug::ClearLines();
    return 0;
}

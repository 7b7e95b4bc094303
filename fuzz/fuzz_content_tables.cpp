// The menus' chapter and car tables are content files: whatever the bytes, reading them gives a
// list (perhaps empty) and reports, and never a crash.
#include "menus/ContentTables.h"
#include "platform/core/ContentError.h"
#include "platform/core/Debug.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Debug::SetEchoToStderr(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ContentTables::ParseChapters(text, "Content/Chapters.json");
    ContentTables::ParseCars(text, "Content/Cars.json");
    ContentError::Reset();
    Debug::ClearLines();
    return 0;
}

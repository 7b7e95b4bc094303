// The string table is a content file: whatever the bytes, reading it gives a table of texts or
// one report, and never a crash.
#include "foundation/OrnLocalizedString.h"
#include "platform/core/ContentError.h"
#include "platform/core/Debug.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Debug::SetEchoToStderr(false), true);
    (void)quiet;
    std::map<std::string, std::string> table;
    OrnLocalizedString::ParseTable(std::string_view(reinterpret_cast<const char*>(data), size),
                                   "LocalizedString/English.json", table);
    ContentError::Reset();
    Debug::ClearLines();
    return 0;
}

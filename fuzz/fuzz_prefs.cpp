// The preference store reads whatever is on the player's disk: it must reject anything that
// is not a store without crashing, and what it accepts must write back to a file it reads
// the same way.
#include "platform/core/PlayerPrefs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::string canonical;
    if (!PlayerPrefs::ParseStore(bytes, &error, &canonical)) {
        if (error.empty()) {
            std::abort(); // a rejection must say why, for the log line
        }
        return 0;
    }
    std::string again;
    if (!PlayerPrefs::ParseStore(canonical, &error, &again) || again != canonical) {
        std::abort();
    }
    return 0;
}

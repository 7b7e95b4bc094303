// The leaderboard file is read from the player's disk: anything that is not a store is refused
// with a reason and never crashes, and what is accepted writes back to a file that reads the
// same way.
#include "platform/services/LeaderboardStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto contents = LeaderboardStore::Parse(text, &error);
    if (!contents) {
        if (error.empty())
            std::abort(); // a refusal must say why, for the log line
        return 0;
    }
    const std::string canonical = LeaderboardStore::Serialize(*contents);
    auto again = LeaderboardStore::Parse(canonical, &error);
    if (!again || LeaderboardStore::Serialize(*again) != canonical)
        std::abort();
    return 0;
}

// The leaderboard file is read from the player's disk: anything that is not a store is refused
// with a reason and never crashes; what is accepted holds one entry per player on each board (the
// best of its repeats, found in linear time), and writes back to a file that reads the same way.
#include "platform/services/LeaderboardStore.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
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
    // One entry per player, and it is the best score the file gave that player on that board.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    for (const auto& [board, list] : contents->boards) {
        std::set<std::string> seen;
        for (const LeaderboardStore::Entry& e : list)
            if (!seen.insert(e.playerId).second)
                std::abort();
        if (doc.is_discarded() || !doc.contains("boards") || !doc["boards"].contains(board))
            continue;
        std::map<std::string, int64_t> best;
        for (const auto& raw : doc["boards"][board]) {
            if (!raw.is_object() || !raw.contains("id") || !raw["id"].is_string() || !raw.contains("score") ||
                !raw["score"].is_number_integer() || raw["score"].is_number_unsigned())
                continue;
            const auto id = raw["id"].get<std::string>();
            const auto score = raw["score"].get<int64_t>();
            const auto it = best.find(id);
            if (it == best.end() || score > it->second)
                best[id] = score;
        }
        for (const LeaderboardStore::Entry& e : list)
            if (const auto it = best.find(e.playerId); it != best.end() && e.score < it->second)
                std::abort(); // a repeat with a better score was dropped
    }
    const std::string canonical = LeaderboardStore::Serialize(*contents);
    auto again = LeaderboardStore::Parse(canonical, &error);
    if (!again || LeaderboardStore::Serialize(*again) != canonical)
        std::abort();
    return 0;
}

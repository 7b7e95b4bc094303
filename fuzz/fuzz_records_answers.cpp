// The records server's answers reach the game over the network: each decoder (picked by the
// first byte) refuses what is not its answer with a reason, keeps its bounds, and never crashes.
#include "platform/services/RecordsAnswers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {
// Bounds for one board or record row: rank counts from 1, the name takes at most 80 bytes (size()
// counts bytes, not characters) and the player id exactly 16.
void Check(const WorldEntry& e) {
    if (e.rank < 1 || e.name.size() > 80 || e.player.size() != 16)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte is spent on the choice below, so a one-byte input hands its decoder an empty
    // text. The zero-size return above keeps size - 1 from wrapping round.
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    // A first byte of 7, for example, gives 7 % 5 = 2 and goes to the levels decoder.
    switch (data[0] % 5) {
    case 0:
    case 1: {
        const auto b = data[0] % 5 == 0 ? RecordsAnswers::DecodeLevelBoard(text, error)
                                        : RecordsAnswers::DecodeTotalsBoard(text, error);
        if (!b && error.empty())
            std::abort();
        if (b) {
            if (b->entries.size() > RecordsAnswers::kMaxEntries)
                std::abort();
            for (const WorldEntry& e : b->entries)
                Check(e);
            // The player's own row is optional and held apart from entries, so the loop above does
            // not cover it.
            if (b->you)
                Check(*b->you);
        }
        break;
    }
    case 2:
        if (const auto levels = RecordsAnswers::DecodeLevels(text, error))
            for (const WorldLevel& l : *levels)
                if (l.record)
                    Check(*l.record);
        break;
    case 3:
        if (const auto p = RecordsAnswers::DecodeProfile(text, true, error))
            if (p->token.size() != 60 || p->player.size() != 16)
                std::abort();
        break;
    default:
        if (const auto id = RecordsAnswers::DecodeAccepted(text, error); id && *id < 1)
            std::abort();
        // Runs on the same bytes whether or not they decoded as an accepted answer.
        if (RecordsAnswers::ErrorText(text).size() > 200)
            std::abort();
    }
    return 0;
}

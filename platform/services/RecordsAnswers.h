#pragma once
// The records server's answers as the game reads them: each decoded with checked types and
// bounds (they come from the network), names cleaned as the game cleans every name it shows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct WorldEntry {
    int rank = 0;
    std::string name;
    std::string player;
    double time = 0;   // a level's board: seconds
    int car = 0;       // a level's board
    int64_t run = 0;   // a level's board: the run's id (its replay is the ghost)
    int64_t score = 0; // a totals board
};

struct WorldBoard {
    std::string board; // "C-L", "levels", "stars" or "medals"
    std::vector<WorldEntry> entries;
    std::optional<WorldEntry> you; // the player's own row, when asked for and ranked
};

struct WorldLevel {
    std::string level;
    std::optional<WorldEntry> record;
};

struct RecordsProfile {
    std::string player;
    std::string name;
    std::string token;
};

namespace RecordsAnswers {
constexpr size_t kMaxEntries = 100;

// GET /v1/levels/C-L/records
std::optional<WorldBoard> DecodeLevelBoard(std::string_view text, std::string& error);
// GET /v1/boards/NAME
std::optional<WorldBoard> DecodeTotalsBoard(std::string_view text, std::string& error);
// GET /v1/levels
std::optional<std::vector<WorldLevel>> DecodeLevels(std::string_view text, std::string& error);
// POST /v1/players (with the token) and GET/PUT /v1/players/me (without)
std::optional<RecordsProfile> DecodeProfile(std::string_view text, bool withToken, std::string& error);
// POST /v1/runs: the id of the accepted run
std::optional<int64_t> DecodeAccepted(std::string_view text, std::string& error);
// Any error answer's {"error": "..."}, cleaned; "" when there is none.
std::string ErrorText(std::string_view text);
} // namespace RecordsAnswers

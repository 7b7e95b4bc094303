#pragma once
// Every piece of a request the records server reads, each decoded here with checked types and
// bounds, or refused with a message a client can show. Nothing decoded is ever used as a file
// path or spliced into SQL.

#include "server/RecordStore.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Requests {
// The largest body the server reads (a 1 MiB replay in Base64 and the longest inputs).
constexpr size_t kMaxBodyBytes = 3u << 20;
constexpr int kMaxLimit = 100;
constexpr int kDefaultLimit = 10;

struct LevelId {
    int chapter = 0;
    int level = 0;
    std::string Text() const { return std::to_string(chapter) + "-" + std::to_string(level); }
};
// "C-L": a chapter and a level of one or two digits each, from 1.
std::optional<LevelId> ParseLevel(std::string_view text);
// A run id: decimal, from 1.
std::optional<int64_t> ParseRunId(std::string_view text);
// A player id: 16 lowercase hex digits.
bool IsPlayerId(std::string_view text);
// ?limit=N: absent gives kDefaultLimit; 1..kMaxLimit, or nullopt.
std::optional<int> ParseLimit(std::string_view text, bool present);

struct Credentials {
    std::string player;
    std::string secret;
};
// "Authorization: Bearer <player id>.<secret>" (43 URL-safe Base64 characters of secret).
std::optional<Credentials> ParseBearer(std::string_view header);

// {"name": "..."} (the body may be empty when creating a player): the name as sent, which the
// server cleans as the game does. Error texts name the field.
struct NameBody {
    std::string name;
};
std::optional<NameBody> DecodeName(std::string_view body, bool nameRequired, std::string& error);

// POST /v1/runs. maxStepsOf gives the most steps a run of a level may take (0: no such level).
struct Submission {
    LevelId level;
    NewRun run; // everything but player, address and submitted
};
std::optional<Submission> DecodeSubmission(std::string_view body,
                                           const std::function<int(const LevelId&)>& maxStepsOf,
                                           std::string& error);
} // namespace Requests

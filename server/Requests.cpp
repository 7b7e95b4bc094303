/*
 * Turns the raw text of a request (ids, a limit, a bearer header, JSON bodies) into typed values,
 * or refuses it. The short parsers answer nullopt alone, while the two body decoders also fill
 * error with the first thing found wrong and stop there. In a submission the order of checks
 * matters: the level yields the step limit, which bounds both the step count and the inputs, and
 * those two must then agree. No state is kept between calls, and whether a run really happened is
 * not decided here.
 */
#include "server/Requests.h"

#include "platform/services/Digest.h"
#include "platform/services/JsonFields.h"
#include "race/RaceContent.h"
#include "race/RunInputs.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace Requests {
namespace {
using nlohmann::json;

// Accepts 1 to 99 in one spelling: "7" and "42" pass, while "0", "07" and "123" fail. The digits
// are checked first, so the result of from_chars needs no check.
bool SmallNumber(std::string_view s, int& out) {
    if (s.empty() || s.size() > 2 || s[0] == '0')
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    std::from_chars(s.data(), s.data() + s.size(), out);
    return true;
}

// Uppercase digits are refused, so ids and digests have a single spelling and can be compared as
// plain strings.
bool IsHex(std::string_view s, size_t length) {
    if (s.size() != length)
        return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

const json* Field(const json& doc, const char* key) {
    const auto it = doc.find(key);
    return it == doc.end() ? nullptr : &*it;
}

// Replaces the error text only on failure, so a caller may add to it or overwrite it after a false
// return.
bool Int(const json& doc, const char* key, int64_t lo, int64_t hi, int64_t& out, std::string& error) {
    if (JsonFields::Int(doc, key, lo, hi, out))
        return true;
    error = std::string(key) + ": expected a whole number from " + std::to_string(lo) + " to " +
            std::to_string(hi);
    return false;
}

bool Text(const json& doc, const char* key, size_t maxBytes, std::string& out, std::string& error) {
    if (JsonFields::Text(doc, key, maxBytes, out))
        return true;
    error = std::string(key) + ": expected a text of at most " + std::to_string(maxBytes) + " bytes";
    return false;
}

// On failure the returned value is not an object. Callers test is_object() rather than error,
// which is left untouched on success.
json ParseObject(std::string_view body, std::string& error) {
    json doc = JsonFields::Object(body);
    if (!doc.is_object())
        error = "the body is not a JSON object";
    return doc;
}
} // namespace

// Splits at the first dash. A second one lands in the level part and fails there: "1-2-3" leaves
// "2-3", which is too long, and "1--2" leaves "-2", which is not all digits.
std::optional<LevelId> ParseLevel(std::string_view text) {
    const size_t dash = text.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    LevelId id;
    if (!SmallNumber(text.substr(0, dash), id.chapter) || !SmallNumber(text.substr(dash + 1), id.level))
        return std::nullopt;
    return id;
}

std::optional<int64_t> ParseRunId(std::string_view text) {
    // Eighteen digits always fit in an int64_t, whose largest value has nineteen. A leading zero
    // is refused, so each id has one spelling.
    if (text.empty() || text.size() > 18 || text[0] == '0')
        return std::nullopt;
    int64_t id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    // from_chars takes a minus sign and stops quietly at the first non-digit, so "-5" is caught by
    // the range test and "12x" by the end test.
    if (ec != std::errc() || end != text.data() + text.size() || id < 1)
        return std::nullopt;
    return id;
}

bool IsPlayerId(std::string_view text) {
    return IsHex(text, 16);
}

// A limit that is present but empty is an error, not the default. Leading zeros pass here, unlike
// in run ids: "007" gives 7.
std::optional<int> ParseLimit(std::string_view text, bool present) {
    if (!present)
        return kDefaultLimit;
    int n = 0;
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > kMaxLimit)
        return std::nullopt;
    return n;
}

std::optional<Credentials> ParseBearer(std::string_view header) {
    constexpr std::string_view prefix = "Bearer ";
    // The exact length, 7 + 16 + 1 + 43 = 67, is settled first, which keeps the fixed offsets
    // below in range.
    if (header.size() != prefix.size() + 16 + 1 + 43 || header.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    const std::string_view token = header.substr(prefix.size());
    if (token[16] != '.' || !IsPlayerId(token.substr(0, 16)))
        return std::nullopt;
    const std::string_view secret = token.substr(17);
    for (char c : secret)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_'))
            return std::nullopt;
    return Credentials{std::string(token.substr(0, 16)), std::string(secret)};
}

// With nameRequired false, an empty body or an object without "name" gives an empty name. A body
// that is not an object, or a "name" that Text refuses, is still an error.
std::optional<NameBody> DecodeName(std::string_view body, bool nameRequired, std::string& error) {
    if (body.empty() && !nameRequired)
        return NameBody{};
    const json doc = ParseObject(body, error);
    if (!doc.is_object())
        return std::nullopt;
    NameBody out;
    if (!Field(doc, "name") && !nameRequired)
        return out;
    // Twenty characters of up to four bytes, and room for what the cleaner takes out.
    if (!Text(doc, "name", 200, out.name, error))
        return std::nullopt;
    return out;
}

std::optional<Submission> DecodeSubmission(std::string_view body,
                                           const std::function<int(const LevelId&)>& maxStepsOf,
                                           std::string& error) {
    // Checked before parsing, so an oversized body costs no JSON work.
    if (body.size() > kMaxBodyBytes) {
        error = "the body is larger than " + std::to_string(kMaxBodyBytes) + " bytes";
        return std::nullopt;
    }
    const json doc = ParseObject(body, error);
    if (!doc.is_object())
        return std::nullopt;
    Submission s;
    std::string levelText;
    if (!Text(doc, "level", 8, levelText, error))
        return std::nullopt;
    const std::optional<LevelId> level = ParseLevel(levelText);
    // Malformed and unknown levels both end up as 0 and share one message. maxStepsOf is called
    // only with a level that parsed.
    const int maxSteps = level ? maxStepsOf(*level) : 0;
    if (maxSteps <= 0) {
        error = "level: \"" + levelText.substr(0, 8) + "\" is not a level of the game";
        return std::nullopt;
    }
    s.level = *level;
    // Rebuilt from the parsed numbers, giving the same "chapter-level" form that RunVerifier uses
    // as its table key.
    s.run.level = level->Text();
    int64_t n = 0;
    if (!Int(doc, "car", 1, 999, n, error))
        return std::nullopt;
    s.run.car = static_cast<int>(n);
    if (!Int(doc, "physics", 1, 1000000, n, error))
        return std::nullopt;
    s.run.physics = static_cast<int>(n);
    if (!Text(doc, "game", 32, s.run.gameVersion, error))
        return std::nullopt;
    // Bytes above 0x7f are refused whether char is signed or not: they compare either below 0x20
    // as negatives or above 0x7e.
    for (char c : s.run.gameVersion)
        if (c < 0x20 || c > 0x7e) {
            error = "game: expected printable ASCII";
            return std::nullopt;
        }
    if (!Text(doc, "map", 64, s.run.mapHash, error) || !IsHex(s.run.mapHash, 64)) {
        error = "map: expected the map's SHA-256, 64 hex digits";
        return std::nullopt;
    }
    if (!Text(doc, "carTemplate", 64, s.run.carHash, error) || !IsHex(s.run.carHash, 64)) {
        error = "carTemplate: expected the car template's SHA-256, 64 hex digits";
        return std::nullopt;
    }
    const json* time = Field(doc, "time");
    // The type test must come first, because get<double>() throws on a value that is not a number.
    if (!time || !time->is_number() || !std::isfinite(time->get<double>()) || time->get<double>() <= 0 ||
        time->get<double>() >= 1000) {
        error = "time: expected seconds above 0 and below 1000";
        return std::nullopt;
    }
    s.run.claimedTime = time->get<double>();
    if (!Int(doc, "stars", 0, 3, n, error))
        return std::nullopt;
    s.run.claimedStars = static_cast<int>(n);
    if (!Int(doc, "steps", 1, maxSteps, n, error)) {
        error += " (the longest run of " + s.run.level + " that is kept)";
        return std::nullopt;
    }
    s.run.steps = static_cast<int>(n);
    const json* spans = Field(doc, "inputs");
    RunInputs inputs;
    if (!spans) {
        error = "inputs: missing";
        return std::nullopt;
    }
    if (!inputs.ParseSpans(*spans, maxSteps, error))
        return std::nullopt;
    // The separate step count must match what the spans add up to; RunVerifier::Drive later
    // compares the driven steps with it.
    if (inputs.StepCount() != s.run.steps) {
        error = "inputs: " + std::to_string(inputs.StepCount()) + " steps, not the " +
                std::to_string(s.run.steps) + " of \"steps\"";
        return std::nullopt;
    }
    // Kept as the server writes it, so what is stored is what was checked.
    s.run.inputs = inputs.SpansJson();
    std::string replay64;
    // Base64 writes 4 characters for each 3 bytes begun, so a limit of 4 bytes would give (4 + 2)
    // / 3 * 4 = 8 characters.
    const size_t maxBase64 = (RaceContent::kMaxReplayBytes + 2) / 3 * 4;
    if (!Text(doc, "replay", maxBase64, replay64, error)) {
        error = "replay: expected the replay file in Base64, at most " +
                std::to_string(RaceContent::kMaxReplayBytes) + " bytes";
        return std::nullopt;
    }
    // The byte limit is passed again because the text limit is rounded up: 8 characters can carry
    // 6 bytes where 4 are allowed. An empty replay is refused too.
    std::optional<std::string> replay = Digest::FromBase64(replay64, RaceContent::kMaxReplayBytes);
    if (!replay || replay->empty()) {
        error = "replay: expected the replay file in Base64, at most " +
                std::to_string(RaceContent::kMaxReplayBytes) + " bytes";
        return std::nullopt;
    }
    s.run.replay = std::move(*replay);
    return s;
}
} // namespace Requests

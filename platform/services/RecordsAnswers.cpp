/*
 * Turns the JSON text of a records server's answer into plain structs, or refuses the answer
 * whole. Each decoder parses with Parse and checks the fields it copies: the first bad one fills
 * `error` and ends in an empty optional, so no caller sees a half-filled struct. Board serves both
 * kinds of board, and Entry reads a row wherever one appears: in a list, as the player's own or as
 * a level's record. Nothing is kept between calls.
 */
#include "platform/services/RecordsAnswers.h"

#include "platform/services/JsonFields.h"
#include "platform/core/PlayerName.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace RecordsAnswers {
namespace {
using nlohmann::json;

// Hands the parsed value back even when it is no object; callers test is_object() again before
// they look up a field.
json Parse(std::string_view text, std::string& error) {
    json doc = JsonFields::Object(text);
    if (!doc.is_object())
        error = "the answer is not a JSON object";
    return doc;
}

using JsonFields::Int;
using JsonFields::Text;

bool PlayerId(const std::string& s) {
    // Lowercase hex digits only: "0123456789abcdef" passes, the same in capitals does not.
    // DecodeProfile counts on the length of 16 when it takes the token apart.
    if (s.size() != 16)
        return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// One row; a level's board carries time, car and run, a totals board a score.
std::optional<WorldEntry> Entry(const json& e, bool level, std::string& error) {
    WorldEntry out;
    int64_t n = 0;
    if (!e.is_object() || !Int(e, "rank", 1, 1000000000, n)) {
        error = "an entry without a rank";
        return std::nullopt;
    }
    out.rank = static_cast<int>(n);
    if (!Text(e, "name", 200, out.name) || !Text(e, "player", 16, out.player) || !PlayerId(out.player)) {
        error = "an entry without a name or a player";
        return std::nullopt;
    }
    out.name = PlayerName::Clean(out.name);
    if (level) {
        // Any JSON number above 0 and below 1000 will do, whole or not: 62 and 999.9 pass, 0 and
        // 1000 are refused.
        const auto t = e.find("time");
        if (t == e.end() || !t->is_number() || !std::isfinite(t->get<double>()) || t->get<double>() <= 0 ||
            t->get<double>() >= 1000) {
            error = "an entry without a time";
            return std::nullopt;
        }
        out.time = t->get<double>();
        if (!Int(e, "car", 1, 999, n)) {
            error = "an entry without a car";
            return std::nullopt;
        }
        out.car = static_cast<int>(n);
        if (!Int(e, "run", 1, INT64_MAX, out.run)) {
            error = "an entry without a run";
            return std::nullopt;
        }
    } else if (!Int(e, "score", 0, 1000000000, out.score)) {
        error = "an entry without a score";
        return std::nullopt;
    }
    return out;
}

// `level` and nameKey go together: true reads "records" with time, car and run under the name
// "level", false reads "entries" with a score under "board".
std::optional<WorldBoard> Board(std::string_view text, const char* nameKey, bool level, std::string& error) {
    const json doc = Parse(text, error);
    if (!doc.is_object())
        return std::nullopt;
    WorldBoard b;
    if (!Text(doc, nameKey, 16, b.board)) {
        error = std::string("the answer names no ") + nameKey;
        return std::nullopt;
    }
    const auto list = doc.find(level ? "records" : "entries");
    // A list of 100 passes; with 101 the whole answer is refused, not cut short.
    if (list == doc.end() || !list->is_array() || list->size() > kMaxEntries) {
        error = "the answer holds no list of at most " + std::to_string(kMaxEntries) + " entries";
        return std::nullopt;
    }
    for (const json& e : *list) {
        std::optional<WorldEntry> entry = Entry(e, level, error);
        if (!entry)
            return std::nullopt;
        b.entries.push_back(std::move(*entry));
    }
    // Missing or null means no row of the player's own and is no error; a row that is there must
    // pass like the others.
    if (const auto you = doc.find("you"); you != doc.end() && !you->is_null()) {
        b.you = Entry(*you, level, error);
        if (!b.you)
            return std::nullopt;
    }
    return b;
}
} // namespace

std::optional<WorldBoard> DecodeLevelBoard(std::string_view text, std::string& error) {
    return Board(text, "level", true, error);
}

std::optional<WorldBoard> DecodeTotalsBoard(std::string_view text, std::string& error) {
    return Board(text, "board", false, error);
}

std::optional<std::vector<WorldLevel>> DecodeLevels(std::string_view text, std::string& error) {
    const json doc = Parse(text, error);
    if (!doc.is_object())
        return std::nullopt;
    const auto list = doc.find("levels");
    if (list == doc.end() || !list->is_array() || list->size() > 1000) {
        error = "the answer holds no list of levels";
        return std::nullopt;
    }
    std::vector<WorldLevel> out;
    for (const json& l : *list) {
        WorldLevel w;
        if (!l.is_object() || !Text(l, "level", 8, w.level)) {
            error = "a level without a name";
            return std::nullopt;
        }
        // A level with a missing or null record stays in the list with `record` empty.
        if (const auto r = l.find("record"); r != l.end() && !r->is_null()) {
            w.record = Entry(*r, true, error);
            if (!w.record)
                return std::nullopt;
        }
        out.push_back(std::move(w));
    }
    return out;
}

std::optional<RecordsProfile> DecodeProfile(std::string_view text, bool withToken, std::string& error) {
    const json doc = Parse(text, error);
    if (!doc.is_object())
        return std::nullopt;
    RecordsProfile p;
    if (!Text(doc, "player", 16, p.player) || !PlayerId(p.player) || !Text(doc, "name", 200, p.name)) {
        error = "the answer holds no player and name";
        return std::nullopt;
    }
    p.name = PlayerName::Clean(p.name);
    // Without the token p.token stays empty, so a caller must not put the result in place of a
    // profile it holds; the rename copies the name alone.
    if (withToken) {
        // "<player>.<43 characters of URL-safe Base64>"
        if (!Text(doc, "token", 60, p.token) || p.token.size() != 60 ||
            p.token.compare(0, 16, p.player) != 0 || p.token[16] != '.') {
            error = "the answer holds no token for the player";
            return std::nullopt;
        }
        // The id takes 0 to 15 and the dot 16, which leaves 60 - 17 = 43 characters to check.
        for (size_t i = 17; i < p.token.size(); ++i) {
            const char c = p.token[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_')) {
                error = "the answer's token is not URL-safe Base64";
                return std::nullopt;
            }
        }
    }
    return p;
}

std::optional<int64_t> DecodeAccepted(std::string_view text, std::string& error) {
    const json doc = Parse(text, error);
    int64_t id = 0;
    if (!doc.is_object() || !Int(doc, "run", 1, INT64_MAX, id)) {
        error = "the answer holds no run id";
        return std::nullopt;
    }
    return id;
}

std::string ErrorText(std::string_view text) {
    std::string error;
    const json doc = Parse(text, error);
    std::string message;
    if (!doc.is_object() || !Text(doc, "error", 500, message))
        return "";
    // Shown in the log and on screen: printable ASCII only, as the server writes its messages.
    std::string clean;
    // The 200 are counted over what is kept, not over what came in. Bytes from 0x80 up fail one of
    // the two range tests whether char is signed or not.
    for (const char c : message)
        if (c >= 0x20 && c < 0x7f && clean.size() < 200)
            clean += c;
    return clean;
}
} // namespace RecordsAnswers

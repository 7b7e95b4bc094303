/*
 * Keeps the player's profile and the score lists in memory and moves them to and from one JSON
 * file. Load reads the text and hands it to Parse, which accepts the whole document or none of it;
 * Save passes the output of Serialize to the writer thread. The setters change memory only, so a
 * caller must follow them with Save. m_saveBlocked, set by Load, keeps Save from replacing a file
 * that could be neither read nor moved aside.
 */
#include "platform/services/LeaderboardStore.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Debug.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/PlayerName.h"
#include "platform/core/SaveWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <unordered_map>

namespace {
using nlohmann::json;
// Serialize writes this number and Parse accepts no other, so raising it alone would make Load
// treat existing files as damaged and move them aside.
constexpr int kVersion = 1;

// Leaves out untouched on failure and names the spot in the error, as in "player.id: expected a
// string". error must not be null; Parse sees to that.
bool ReadString(const json& o, const char* key, std::string& out, std::string* error,
                const std::string& where) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) {
        *error = where + "." + key + ": expected a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}
// Names in the file reach labels and the log: anyone can edit the file, so they go through the
// same rule as a typed name. One that keeps nothing reads as the desktop's fallback name.
std::string ReadableName(const std::string& name) {
    std::string clean = PlayerName::Clean(name);
    return clean.empty() ? "Player" : clean;
}
} // namespace

std::optional<LeaderboardStore::Contents> LeaderboardStore::Parse(const std::string& text,
                                                                  std::string* error) {
    std::string ignored;
    if (!error)
        error = &ignored;
    // With exceptions turned off, broken text comes back as a discarded value, which the next test
    // catches.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        *error = "not a JSON object";
        return std::nullopt;
    }
    auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() != kVersion) {
        *error = "version: expected 1";
        return std::nullopt;
    }
    Contents c;
    // Both a missing player and a null one mean that there is no profile yet; Serialize writes
    // null in that case.
    if (auto p = doc.find("player"); p != doc.end() && !p->is_null()) {
        if (!p->is_object()) {
            *error = "player: expected an object";
            return std::nullopt;
        }
        Profile profile;
        if (!ReadString(*p, "id", profile.id, error, "player") ||
            !ReadString(*p, "name", profile.name, error, "player"))
            return std::nullopt;
        // Entries are matched to the player by id, so an empty id is refused, whereas an unusable
        // name is merely replaced.
        if (profile.id.empty()) {
            *error = "player: id empty";
            return std::nullopt;
        }
        profile.name = ReadableName(profile.name);
        c.player = profile;
    }
    auto boards = doc.find("boards");
    if (boards == doc.end() || !boards->is_object()) {
        *error = "boards: expected an object";
        return std::nullopt;
    }
    for (auto b = boards->begin(); b != boards->end(); ++b) {
        if (!b->is_array()) {
            *error = "boards." + b.key() + ": expected an array";
            return std::nullopt;
        }
        // Creates the board even when its array is empty, so empty boards survive a load and a
        // save.
        std::vector<Entry>& list = c.boards[b.key()];
        // Where each player's entry sits, so a board of n entries loads in time linear in n.
        std::unordered_map<std::string, size_t> byPlayer;
        byPlayer.reserve(b->size());
        for (size_t i = 0; i < b->size(); ++i) {
            const json& e = (*b)[i];
            const std::string where = "boards." + b.key() + "[" + std::to_string(i) + "]";
            if (!e.is_object()) {
                *error = where + ": expected an object";
                return std::nullopt;
            }
            Entry entry;
            if (!ReadString(e, "id", entry.playerId, error, where) ||
                !ReadString(e, "name", entry.name, error, where) ||
                !ReadString(e, "date", entry.date, error, where))
                return std::nullopt;
            entry.name = ReadableName(entry.name);
            auto score = e.find("score");
            if (score == e.end() || !score->is_number_integer()) {
                *error = where + ".score: expected a whole number";
                return std::nullopt;
            }
            // A score above INT64_MAX is capped before conversion. Read straight as int64_t,
            // 9223372036854775808 would turn negative and put the best score last.
            entry.score = score->is_number_unsigned() && score->get<uint64_t>() > INT64_MAX
                              ? INT64_MAX
                              : score->get<int64_t>();
            // One entry per player, as the platform keeps it; a repeated player keeps the best.
            const auto [at, first] = byPlayer.try_emplace(entry.playerId, list.size());
            // list.size() was taken before the push, so it is the index the new entry gets. For
            // one player with 50, 80 and 80 again, the first is added, the second replaces it in
            // place, and the third is dropped because an equal score does not win.
            if (first)
                list.push_back(std::move(entry));
            else if (entry.score > list[at->second].score)
                list[at->second] = std::move(entry);
        }
    }
    return c;
}

std::string LeaderboardStore::Serialize(const Contents& contents) {
    json doc = {{"version", kVersion}};
    doc["player"] =
        contents.player ? json{{"id", contents.player->id}, {"name", contents.player->name}} : json();
    json boards = json::object();
    for (const auto& [board, list] : contents.boards) {
        json arr = json::array();
        for (const Entry& e : list)
            arr.push_back({{"id", e.playerId}, {"name", e.name}, {"score", e.score}, {"date", e.date}});
        boards[board] = std::move(arr);
    }
    doc["boards"] = std::move(boards);
    // Names are kept whole: a broken byte is replaced rather than refusing the save.
    return doc.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

// The path is stored and the old contents are dropped before reading, so a failed load leaves an
// empty store, not the previous file's boards, and a missing file can still be created by Save.
// False does not by itself mean that saving is off: after a damaged file has been moved aside,
// Save works again.
bool LeaderboardStore::Load(const std::string& path) {
    m_path = path;
    m_contents = {};
    m_saveBlocked = false;
    AtomicFile::RemoveStaleTemps(path);
    std::string text;
    std::string error;
    // Must come before the read, or a queued save could land afterwards and leave memory holding
    // the older scores.
    SaveWriter::WaitFor(path, SaveWriter::kExitWait); // a save of it may still be on its way
    switch (OutsideFile::Read(path, OutsideFile::kScoresBytes, &text, &error)) {
    case OutsideFile::Status::Missing:
        return true; // no file yet
    case OutsideFile::Status::NotAFile:
    case OutsideFile::Status::Failed:
        // Not read is not damaged: leave the file alone and save nothing over it.
        Debug::Log("Leaderboards: " + path + " cannot be read (" + error + "); the scores will not be saved");
        m_saveBlocked = true;
        return false;
    case OutsideFile::Status::TooLarge:
    case OutsideFile::Status::Ok:
        break;
    }
    // A read that came back with an error text is not parsed; it goes the same way as text that
    // Parse refuses.
    if (auto c = error.empty() ? Parse(text, &error) : std::nullopt) {
        m_contents = std::move(*c);
        return true;
    }
    // Moving the file frees the path, so the next save starts a new file while the damaged one
    // stays available under its own name.
    const std::string aside = AtomicFile::DamagedAsideName(path);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        Debug::Log("Leaderboards: " + path + " is damaged (" + error + ") and could not be moved to " +
                   aside + " (" + std::strerror(errno) + "); the scores will not be saved");
        m_saveBlocked = true;
        return false;
    }
    Debug::Log("Leaderboards: " + path + " is damaged (" + error + "); moved it to " + aside +
               " and started with empty boards");
    return false;
}

bool LeaderboardStore::Save() {
    // The contents are turned into text here, on the calling thread, so later changes to the store
    // do not alter a queued save. True means queued, not yet written.
    if (m_path.empty() || m_saveBlocked)
        return false;
    // Written on the writer thread, after every save queued before it; a full disk is retried.
    SaveWriter::Queue(m_path, Serialize(m_contents));
    return true;
}

// Replaces the profile only; entries already on the boards keep their id and name. RenamePlayer is
// the one that updates both.
void LeaderboardStore::SetPlayer(Profile profile) {
    profile.name = ReadableName(profile.name);
    m_contents.player = std::move(profile);
}

std::string LeaderboardStore::RenamePlayer(const std::string& name) {
    const std::string clean = PlayerName::Clean(name);
    // A name that cleans to nothing leaves the current one in place, unlike SetPlayer, which falls
    // back to "Player". Without a profile the result is empty.
    if (clean.empty() || !m_contents.player)
        return m_contents.player ? m_contents.player->name : "";
    m_contents.player->name = clean;
    for (auto& [board, list] : m_contents.boards)
        for (Entry& e : list)
            if (e.playerId == m_contents.player->id)
                e.name = clean;
    return clean;
}

bool LeaderboardStore::Submit(const std::string& board, const std::string& playerId, const std::string& name,
                              int64_t score, const std::string& date) {
    // Indexing creates the board on its first score.
    std::vector<Entry>& list = m_contents.boards[board];
    auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.playerId == playerId; });
    if (it == list.end()) {
        list.push_back({playerId, ReadableName(name), score, date});
        return true;
    }
    // The name is brought up to date even when the score is not kept, so a false result does not
    // mean that nothing changed.
    it->name = ReadableName(name);
    // An equal score keeps the earlier date, and with it the player's place among ties.
    if (score <= it->score)
        return false;
    it->score = score;
    it->date = date;
    return true;
}

std::vector<LeaderboardStore::Entry> LeaderboardStore::Ranked(const std::string& board) const {
    auto it = m_contents.boards.find(board);
    if (it == m_contents.boards.end())
        return {};
    std::vector<Entry> list = it->second;
    // Dates are compared as text, which matches time order as long as they share one ISO 8601 form
    // in UTC. Scores of 90 set later, 90 set earlier and 70 come out second, first and third. The
    // sort works on a copy, so stored order stays as it was.
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        return a.score != b.score ? a.score > b.score : a.date < b.date;
    });
    return list;
}

int LeaderboardStore::RankOf(const std::string& board, const std::string& playerId) const {
    // Each call copies and sorts the whole board. Tied players get different ranks, following
    // Ranked's order, so no two entries share a number.
    const std::vector<Entry> list = Ranked(board);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].playerId == playerId)
            return static_cast<int>(i) + 1;
    return 0;
}

#pragma once
// The desktop's leaderboards on disk: the local player's profile and, per leaderboard, the best
// score of each player, as a game-services platform keeps them. One JSON file, replaced
// atomically on every change. A file that cannot be read is renamed aside
// ("<file>.damaged-<time>") and the boards start empty, as the preference store does; if it
// cannot be moved, nothing is saved over it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class LeaderboardStore {
public:
    struct Entry {
        std::string playerId;
        std::string name;
        int64_t score = 0;
        std::string date; // when the score was set, UTC, ISO 8601
    };
    struct Profile {
        std::string id;
        std::string name;
    };
    struct Contents {
        std::optional<Profile> player;
        std::map<std::string, std::vector<Entry>> boards;
    };

    // Reads `path`; false with a reason when the file exists but is damaged (it is then moved
    // aside). A missing file is an empty store.
    bool Load(const std::string& path);
    // Hands the whole store to the writer thread (SaveWriter), which writes it atomically in the
    // order of every other save and retries it on a full disk; false when nothing can be saved
    // (no file, or a damaged one that could not be moved aside).
    bool Save();
    const std::string& path() const { return m_path; }

    const std::optional<Profile>& player() const { return m_contents.player; }
    void SetPlayer(Profile profile);
    // Renames the player everywhere; returns the name kept (see PlayerName::Clean).
    std::string RenamePlayer(const std::string& name);

    // Keeps the score when it beats the player's stored one (or is the first). True when kept.
    bool Submit(const std::string& board, const std::string& playerId, const std::string& name, int64_t score,
                const std::string& date);
    // Best first; equal scores in the order they were set.
    std::vector<Entry> Ranked(const std::string& board) const;
    // 1-based rank of the player on the board, 0 when the player has no score there.
    int RankOf(const std::string& board, const std::string& playerId) const;

    // Parses the file's text; nullopt with a reason for anything that is not a store.
    static std::optional<Contents> Parse(const std::string& text, std::string* error);
    static std::string Serialize(const Contents& contents);

private:
    std::string m_path;
    Contents m_contents;
    bool m_saveBlocked = false; // a damaged file that could not be moved aside
};

#pragma once
// The desktop's game-services platform: a local player profile and the leaderboards in the
// data folder ("Leaderboards.json", see LeaderboardStore). Sign-in succeeds with the desktop
// user's name (the player may rename the profile); a score is kept when it beats the player's
// stored one. The leaderboard screen is the game's own, opened through a handler the UI
// installs. There are no achievements or friends on the desktop.

#include "platform/services/GameServices.h"
#include "platform/services/LeaderboardStore.h"

#include <functional>
#include <string>

class DesktopGameServices final : public GameServices {
public:
    // The file lives in `dataFolder`; the profile is named `userName` when first created.
    DesktopGameServices(std::string dataFolder, std::string userName);

    void SetDebugLog(bool on) override { m_debugLog = on; }
    void Activate() override;
    void Authenticate(Done done) override;
    GameServicesUser localUser() const override;
    void ReportScore(int64_t score, const std::string& board, Done done) override;
    void ShowLeaderboardUI() override;
    void ShowAchievementsUI() override {}
    void LoadUsers(const std::vector<std::string>& ids, Listed done) override;
    void LoadScores(const std::string& board, Listed done) override;
    void ReportProgress(const std::string&, double, Done done) override;
    void LoadFriends(Listed done) override;
    void LoadAchievements(Listed done) override;
    void LoadAchievementDescriptions(Listed done) override;

    bool signedIn() const { return m_signedIn; }
    const LeaderboardStore& store() const { return m_store; }
    // Renames the profile (and its entries) and saves; returns the name kept.
    std::string RenamePlayer(const std::string& name);

    // The game's leaderboard screen; without one, ShowLeaderboardUI only logs.
    static void SetLeaderboardScreen(std::function<void()> open);
    // The desktop one when it is installed, else null.
    static DesktopGameServices* Installed();
    // The name the desktop knows the user by ($USER, else the account's name), "Player" if none.
    static std::string DesktopUserName();

    static constexpr const char* kFileName = "Leaderboards.json";

private:
    std::string m_folder;
    std::string m_userName;
    LeaderboardStore m_store;
    bool m_active = false;
    bool m_signedIn = false;
    bool m_debugLog = false;
};

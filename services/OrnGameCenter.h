#pragma once
// Game services: one sign-in per process, scores to the three leaderboards, the platform's
// screens. Everything but the sign-in needs a signed-in player; scores without one are dropped.

#include "foundation/OrnSingletonMono.h"

#include <cstdint>
#include <string>
#include <vector>

class Reflector;

class OrnGameCenter : public OrnSingletonMono<OrnGameCenter> {
public:
    std::string userInfo;
    bool isLogin = false;
    bool isEditor = false;
    bool isInit = false;

    void Initial() override;
    void LoginIn();
    void TipLogin();
    void ShowLeaderboardUI();
    void ShowAchievementsUI();
    void ReportScore(const std::string& board, int64_t score);
    void LoadUserData(const std::vector<std::string>& users);
    void LoadScores(const std::string& leaderboardID);
    void ReportProgress(const std::string& achievementID, double progress);
    void LoadFriends();
    void LoadAchievements();
    void LoadAchievementDescriptions();

    static void Reflect(Reflector& r);

private:
    bool CanCall() const { return !isEditor && isLogin; }
};

#pragma once
// No game-services platform: sign-in fails at once and every request fails with it. What a run
// gets when nothing else was installed (tests that do not care, tools).

#include "platform/services/GameServices.h"

class NullGameServices final : public GameServices {
public:
    void SetDebugLog(bool) override {}
    void Activate() override {}
    void Authenticate(Done done) override;
    GameServicesUser localUser() const override { return {}; }
    void ReportScore(int64_t, const std::string&, Done done) override;
    void ShowLeaderboardUI() override {}
    void ShowAchievementsUI() override {}
    void LoadUsers(const std::vector<std::string>&, Listed done) override;
    void LoadScores(const std::string&, Listed done) override;
    void ReportProgress(const std::string&, double, Done done) override;
    void LoadFriends(Listed done) override;
    void LoadAchievements(Listed done) override;
    void LoadAchievementDescriptions(Listed done) override;
};

/*
 * Defines the interface between game code and whichever backend is installed, with a test backend
 * that records calls. Callers reach the backend through Current(), and Install takes ownership of
 * a new one. A request reports through Done when only the outcome matters and through Listed when
 * strings come with it. Since a backend may answer before the request returns or later, callers
 * must be ready for both orders.
 */
#pragma once
// The game-services platform (sign-in, leaderboards, achievements) as the game sees it.
// Requests answer through callbacks, which may come later than the call. The desktop build
// keeps its own (DesktopGameServices); tests install RecordingGameServices.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GameServicesUser {
    std::string userName;
    std::string id;
    bool underage = false;
};

class GameServices {
public:
    using Done = std::function<void(bool success)>;
    using Listed = std::function<void(bool success, const std::vector<std::string>& items)>;

    // Backends are deleted through a GameServices pointer, so the destructor has to be virtual.
    virtual ~GameServices() = default;
    virtual void SetDebugLog(bool on) = 0;
    virtual void Activate() = 0;
    virtual void Authenticate(Done done) = 0;
    virtual GameServicesUser localUser() const = 0;
    virtual void ReportScore(int64_t score, const std::string& board, Done done) = 0;
    virtual void ShowLeaderboardUI() = 0;
    virtual void ShowAchievementsUI() = 0;
    virtual void LoadUsers(const std::vector<std::string>& ids, Listed done) = 0;
    virtual void LoadScores(const std::string& board, Listed done) = 0;
    virtual void ReportProgress(const std::string& achievement, double progress, Done done) = 0;
    virtual void LoadFriends(Listed done) = 0;
    virtual void LoadAchievements(Listed done) = 0;
    virtual void LoadAchievementDescriptions(Listed done) = 0;

    // The reference is good until the next Install; fetch it again rather than keeping it.
    static GameServices& Current();
    static void Install(std::unique_ptr<GameServices> services);
};

// Answers every request at once with the configured outcome and keeps what was asked.
class RecordingGameServices final : public GameServices {
public:
    struct Score {
        std::string board;
        int64_t score = 0;
    };
    // Decides the answer of Authenticate alone; requestsSucceed answers the other requests that
    // take a callback.
    bool signInSucceeds = true;
    bool requestsSucceed = true;
    // localUser() returns this whatever signInSucceeds says, and before any Authenticate.
    GameServicesUser user{"Tester", "T-1", false};
    int authenticateCalls = 0;
    int activateCalls = 0;
    int leaderboardScreens = 0;
    int achievementScreens = 0;
    // Holds each reported score in call order, repeats and lower ones included, even when
    // requestsSucceed is false.
    std::vector<Score> scores;
    std::vector<std::string> requests; // "LoadScores board", "ReportProgress id 0.5", ...

    void SetDebugLog(bool) override {}
    void Activate() override { ++activateCalls; }
    void Authenticate(Done done) override;
    GameServicesUser localUser() const override { return user; }
    void ReportScore(int64_t score, const std::string& board, Done done) override;
    void ShowLeaderboardUI() override { ++leaderboardScreens; }
    void ShowAchievementsUI() override { ++achievementScreens; }
    void LoadUsers(const std::vector<std::string>& ids, Listed done) override;
    void LoadScores(const std::string& board, Listed done) override;
    void ReportProgress(const std::string& achievement, double progress, Done done) override;
    void LoadFriends(Listed done) override;
    void LoadAchievements(Listed done) override;
    void LoadAchievementDescriptions(Listed done) override;

    // The installed slot owns the new object; the returned reference lets a test set outcomes and
    // read the records.
    static RecordingGameServices& InstallNew();
};

/*
 * Wraps the platform's game services: signs the player in, then passes on scores, achievements and
 * queries. Initial activates the service and calls LoginIn; the answer arrives in a callback that
 * sets isLogin. That flag and isEditor gate what follows: data calls go through CanCall and are
 * dropped in silence, while the two screens show a login tip to a signed-out player. Loaded data
 * is only logged; nothing is handed back to the caller.
 */
#include "services/OrnGameCenter.h"

#include "platform/core/Debug.h"
#include "platform/core/Reflector.h"
#include "platform/services/GameServices.h"
#include "services/PelNative.h"

namespace {
const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}

// The callbacks hold no state; one of each serves every call.
void OnProgressReported(bool success) {
    Debug::LogDeveloper(std::string("*** HandleProgressReported: success = ") + TrueFalse(success));
}
} // namespace

void OrnGameCenter::Reflect(Reflector& r) {
    // Only isEditor is given to the reflector; isLogin, isInit and userInfo are set by the code at
    // run time.
    r.Field("isEditor", &OrnGameCenter::isEditor);
}

void OrnGameCenter::Initial() {
    if (isInit)
        return;
    GameServices& gs = GameServices::Current();
    gs.SetDebugLog(true);
    gs.Activate();
    LoginIn();
    // Set without waiting for the sign-in answer, so calling Initial again does not retry a failed
    // login; that takes a direct call to LoginIn.
    isInit = true;
}

void OrnGameCenter::LoginIn() {
    // In editor mode no sign-in is requested, and CanCall refuses the data calls whatever isLogin
    // says.
    if (isEditor)
        return;
    // The callback may come after this object is gone: reach it through a handle.
    Ref<OrnGameCenter> self(this);
    GameServices::Current().Authenticate([self](bool success) {
        OrnGameCenter* gc = self.Get();
        if (!gc)
            return;
        // userInfo is written only on success. After a failed retry it still holds the earlier
        // player's text, so isLogin is the field to test.
        if (success) {
            const GameServicesUser u = GameServices::Current().localUser();
            gc->userInfo =
                "Username: " + u.userName + "\nUser ID: " + u.id + "\nIsUnderage: " + TrueFalse(u.underage);
            Debug::LogDeveloper(gc->userInfo);
            gc->isLogin = true;
        } else {
            Debug::LogDeveloper("Failed to authenticate");
            gc->isLogin = false;
        }
    });
}

void OrnGameCenter::TipLogin() {
    // Without a PelNative instance the tip is skipped.
    if (PelNative* n = PelNative::Instance())
        n->NativeTip("", "You has not logged in yet. Please go to settings to login.", "");
}

void OrnGameCenter::ShowLeaderboardUI() {
    if (isEditor)
        return;
    if (isLogin)
        GameServices::Current().ShowLeaderboardUI();
    else
        TipLogin();
}

void OrnGameCenter::ShowAchievementsUI() {
    if (isEditor)
        return;
    if (isLogin)
        GameServices::Current().ShowAchievementsUI();
    else
        TipLogin();
}

void OrnGameCenter::ReportScore(const std::string& board, int64_t score) {
    if (!CanCall())
        return;
    // The service takes the score before the board, the reverse of this method's order.
    // OnProgressReported also serves ReportProgress, so its log line does not tell which of the
    // two finished.
    GameServices::Current().ReportScore(score, board, &OnProgressReported);
}

void OrnGameCenter::LoadUserData(const std::vector<std::string>& users) {
    if (!CanCall())
        return;
    GameServices::Current().LoadUsers(
        users, [](bool, const std::vector<std::string>&) { Debug::LogDeveloper("加载玩家数据~~~~~"); });
}

void OrnGameCenter::LoadScores(const std::string& leaderboardID) {
    if (!CanCall())
        return;
    GameServices::Current().LoadScores(leaderboardID, [](bool, const std::vector<std::string>&) {
        Debug::LogDeveloper("获取排行榜数据完成~~~");
    });
}

void OrnGameCenter::ReportProgress(const std::string& achievementID, double progress) {
    if (!CanCall())
        return;
    GameServices::Current().ReportProgress(achievementID, progress, &OnProgressReported);
}

void OrnGameCenter::LoadFriends() {
    if (!CanCall())
        return;
    GameServices::Current().LoadFriends([](bool success, const std::vector<std::string>& friends) {
        Debug::LogDeveloper(std::string("*** HandleFriendsLoaded: success = ") + TrueFalse(success));
        // The list is walked whatever success says; an empty one adds no lines.
        for (const std::string& f : friends)
            Debug::LogDeveloper("* friend = " + f);
    });
}

void OrnGameCenter::LoadAchievements() {
    if (!CanCall())
        return;
    GameServices::Current().LoadAchievements([](bool, const std::vector<std::string>& items) {
        Debug::LogDeveloper("* HandleAchievementsLoaded");
        for (const std::string& a : items)
            Debug::LogDeveloper("* achievement = " + a);
    });
}

void OrnGameCenter::LoadAchievementDescriptions() {
    if (!CanCall())
        return;
    GameServices::Current().LoadAchievementDescriptions([](bool, const std::vector<std::string>& items) {
        Debug::LogDeveloper("*** HandleAchievementDescriptionsLoaded");
        for (const std::string& d : items)
            Debug::LogDeveloper("* achievementDescription = " + d);
    });
}

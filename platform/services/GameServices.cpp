/*
 * Keeps one game-services backend in a shared slot and gives the recording backend its behaviour.
 * Current() fills an empty slot with NullGameServices, so callers get a working object even before
 * Install has run. The recording methods first note the request, then answer inside the call from
 * the two outcome flags, skipping an empty callback.
 */
#include "platform/services/GameServices.h"

#include "platform/services/NullGameServices.h"
#include "platform/services/ServiceSlot.h"

GameServices& GameServices::Current() {
    auto& s = ServiceSlot<std::unique_ptr<GameServices>>();
    if (!s)
        s = std::make_unique<NullGameServices>();
    return *s;
}

void GameServices::Install(std::unique_ptr<GameServices> services) {
    // Assigning destroys the previous backend, so a reference kept from an earlier Current()
    // dangles. Installing null empties the slot, and the next Current() puts a NullGameServices
    // there.
    ServiceSlot<std::unique_ptr<GameServices>>() = std::move(services);
}

void RecordingGameServices::Authenticate(Done done) {
    ++authenticateCalls;
    if (done)
        done(signInSucceeds);
}
void RecordingGameServices::ReportScore(int64_t score, const std::string& board, Done done) {
    scores.push_back({board, score});
    if (done)
        done(requestsSucceed);
}
void RecordingGameServices::LoadUsers(const std::vector<std::string>& ids, Listed done) {
    requests.push_back("LoadUsers " + std::to_string(ids.size()));
    if (done)
        done(requestsSucceed, ids);
}
void RecordingGameServices::LoadScores(const std::string& board, Listed done) {
    requests.push_back("LoadScores " + board);
    if (done)
        done(requestsSucceed, {});
}
void RecordingGameServices::ReportProgress(const std::string& achievement, double progress, Done done) {
    // std::to_string writes six decimals, so a progress of 0.5 is recorded as "0.500000".
    requests.push_back("ReportProgress " + achievement + " " + std::to_string(progress));
    if (done)
        done(requestsSucceed);
}
void RecordingGameServices::LoadFriends(Listed done) {
    requests.push_back("LoadFriends");
    if (done)
        done(requestsSucceed, {"Friend A"});
}
void RecordingGameServices::LoadAchievements(Listed done) {
    requests.push_back("LoadAchievements");
    if (done)
        done(requestsSucceed, {});
}
void RecordingGameServices::LoadAchievementDescriptions(Listed done) {
    requests.push_back("LoadAchievementDescriptions");
    if (done)
        done(requestsSucceed, {});
}

RecordingGameServices& RecordingGameServices::InstallNew() {
    auto r = std::make_unique<RecordingGameServices>();
    // Taken before the move: ownership passes on but the object stays where it is, so the
    // reference holds until the backend is replaced.
    RecordingGameServices& ref = *r;
    Install(std::move(r));
    return ref;
}

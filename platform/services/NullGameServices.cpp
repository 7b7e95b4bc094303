/*
 * Answers each request with failure before the call returns, so callers are not left waiting. List
 * requests also get an empty list. The test on `done` lets callers pass no callback, since calling
 * an empty std::function throws.
 */
#include "platform/services/NullGameServices.h"

void NullGameServices::Authenticate(Done done) {
    if (done)
        done(false);
}
void NullGameServices::ReportScore(int64_t, const std::string&, Done done) {
    if (done)
        done(false);
}
void NullGameServices::LoadUsers(const std::vector<std::string>&, Listed done) {
    if (done)
        done(false, {});
}
void NullGameServices::LoadScores(const std::string&, Listed done) {
    if (done)
        done(false, {});
}
void NullGameServices::ReportProgress(const std::string&, double, Done done) {
    if (done)
        done(false);
}
void NullGameServices::LoadFriends(Listed done) {
    if (done)
        done(false, {});
}
void NullGameServices::LoadAchievements(Listed done) {
    if (done)
        done(false, {});
}
void NullGameServices::LoadAchievementDescriptions(Listed done) {
    if (done)
        done(false, {});
}

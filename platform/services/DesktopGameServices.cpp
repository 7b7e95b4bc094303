/*
 * Serves sign-in, scores and leaderboard listings from a LeaderboardStore kept in a file in the
 * data folder. Callbacks run inside the call that was given them, before it returns, and may be
 * empty. Authenticate loads the store through Activate, creates a profile if there is none and
 * signs in; ReportScore refuses scores until then. LoadUsers and LoadScores do not load the file
 * themselves, so they list only what the store already holds.
 */
#include "platform/services/DesktopGameServices.h"

#include "platform/core/Debug.h"
#include "platform/core/PlayerName.h"
#include "platform/core/StaticReset.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>

namespace {
std::function<void()>& Screen() {
    static std::function<void()> open;
    // The initialiser runs once, on the first call, so the reset that drops the handler is
    // registered a single time however often Screen is used.
    static const bool registered = [] {
        StaticReset::Register([] { Screen() = nullptr; });
        return true;
    }();
    (void)registered;
    return open;
}

std::string NowUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string NewPlayerId() {
    std::random_device rd;
    char buf[32];
    // Each value is padded to eight hex digits, so the id has a fixed length: 0x1a and 0xff give
    // local-0000001a000000ff.
    std::snprintf(buf, sizeof buf, "local-%08x%08x", rd(), rd());
    return buf;
}
} // namespace

DesktopGameServices::DesktopGameServices(std::string dataFolder, std::string userName)
    : m_folder(std::move(dataFolder)), m_userName(std::move(userName)) {}

std::string DesktopGameServices::DesktopUserName() {
    std::string name;
    // An empty USER counts as unset and falls through to the account name.
    if (const char* user = std::getenv("USER"); user && *user)
        name = user;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        name = pw->pw_name;
    name = PlayerName::Clean(name);
    return name.empty() ? "Player" : name;
}

void DesktopGameServices::SetLeaderboardScreen(std::function<void()> open) {
    Screen() = std::move(open);
}

DesktopGameServices* DesktopGameServices::Installed() {
    return dynamic_cast<DesktopGameServices*>(&GameServices::Current());
}

void DesktopGameServices::Activate() {
    // Authenticate calls this too, so a game that has already activated does not read the file a
    // second time.
    if (m_active)
        return;
    m_active = true;
    m_store.Load((std::filesystem::path(m_folder) / kFileName).string());
}

void DesktopGameServices::Authenticate(Done done) {
    Activate();
    // A stored profile wins: m_userName matters only when there is none, and the id stays the same
    // from one sign-in to the next.
    if (!m_store.player()) {
        std::string name = PlayerName::Clean(m_userName);
        m_store.SetPlayer({NewPlayerId(), name.empty() ? "Player" : name});
        m_store.Save();
    }
    m_signedIn = true;
    if (done)
        done(true);
}

GameServicesUser DesktopGameServices::localUser() const {
    if (!m_signedIn || !m_store.player())
        return {};
    return {m_store.player()->name, m_store.player()->id, false};
}

void DesktopGameServices::ReportScore(int64_t score, const std::string& board, Done done) {
    if (!m_signedIn || !m_store.player()) {
        if (done)
            done(false);
        return;
    }
    m_store.Submit(board, m_store.player()->id, m_store.player()->name, score, NowUtc());
    // The callback reports whether the file was saved, not whether the score beat the stored one.
    const bool saved = m_store.Save();
    if (done)
        done(saved);
}

void DesktopGameServices::ShowLeaderboardUI() {
    if (Screen())
        Screen()();
    else
        Debug::LogDeveloper("Leaderboards: no leaderboard screen in this run");
}

void DesktopGameServices::LoadUsers(const std::vector<std::string>& ids, Listed done) {
    std::vector<std::string> names;
    // Ids other than the local player's are skipped, so the names may be fewer than the ids and do
    // not line up with them by index.
    for (const std::string& id : ids)
        if (m_store.player() && m_store.player()->id == id)
            names.push_back(m_store.player()->name);
    if (done)
        done(true, names);
}

void DesktopGameServices::LoadScores(const std::string& board, Listed done) {
    std::vector<std::string> lines;
    int rank = 0;
    // Ranks follow the order Ranked gives, counting from 1: Ana with 900 before Ben with 700
    // becomes "1. Ana 900" and "2. Ben 700". Equal scores still get different numbers.
    for (const LeaderboardStore::Entry& e : m_store.Ranked(board))
        lines.push_back(std::to_string(++rank) + ". " + e.name + " " + std::to_string(e.score));
    if (done)
        done(true, lines);
}

void DesktopGameServices::ReportProgress(const std::string&, double, Done done) {
    if (done)
        done(false); // no achievements to report to
}

// Answers success with an empty list, so callers see "none" rather than an error, unlike
// ReportProgress, which reports failure.
void DesktopGameServices::LoadFriends(Listed done) {
    if (done)
        done(true, {});
}

void DesktopGameServices::LoadAchievements(Listed done) {
    if (done)
        done(true, {});
}

void DesktopGameServices::LoadAchievementDescriptions(Listed done) {
    if (done)
        done(true, {});
}

std::string DesktopGameServices::RenamePlayer(const std::string& name) {
    const std::string kept = m_store.RenamePlayer(name);
    m_store.Save();
    return kept;
}

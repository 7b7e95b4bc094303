/*
 * Sends runs to the records server and fetches boards and files from it, all on one worker thread.
 * Submit, Get, Download and Rename push a job under m_mutex; Run takes the jobs in order, Do
 * carries them out, and their results wait as events until Poll collects them. A run is written to
 * the queue folder, then sent by SendQueued, which deletes the file on a final answer or else
 * keeps it and sets m_retryAt for a later RetryQueue. Requests that need a token go through
 * EnsureProfile, which finds or makes the profile for the current server. Start must come before
 * the jobs, as it clears the list.
 */
#include "platform/services/RecordsClient.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Debug.h"
#include "platform/core/OutsideFile.h"
#include "platform/services/RecordsAnswers.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>

namespace {
constexpr std::uintmax_t kMaxQueuedBytes = 4u << 20;
constexpr std::uintmax_t kMaxProfileBytes = 64u << 10;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A plain file of at most maxBytes, whole; false otherwise.
bool ReadSmallFile(const std::string& path, std::uintmax_t maxBytes, std::string& out) {
    return OutsideFile::Read(path, static_cast<std::size_t>(maxBytes), &out, nullptr) ==
           OutsideFile::Status::Ok;
}
} // namespace

RecordsClient::RecordsClient(std::unique_ptr<HttpTransport> transport) : m_transport(std::move(transport)) {}

RecordsClient::~RecordsClient() {
    // Destroying a thread that is still joinable would end the program, and the worker uses the
    // members until it is joined.
    Stop();
}

std::string RecordsClient::SafeKey(const std::string& key) {
    // The key becomes a file name, so 40 bytes are kept and whatever could mean something in a
    // path turns into '_': "1/2 best" gives "1_2_best". Keys alike after this share one queue
    // file, and the later run replaces the earlier.
    std::string out = key.substr(0, 40);
    for (char& c : out)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_'))
            c = '_';
    return out.empty() ? "_" : out;
}

bool RecordsClient::IsServerUrl(const std::string& url) {
    const bool http = url.rfind("http://", 0) == 0;
    const bool https = url.rfind("https://", 0) == 0;
    if (!(http || https) || url.size() > 200)
        return false;
    // Only the characters are checked, not their order; brackets and colons let an IPv6 host
    // through. A trailing slash is refused here, though Start would strip it.
    const std::string rest = url.substr(http ? 7 : 8);
    if (rest.empty())
        return false;
    // A host and an optional port; no user name or password, path, query or spaces.
    for (char c : rest)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '-' || c == ':' || c == '[' || c == ']'))
            return false;
    return true;
}

std::string RecordsClient::QueueFolder() const {
    return m_folder + "/Records/Queue";
}

std::string RecordsClient::ProfileFile() const {
    return m_folder + "/Records/Profile.json";
}

void RecordsClient::Start(const std::string& server, const std::string& folder,
                          const std::string& playerName) {
    // The old worker must be joined before the members below are set without the lock.
    Stop();
    std::string base = server;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    // The request paths begin with '/', and the profile file is keyed by this text, so the same
    // server with and without a trailing slash must come out alike.
    m_server = base;
    m_folder = folder;
    m_playerName = playerName;
    m_stop = false;
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.clear();
        m_profile = {};
    }
    // The profile is known from the start (boards ask for the player's own row with it); the
    // file is small and local.
    LoadProfile();
    {
        const std::lock_guard lock(m_mutex);
        // Whatever an earlier run could not send goes first.
        m_jobs.push_back({Job::Kind::Retry, 0, {}, {}, {}, 0, {}});
    }
    m_worker = std::thread([this] { Run(); });
}

void RecordsClient::Stop() {
    if (!m_worker.joinable())
        return;
    {
        // Under the lock: a worker between its look at m_stop and its wait must not miss this.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
    // Jobs not begun are discarded and their tickets get no answer; events already emitted stay
    // for Poll.
    const std::lock_guard lock(m_mutex);
    m_jobs.clear();
    m_busy = false;
}

void RecordsClient::Submit(const std::string& key, BodyMaker make) {
    {
        const std::lock_guard lock(m_mutex);
        Job job;
        job.kind = Job::Kind::Submit;
        job.key = SafeKey(key);
        job.make = std::move(make);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

uint64_t RecordsClient::Get(const std::string& path, size_t maxBytes) {
    const std::lock_guard lock(m_mutex);
    const uint64_t ticket = m_nextTicket++;
    // Job's fields in order are kind, ticket, key, text, file, maxBytes and make; the path travels
    // in `text`, as the new name does for Rename.
    m_jobs.push_back({Job::Kind::Get, ticket, {}, path, {}, maxBytes, {}});
    m_wake.notify_one();
    return ticket;
}

uint64_t RecordsClient::Download(const std::string& path, const std::string& file, size_t maxBytes) {
    const std::lock_guard lock(m_mutex);
    const uint64_t ticket = m_nextTicket++;
    m_jobs.push_back({Job::Kind::Download, ticket, {}, path, file, maxBytes, {}});
    m_wake.notify_one();
    return ticket;
}

void RecordsClient::Rename(const std::string& name) {
    const std::lock_guard lock(m_mutex);
    m_playerName = name;
    m_jobs.push_back({Job::Kind::Rename, 0, {}, name, {}, 0, {}});
    m_wake.notify_one();
}

std::vector<RecordsClient::Event> RecordsClient::Poll() {
    const std::lock_guard lock(m_mutex);
    std::vector<Event> out;
    out.swap(m_events);
    return out;
}

bool RecordsClient::Idle() const {
    const std::lock_guard lock(m_mutex);
    // Unread events count as work, so this turns true only after a Poll has taken them. Runs
    // waiting on the disk for a retry do not count.
    return m_jobs.empty() && !m_busy && m_events.empty();
}

std::string RecordsClient::playerId() const {
    const std::lock_guard lock(m_mutex);
    return m_profile.player;
}

// Takes m_mutex itself, so callers must have let go of it; the profile updates close their locked
// blocks first.
void RecordsClient::Emit(Event e) {
    const std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(e));
}

HttpResponse RecordsClient::Perform(HttpRequest r) {
    r.url = m_server + r.url;
    // The transport gets the stop flag to watch: Stop joins the worker, so it waits for as long as
    // a request under way goes on.
    r.cancel = &m_stop;
    return m_transport->Perform(r);
}

void RecordsClient::Run() {
    while (!m_stop) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            // Cleared once Do has emitted its events, and set again under the same lock that takes
            // the next job, so Idle sees no gap between job, work and event.
            m_busy = false;
            auto due = [this] { return m_retryAt > 0 && SteadySeconds() >= m_retryAt; };
            while (!m_stop && m_jobs.empty() && !due()) {
                // With no retry set it sleeps until notified, otherwise until m_retryAt, but at
                // least 0.05 s so that a time just passed gives no zero or negative wait. The loop
                // tests again after a spurious wake-up.
                if (m_retryAt > 0)
                    m_wake.wait_for(
                        lock, std::chrono::duration<double>(std::max(0.05, m_retryAt - SteadySeconds())));
                else
                    m_wake.wait(lock);
            }
            if (m_stop)
                break;
            if (!m_jobs.empty()) {
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            } else {
                job.kind = Job::Kind::Retry;
            }
            m_busy = true;
        }
        Do(job);
    }
    const std::lock_guard lock(m_mutex);
    m_busy = false;
}

void RecordsClient::Do(const Job& job) {
    switch (job.kind) {
    case Job::Kind::Get:
    case Job::Kind::Download: {
        HttpRequest r;
        r.url = job.text;
        r.maxResponseBytes = job.maxBytes;
        r.timeoutMs = job.kind == Job::Kind::Download ? 30000 : 15000;
        HttpResponse a = Perform(r);
        Event e;
        e.kind = Event::Kind::Answer;
        e.ticket = job.ticket;
        e.status = a.status;
        // Status 0 is a failure on this side, with the transport's reason; for other codes but 200
        // the error is the server's own message.
        e.error = a.status == 0 ? a.error : a.status == 200 ? "" : RecordsAnswers::ErrorText(a.body);
        if (job.kind == Job::Kind::Download && a.status == 200) {
            std::string error;
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(job.file).parent_path(), ec);
            if (!AtomicFile::Write(job.file, a.body, &error)) {
                e.status = 0;
                e.error = error;
            }
        } else {
            e.body = std::move(a.body);
        }
        Emit(std::move(e));
        return;
    }
    case Job::Kind::Submit: {
        // On the disk first: a run is never lost to a failed send, a crash or a quit.
        std::error_code ec;
        std::filesystem::create_directories(QueueFolder(), ec);
        const std::string file = QueueFolder() + "/" + job.key + ".json";
        std::string error;
        // The body is made here on the worker, not in Submit, so whatever `make` captured must
        // live until now and be usable from this thread. An empty body means failure, with the
        // reason in `error`.
        const std::string body = job.make ? job.make(error) : std::string();
        if (body.empty()) {
            // The event's fields in order: kind, ticket, key, status, body, error, run id, name.
            Emit({Event::Kind::SubmissionDropped, 0, job.key, 0, {}, error, 0, {}});
            return;
        }
        if (!AtomicFile::Write(file, body, &error)) {
            Emit({Event::Kind::SubmissionDropped,
                  0,
                  job.key,
                  0,
                  {},
                  "the run could not be queued: " + error,
                  0,
                  {}});
            return;
        }
        SendQueued(file, job.key);
        return;
    }
    case Job::Kind::Rename: {
        // Nothing to rename without a profile: m_playerName already holds the new name and goes
        // into the request that makes one.
        if (!EnsureProfile())
            return;
        HttpRequest r;
        r.method = "PUT";
        r.url = "/v1/players/me";
        r.headers = {{"Authorization", "Bearer " + m_profile.token}, {"Content-Type", "application/json"}};
        // With its default error handler dump() throws on a name that is not valid UTF-8;
        // `replace` puts U+FFFD there instead.
        r.body =
            nlohmann::json{{"name", job.text}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        const HttpResponse a = Perform(r);
        std::string error;
        const std::optional<RecordsProfile> p =
            a.status == 200 ? RecordsAnswers::DecodeProfile(a.body, false, error) : std::nullopt;
        if (p) {
            {
                const std::lock_guard lock(m_mutex);
                m_profile.name = p->name;
            }
            SaveProfile();
            Emit({Event::Kind::Profile, 0, {}, a.status, {}, {}, 0, p->name});
        } else {
            Emit({Event::Kind::Profile,
                  0,
                  {},
                  a.status,
                  {},
                  a.status ? RecordsAnswers::ErrorText(a.body) : a.error,
                  0,
                  {}});
        }
        return;
    }
    case Job::Kind::Retry:
        RetryQueue();
        return;
    }
}

void RecordsClient::RetryQueue() {
    // Cleared first so that the loop below can tell from m_retryAt > 0 that a send of this pass
    // failed. With nothing left to send it stays 0 and no further pass is due.
    m_retryAt = 0;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(QueueFolder(), ec))
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json")
            files.push_back(entry.path());
    // Directory order is unspecified; sorted, the runs go by key, not by age.
    std::sort(files.begin(), files.end());
    m_queued = static_cast<int>(files.size());
    for (const auto& f : files) {
        if (m_stop || m_retryAt > 0)
            return; // a send failed: the rest wait for the next pass
        SendQueued(f.string(), f.stem().string());
    }
}

void RecordsClient::SendQueued(const std::string& file, const std::string& key) {
    auto countQueue = [this] {
        int n = 0;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(QueueFolder(), ec))
            n += entry.path().extension() == ".json" ? 1 : 0;
        m_queued = n;
    };
    auto keep = [&](const std::string& why, double delay) {
        m_retryAt = SteadySeconds() + delay;
        // Doubles up to 300 s: from the 5 s a success sets, failures in a row wait 5, 10, 20, 40,
        // 80, 160, 300 s. A longer wait from the server counts too: after 60 s the next is 120 s.
        m_retryDelay = std::min(300.0, std::max(m_retryDelay, delay) * 2);
        countQueue();
        Emit({Event::Kind::SubmissionKept, 0, key, 0, {}, why, 0, {}});
    };
    std::string body;
    if (!ReadSmallFile(file, kMaxQueuedBytes, body)) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        countQueue();
        Emit({Event::Kind::SubmissionDropped, 0, key, 0, {}, "the queued run could not be read", 0, {}});
        return;
    }
    if (!EnsureProfile())
        return keep("no profile on the server yet", m_retryDelay);
    HttpRequest r;
    r.method = "POST";
    r.url = "/v1/runs";
    r.headers = {{"Authorization", "Bearer " + m_profile.token}, {"Content-Type", "application/json"}};
    r.body = std::move(body);
    r.timeoutMs = 30000;
    const HttpResponse a = Perform(r);
    std::string error;
    if (a.status == 202 || a.status == 200) {
        // The status settles it: the file goes even when the answer holds no readable id, and the
        // event then carries run 0.
        const std::optional<int64_t> run = RecordsAnswers::DecodeAccepted(a.body, error);
        std::error_code ec;
        std::filesystem::remove(file, ec);
        m_retryDelay = 5;
        countQueue();
        Emit({Event::Kind::Submitted, 0, key, a.status, {}, {}, run.value_or(0), {}});
        return;
    }
    if (a.status == 401) {
        // The server no longer knows this profile (a new database): make another, send again.
        {
            const std::lock_guard lock(m_mutex);
            m_profile = {};
        }
        // With an empty token this erases the server's entry from the file. Otherwise LoadProfile
        // would bring the refused token back on the next pass and no new profile would be made.
        SaveProfile();
        return keep("the server did not know the profile; a new one is made", 1);
    }
    if (a.status == 429) {
        double after = 60;
        // On text that is no number from_chars leaves `after` at 60, so a date waits a minute;
        // "120" gives 120 and "7200" is cut to 3600.
        std::from_chars(a.retryAfter.data(), a.retryAfter.data() + a.retryAfter.size(), after);
        return keep("the server asked to wait", std::clamp(after, 1.0, 3600.0));
    }
    // 401 and 429 must be handled above, for this branch deletes the run.
    if (a.status >= 400 && a.status < 500) {
        // Refused for what it is: sending it again would never help.
        std::error_code ec;
        std::filesystem::remove(file, ec);
        countQueue();
        Emit(
            {Event::Kind::SubmissionDropped, 0, key, a.status, {}, RecordsAnswers::ErrorText(a.body), 0, {}});
        return;
    }
    keep(a.status == 0 ? a.error : "the server answered " + std::to_string(a.status), m_retryDelay);
}

bool RecordsClient::EnsureProfile() {
    // Memory first, then the file, then the server. While the worker runs it alone writes
    // m_profile, so it reads without the lock here; its writes lock for playerId() on other
    // threads.
    if (!m_profile.token.empty())
        return true;
    if (LoadProfile())
        return true;
    HttpRequest r;
    r.method = "POST";
    r.url = "/v1/players";
    r.headers = {{"Content-Type", "application/json"}};
    {
        const std::lock_guard lock(m_mutex);
        r.body = nlohmann::json{{"name", m_playerName}}.dump(-1, ' ', false,
                                                             nlohmann::json::error_handler_t::replace);
    }
    const HttpResponse a = Perform(r);
    std::string error;
    const std::optional<RecordsProfile> p =
        a.status == 201 ? RecordsAnswers::DecodeProfile(a.body, true, error) : std::nullopt;
    if (!p) {
        Debug::Log("Records: no profile on " + m_server + ": " +
                   (a.status == 0     ? a.error
                    : a.status == 201 ? error
                                      : RecordsAnswers::ErrorText(a.body)));
        return false;
    }
    {
        const std::lock_guard lock(m_mutex);
        // m_profile takes player, token, name, while RecordsProfile declares the name before the
        // token; a mix-up would still compile.
        m_profile = {p->player, p->token, p->name};
    }
    SaveProfile();
    Emit({Event::Kind::Profile, 0, {}, a.status, {}, {}, 0, p->name});
    return true;
}

bool RecordsClient::LoadProfile() {
    std::string text;
    if (!ReadSmallFile(ProfileFile(), kMaxProfileBytes, text))
        return false;
    // Without exceptions a damaged text gives a discarded value, which is no object. Each key is
    // tested before it is used because [] on a const object is undefined for a missing one.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains("profiles") || !doc["profiles"].is_object() ||
        !doc["profiles"].contains(m_server))
        return false;
    std::string error;
    const nlohmann::json& p = doc["profiles"][m_server];
    // Goes through the decoder for server answers, so an entry whose token does not begin with its
    // player is refused here as well.
    std::optional<RecordsProfile> profile =
        p.is_object() ? RecordsAnswers::DecodeProfile(p.dump(), true, error) : std::nullopt;
    if (!profile)
        return false;
    const std::lock_guard lock(m_mutex);
    m_profile = {profile->player, profile->token, profile->name};
    return true;
}

bool RecordsClient::SaveProfile() {
    // The file keeps a profile for each server ever used; a damaged one starts over.
    nlohmann::json doc = nlohmann::json::object();
    std::string text;
    if (ReadSmallFile(ProfileFile(), kMaxProfileBytes, text)) {
        doc = nlohmann::json::parse(text, nullptr, false);
        if (!doc.is_object() || !doc.contains("profiles") || !doc["profiles"].is_object())
            doc = nlohmann::json::object();
    }
    doc["version"] = 1;
    if (!doc.contains("profiles"))
        doc["profiles"] = nlohmann::json::object();
    if (m_profile.token.empty())
        doc["profiles"].erase(m_server);
    else
        doc["profiles"][m_server] = {
            {"player", m_profile.player}, {"token", m_profile.token}, {"name", m_profile.name}};
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(ProfileFile()).parent_path();
    // True only when the folder was made just now; one that existed keeps its permissions.
    if (std::filesystem::create_directories(folder, ec))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec); // the player's alone
    std::string error;
    if (!AtomicFile::Write(ProfileFile(),
                           doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", &error,
                           true, 0600)) {
        Debug::Log("Records: the profile could not be saved: " + error);
        return false;
    }
    return true;
}

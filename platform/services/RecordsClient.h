#pragma once
// The game's side of the records server: one worker thread does every request (through an
// HttpTransport), so the frame thread never waits on the network. It keeps, under a folder of
// the player's data:
//   Records/Profile.json   the anonymous profile per server (id and secret token), readable by
//                          the player alone (0600)
//   Records/Queue/KEY.json runs not yet accepted, each written atomically before it is sent and
//                          removed once the server has it; sent again later after a failure
//   and any file a download is asked to write.
// Nothing is started, and no connection made, until Start. Results come back through Poll on
// the thread that calls it.

#include "platform/services/HttpTransport.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RecordsClient {
public:
    struct Event {
        enum class Kind {
            Answer,            // a Get or a Download finished (status 0: no answer)
            Submitted,         // the server accepted a queued run (run holds its id)
            SubmissionKept,    // a run could not be sent now; it stays queued
            SubmissionDropped, // the server refused a run for good (error says why)
            Profile,           // the profile was made or renamed (name holds the server's name)
        };
        Kind kind = Kind::Answer;
        uint64_t ticket = 0;
        std::string key;
        int status = 0;
        std::string body;
        std::string error;
        int64_t run = 0;
        std::string name;
    };

    explicit RecordsClient(std::unique_ptr<HttpTransport> transport);
    ~RecordsClient();
    RecordsClient(const RecordsClient&) = delete;
    RecordsClient& operator=(const RecordsClient&) = delete;

    // Talks to `server` (an http or https URL without a path), keeping its files under
    // `folder`; the name is the one a new profile gets. Sends what an earlier run left queued.
    void Start(const std::string& server, const std::string& folder, const std::string& playerName);
    // Stops the worker: a request in flight is given up, queued runs stay on disk.
    void Stop();
    bool started() const { return m_worker.joinable(); }
    const std::string& server() const { return m_server; }

    // Queues a run's submission body under a key ("1-3": a newer run of the same key replaces
    // one not yet sent) and sends it when it can. The maker runs on the worker ("" with a reason:
    // nothing to send).
    using BodyMaker = std::function<std::string(std::string& why)>;
    void Submit(const std::string& key, BodyMaker make);
    void Submit(const std::string& key, std::string body) {
        Submit(key, [body = std::move(body)](std::string&) { return body; });
    }
    // GET server + path; the answer comes back as an Answer event with this ticket.
    uint64_t Get(const std::string& path, size_t maxBytes = 1u << 20);
    // The same, writing a 200 answer's bytes atomically to `file` (the event's body is empty).
    uint64_t Download(const std::string& path, const std::string& file, size_t maxBytes);
    void Rename(const std::string& name);

    std::vector<Event> Poll();
    // Nothing waiting, nothing in flight (queued runs waiting for a retry do not count).
    bool Idle() const;
    int queuedRuns() const { return m_queued.load(); }
    std::string playerId() const;

    // A key becomes a file name only with letters, digits, '-' and '_' (anything else: '_').
    static std::string SafeKey(const std::string& key);
    static bool IsServerUrl(const std::string& url);

private:
    struct Job {
        enum class Kind { Submit, Get, Download, Rename, Retry } kind = Kind::Get;
        uint64_t ticket = 0;
        std::string key;
        std::string text; // body, path or name
        std::string file;
        size_t maxBytes = 0;
        BodyMaker make; // Submit
    };
    struct Profile {
        std::string player, token, name;
    };

    void Run();
    void Do(const Job& job);
    bool EnsureProfile();
    void SendQueued(const std::string& file, const std::string& key);
    void RetryQueue();
    void Emit(Event e);
    bool LoadProfile();
    bool SaveProfile();
    std::string QueueFolder() const;
    std::string ProfileFile() const;
    HttpResponse Perform(HttpRequest r);

    std::unique_ptr<HttpTransport> m_transport;
    std::string m_server, m_folder, m_playerName;

    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::vector<Event> m_events;
    bool m_busy = false;
    uint64_t m_nextTicket = 1;
    std::atomic<int> m_queued{0};

    // Worker thread only (playerId() reads under m_mutex).
    Profile m_profile;
    double m_retryAt = 0;    // steady seconds; 0: nothing to retry
    double m_retryDelay = 5; // doubles after each failed pass, up to 5 minutes
};

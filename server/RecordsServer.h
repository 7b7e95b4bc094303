#pragma once
// The records server: the HTTP API (JSON under /v1/, the records page at /) on cpp-httplib,
// and a verification thread that claims submitted runs from the store one at a time and drives
// them again. See docs/server.md.

#include "server/RateLimiter.h"
#include "server/RecordStore.h"
#include "server/RunVerifier.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

struct ServerLimits {
    double readsPerMinute = 600; // per address
    double playersPerHour = 30;  // new profiles per address
    double runsPerHour = 120;    // submissions per player (an address gets five times this)
    double renamesPerHour = 30;  // per player
    static ServerLimits None() { return {0, 0, 0, 0}; }
};

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8620;    // 0: any free port
    int threads = 32;   // HTTP worker threads (one per open connection)
    bool serve = true;  // answer HTTP
    bool verify = true; // run the verification thread
    bool quiet = false; // no line per verdict
    ServerLimits limits;
};

class RecordsServer {
public:
    RecordsServer(RecordStore& store, const RunVerifier& verifier, ServerOptions options);
    ~RecordsServer();
    RecordsServer(const RecordsServer&) = delete;
    RecordsServer& operator=(const RecordsServer&) = delete;

    // Binds the address (false with a reason) and starts the HTTP and verification threads.
    bool Start(std::string& error);
    // The port it listens on (after Start).
    int port() const { return m_port; }
    // Stops answering, finishes the run being verified, and joins every thread.
    void Stop();

    struct VerifierStats {
        int64_t runs = 0;
        double cpuSeconds = 0; // the verification thread's CPU time spent driving runs
    };
    VerifierStats verifierStats() const;

private:
    void Routes();
    void VerifyLoop();
    bool VerifyOne();

    RecordStore& m_store;
    const RunVerifier& m_verifier;
    ServerOptions m_options;
    std::unique_ptr<httplib::Server> m_http;
    std::thread m_httpThread;
    std::thread m_verifyThread;
    int m_port = 0;

    RateLimiter m_reads;
    RateLimiter m_signups;
    RateLimiter m_runsByPlayer;
    RateLimiter m_runsByAddress;
    RateLimiter m_renames;

    std::atomic<bool> m_stopping{false};
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_woken = false;

    mutable std::mutex m_statsMutex;
    VerifierStats m_stats;
};

#include "platform/core/SaveWriter.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Debug.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using Ticket = SaveWriter::Ticket;

enum class JobState {
    Waiting,  // its turn has not come
    Writing,  // on the writer thread now
    Blocked,  // failed for want of room: it and everything after it wait for the retry
    SetAside, // failed otherwise: the others pass it until the retry
};

struct Job {
    std::string path;
    std::string bytes;
    SaveWriter::Maker make; // when set, makes the bytes on the writer thread
    SaveWriter::Options options;
    Ticket first = 0; // the oldest save this job stands for
    Ticket last = 0;  // the newest
    JobState state = JobState::Waiting;
    std::string lastError;
};

struct State {
    std::mutex mutex;
    std::condition_variable wake;    // the writer: something to do
    std::condition_variable changed; // waiters: a save finished or failed
    std::deque<Job> jobs;            // in the order queued
    Ticket lastTicket = 0;
    std::uint64_t failures = 0; // failed attempts so far
    std::chrono::milliseconds retryDelay = SaveWriter::kDefaultRetryDelay;
    Clock::time_point retryAt{};
    bool retryNow = false;
    bool held = false;
    std::set<std::pair<std::string, std::string>> reported; // (file, reason) already logged
    std::thread* thread = nullptr;
};

std::atomic<pid_t> g_owner{0};

// The state of this process, never destroyed: the engine's shut-down flushes it (FlushForExit),
// and a writer thread still waiting at exit holds nothing. A child forked while the parent had
// saves in flight starts afresh, abandoning the parent's state untouched (its mutex may be held by
// a thread that does not exist here, and its saves are the parent's business).
State& S() {
    static State* current = new State();
    const pid_t self = ::getpid();
    if (g_owner.load(std::memory_order_acquire) != self) {
        if (g_owner.load(std::memory_order_acquire) != 0)
            current = new State();
        g_owner.store(self, std::memory_order_release);
    }
    return *current;
}

// Running out of room (or of quota, or of the file-size limit) passes; the same save can go
// through later, and nothing queued after it would fare better meanwhile.
bool WantsRoom(int err) {
    return err == ENOSPC || err == EDQUOT || err == EFBIG || err == EIO || err == EAGAIN || err == EINTR ||
           err == ENOMEM || err == EMFILE || err == ENFILE;
}

bool Write(const std::string& path, const SaveWriter::Options& options, const std::string& bytes,
           std::string& error, int& err) {
    // The save itself goes ahead without the spare copy: losing the copy is better than losing the
    // save. Its failure is told only when the save worked; a broken folder is the save's one line.
    std::string copyError;
    const bool kept =
        options.keepPreviousAs.empty() || AtomicFile::KeepCopy(path, options.keepPreviousAs, &copyError);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (AtomicFile::Write(path, bytes, &error)) {
            err = 0;
            if (!kept) {
                State& s = S();
                std::lock_guard lock(s.mutex);
                if (s.reported.insert({options.keepPreviousAs, copyError}).second)
                    Debug::Log("Saves: could not keep the previous copy " + options.keepPreviousAs + " (" +
                               copyError + ")");
            }
            return true;
        }
        err = errno;
        if (err != ENOENT || attempt > 0)
            break;
        // The folder went away under us (deleted by hand while the game runs): make it again.
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (folder.empty() || !std::filesystem::create_directories(folder, ec) || ec)
            break;
        Debug::Log("Saves: made the missing folder " + folder.string());
    }
    return false;
}

void RunWriter(State& s) {
    std::unique_lock lock(s.mutex);
    for (;;) {
        const bool retryDue = s.retryNow || Clock::now() >= s.retryAt;
        Job* next = nullptr;
        bool anyFailed = false;
        for (Job& j : s.jobs) {
            if (j.state == JobState::Blocked || j.state == JobState::SetAside) {
                anyFailed = true;
                if (!retryDue) {
                    if (j.state == JobState::Blocked)
                        break; // the saves after it keep their order
                    continue;
                }
                j.state = JobState::Waiting;
            }
            if (j.state == JobState::Waiting) {
                next = &j;
                break;
            }
        }
        if (retryDue)
            s.retryNow = false;
        if (s.held)
            next = nullptr;
        if (next == nullptr) {
            if (anyFailed && !s.held)
                s.wake.wait_until(lock, s.retryAt);
            else
                s.wake.wait(lock);
            continue;
        }

        next->state = JobState::Writing;
        const Ticket ticket = next->first;
        // The bytes leave the queue while the disk works (a newer save of the file queues a job of
        // its own meanwhile); they come back if the write fails.
        const std::string path = next->path;
        const SaveWriter::Options options = next->options;
        std::string bytes = std::move(next->bytes);
        SaveWriter::Maker make = std::move(next->make);
        lock.unlock();
        std::string error;
        int err = 0;
        const bool made = !make || make(bytes, error);
        const bool written = made && Write(path, options, bytes, error, err);
        lock.lock();

        auto it = s.jobs.begin();
        while (it != s.jobs.end() && !(it->first == ticket && it->state == JobState::Writing))
            ++it;
        if (it == s.jobs.end())
            continue; // given up meanwhile (the end of the program)
        if (written || !made) {
            if (!made)
                Debug::Log("Saves: " + path + " not saved: " + error);
            for (auto r = s.reported.begin(); r != s.reported.end();)
                r = r->first == path ? s.reported.erase(r) : std::next(r);
            s.jobs.erase(it);
        } else {
            it->bytes = std::move(bytes);
            it->state = WantsRoom(err) ? JobState::Blocked : JobState::SetAside;
            it->lastError = error;
            ++s.failures;
            s.retryAt = Clock::now() + s.retryDelay;
            if (s.reported.insert({path, error}).second)
                Debug::Log("Saves: could not write " + path + " (" + error + "); trying again");
        }
        s.changed.notify_all();
    }
}

void EnsureThread(State& s) {
    if (s.thread == nullptr)
        s.thread = new std::thread([&s] { RunWriter(s); });
}

Ticket Enqueue(const std::string& path, std::string bytes, SaveWriter::Maker make,
               const SaveWriter::Options& options) {
    State& s = S();
    Ticket ticket = 0;
    {
        std::lock_guard lock(s.mutex);
        ticket = ++s.lastTicket;
        // Only the last save in the line can take the newer bytes: moving them any earlier would put
        // them on disk before saves queued in between (the replay before its records).
        Job* waiting = s.jobs.empty() ? nullptr : &s.jobs.back();
        if (waiting != nullptr && (waiting->path != path || waiting->state == JobState::Writing))
            waiting = nullptr;
        if (waiting != nullptr) {
            // Its options stay: they describe the file on disk as it will be when its turn comes.
            waiting->bytes = std::move(bytes);
            waiting->make = std::move(make);
            waiting->last = ticket;
        } else {
            Job job;
            job.path = path;
            job.bytes = std::move(bytes);
            job.make = std::move(make);
            job.options = options;
            job.first = job.last = ticket;
            s.jobs.push_back(std::move(job));
        }
        EnsureThread(s);
    }
    s.wake.notify_one();
    return ticket;
}

bool DoneLocked(const State& s, Ticket ticket) {
    for (const Job& j : s.jobs)
        if (j.first <= ticket)
            return false;
    return true;
}

} // namespace

SaveWriter::Ticket SaveWriter::Queue(const std::string& path, std::string bytes, const Options& options) {
    return Enqueue(path, std::move(bytes), nullptr, options);
}

SaveWriter::Ticket SaveWriter::QueueMade(const std::string& path, Maker make, const Options& options) {
    return Enqueue(path, {}, std::move(make), options);
}

SaveWriter::Ticket SaveWriter::LastQueued() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.lastTicket;
}

bool SaveWriter::IsDone(Ticket ticket) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return DoneLocked(s, ticket);
}

bool SaveWriter::Wait(Ticket ticket, std::chrono::milliseconds timeout) {
    State& s = S();
    std::unique_lock lock(s.mutex);
    if (DoneLocked(s, ticket))
        return true;
    const std::uint64_t failuresBefore = s.failures;
    s.retryNow = true;
    s.wake.notify_one();
    const auto until = Clock::now() + timeout;
    while (!DoneLocked(s, ticket) && s.failures == failuresBefore)
        if (s.changed.wait_until(lock, until) == std::cv_status::timeout)
            break;
    return DoneLocked(s, ticket);
}

bool SaveWriter::WaitWritten(Ticket ticket, std::chrono::milliseconds timeout) {
    State& s = S();
    std::unique_lock lock(s.mutex);
    s.retryNow = true;
    s.wake.notify_one();
    return s.changed.wait_until(lock, Clock::now() + timeout, [&] { return DoneLocked(s, ticket); });
}

bool SaveWriter::WaitFor(const std::string& path, std::chrono::milliseconds timeout) {
    State& s = S();
    std::unique_lock lock(s.mutex);
    const auto onItsWay = [&] {
        for (const Job& j : s.jobs)
            if (j.path == path && (j.state == JobState::Waiting || j.state == JobState::Writing))
                return true;
        return false;
    };
    return s.changed.wait_until(lock, Clock::now() + timeout, [&] { return !onItsWay(); });
}

bool SaveWriter::Flush(std::chrono::milliseconds timeout) {
    State& s = S();
    std::unique_lock lock(s.mutex);
    s.retryNow = true;
    s.wake.notify_one();
    return s.changed.wait_until(lock, Clock::now() + timeout, [&s] { return s.jobs.empty(); });
}

namespace {
void GiveUpLocked(State& s, const std::string* path) {
    for (auto it = s.jobs.begin(); it != s.jobs.end();) {
        if ((path != nullptr && it->path != *path) || it->state == JobState::Writing) {
            ++it; // the disk has it now; it finishes on its own
            continue;
        }
        Debug::Log("Saves: " + it->path + " was not saved (" +
                   (it->lastError.empty() ? std::string("no time left") : it->lastError) + ")");
        it = s.jobs.erase(it);
    }
    s.changed.notify_all();
}
} // namespace

void SaveWriter::GiveUp(const std::string& path) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    GiveUpLocked(s, &path);
    for (auto r = s.reported.begin(); r != s.reported.end();)
        r = r->first == path ? s.reported.erase(r) : std::next(r);
}

void SaveWriter::FlushForExit(std::chrono::milliseconds timeout) {
    if (Flush(timeout))
        return;
    State& s = S();
    std::lock_guard lock(s.mutex);
    GiveUpLocked(s, nullptr);
    s.reported.clear();
}

std::size_t SaveWriter::Pending() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.jobs.size();
}

bool SaveWriter::HasPending(const std::string& path) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    for (const Job& j : s.jobs)
        if (j.path == path)
            return true;
    return false;
}

std::string SaveWriter::LastFailure() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    for (const Job& j : s.jobs)
        if (j.state == JobState::Blocked || j.state == JobState::SetAside)
            return j.lastError;
    return {};
}

std::vector<std::string> SaveWriter::PendingFiles() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> files;
    for (const Job& j : s.jobs)
        files.push_back(j.path);
    return files;
}

void SaveWriter::SetHeld(bool held) {
    State& s = S();
    {
        std::lock_guard lock(s.mutex);
        s.held = held;
    }
    s.wake.notify_one();
}

void SaveWriter::SetRetryDelay(std::chrono::milliseconds delay) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.retryDelay = delay;
}

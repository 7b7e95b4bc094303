#pragma once
// Whole-file saves (the preference store, replays, the leaderboards) written on one writer thread,
// so the frame that asks for them never waits for the disk and its fsyncs.
//
// - One file at a time, in the order the saves were queued: a later save is never on disk before
//   an earlier one (the finish queues the records before the replay, so a kill between the two
//   leaves the records, never a replay the records do not know).
// - Each save is an AtomicFile write: temporary file, fsync, rename, fsync of the folder. A save
//   of the same file as the last one in the line, still waiting its turn, replaces that one's
//   bytes (the store changed again before the disk got to it); anywhere else in the line it waits
//   its own turn, so whatever is on disk is always the saves up to some point of the line.
// - A save that fails because the disk is full (or a quota or file-size limit is reached, or the
//   device reports an I/O error) is kept and tried again every retryDelay, holding the saves
//   queued after it; its folder is created again when it went missing. Any other failure (a file
//   where the folder should be, no permission) sets that save aside, to be tried again with the
//   next retry, and lets the others go on. Each failure is logged once per file and reason.
// - Tickets tell the game when its saves are safe: IsDone(t) once everything queued up to t is on
//   disk (the results screen shows it).
//
// Thread-safe. A forked child starts with no saves and a writer of its own.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SaveWriter {
public:
    SaveWriter() = delete;

    using Ticket = std::uint64_t; // 0: nothing

    struct Options {
        // Before the file is replaced, what it holds becomes this file (AtomicFile::KeepCopy):
        // the preference store's previous copy. Empty: none.
        std::string keepPreviousAs;
    };
    // Makes the bytes on the writer thread (a replay's samples become its file there); false with
    // a reason gives up that save (logged).
    using Maker = std::function<bool(std::string& bytes, std::string& error)>;

    static Ticket Queue(const std::string& path, std::string bytes, const Options& options);
    static Ticket Queue(const std::string& path, std::string bytes) {
        return Queue(path, std::move(bytes), {});
    }
    static Ticket QueueMade(const std::string& path, Maker make, const Options& options = {});

    // The last ticket handed out (0 before any).
    static Ticket LastQueued();
    // Everything queued up to `ticket` is on disk.
    static bool IsDone(Ticket ticket);
    // Waits until `ticket` is done, or the save holding it up has just failed (false), at most
    // `timeout`. Makes a failed save try again at once rather than at its next retry.
    static bool Wait(Ticket ticket, std::chrono::milliseconds timeout);
    // Waits until `ticket` is done, trying failed saves again at their usual pace meanwhile, at
    // most `timeout`.
    static bool WaitWritten(Ticket ticket, std::chrono::milliseconds timeout);
    // Before a file the game saves is read back (a replay when its level is raced again right
    // away): waits while a save of it is waiting or being written, at most `timeout`. A save that
    // failed is not waited for (the disk is full; the file on disk is the last whole one). True
    // when no save of `path` is on its way.
    static bool WaitFor(const std::string& path, std::chrono::milliseconds timeout);
    // Gives up the saves of `path` not yet on disk, logging that the file was not saved.
    static void GiveUp(const std::string& path);
    // Tries failed saves again at once and waits until nothing is left, at most `timeout`.
    static bool Flush(std::chrono::milliseconds timeout);
    // Flush, then gives up what is still not written, logging each file that is lost: the end of
    // the program (the engine's shut-down).
    static void FlushForExit(std::chrono::milliseconds timeout);

    // Saves not yet on disk (waiting, being written, or failed and waiting to try again).
    static std::size_t Pending();
    // A save of `path` is not on disk yet.
    static bool HasPending(const std::string& path);
    // The last failure of a save still waiting, "" when none is failing.
    static std::string LastFailure();

    // The files of the saves not on disk yet, in the order they will be written (the debug overlay
    // and the tests show it).
    static std::vector<std::string> PendingFiles();
    // While held, the writer starts no save (tests look at the line as the game left it).
    static void SetHeld(bool held);

    static void SetRetryDelay(std::chrono::milliseconds delay);
    static constexpr std::chrono::milliseconds kDefaultRetryDelay{1000};
    static constexpr std::chrono::milliseconds kExitWait{2000};
};

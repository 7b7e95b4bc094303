/*
 * Runs a time-limited search for a fast three-star run, and replays a given track. Search opens a
 * race and leaves it unstepped; a worker is a fork of that process, so it inherits the race at its
 * start and drives its own copy. The worker plans, sends its result back as text through a pipe
 * and exits. The parent gathers the text in a poll loop, decodes it at end of file and updates the
 * best run and the longest unfinished one, which shape the tasks of later workers. Play opens a
 * race of its own and feeds it one track frame by frame.
 */
#include "tools/autopilot/Autopilot.h"

#include "platform/core/Application.h"
#include "tools/autopilot/AutopilotRace.h"
#include "tools/autopilot/Planner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <map>
#include <poll.h>
#include <random>
#include <signal.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The process id keeps two running autopilots apart; clearing first drops leftovers of an earlier
// process with the same id.
std::string TempFolder(const std::string& what) {
    const fs::path dir =
        fs::temp_directory_path() / ("ghostridge-autopilot-" + std::to_string(getpid()) + "-" + what);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return dir.string();
}

// True when r should replace a. Equal stars and equal time give false, so the earlier run stays.
bool Better(const AutopilotRun& a, const PlannerResult& r) {
    // Only finishes count; more stars first, then the time.
    if (!r.finished)
        return false;
    if (!a.finished)
        return true;
    if (r.stars != a.stars)
        return r.stars > a.stars;
    return r.time < a.time;
}

// Writes one header line, then the track's own text. The frame count is left out, since Decode
// gets it from the track.
std::string Encode(const PlannerResult& r) {
    std::ostringstream out;
    out.precision(9); // a float's every bit survives the text
    out << "result " << r.finished << ' ' << r.failed << ' ' << r.stars << ' ' << r.time << ' ' << r.simulated
        << '\n'
        << r.track.ToText();
    return out.str();
}

// On false, r may be partly filled, so the caller must drop it.
bool Decode(const std::string& text, PlannerResult& r) {
    std::istringstream in(text);
    std::string word;
    if (!(in >> word) || word != "result")
        return false;
    int finished = 0, failed = 0;
    if (!(in >> finished >> failed >> r.stars >> r.time >> r.simulated))
        return false;
    r.finished = finished != 0;
    r.failed = failed != 0;
    const size_t nl = text.find('\n');
    std::string error;
    if (nl == std::string::npos || !r.track.Parse(std::string_view(text).substr(nl + 1), error))
        return false;
    r.frames = r.track.FrameCount();
    return true;
}

struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string text;
    std::string what;
};
} // namespace

bool Autopilot::Search(const AutopilotOptions& o, AutopilotRun& best, std::string& error) {
    const double start = Now();
    const double deadline = start + o.budget;
    const std::string work = TempFolder("search");
    AutopilotRace race;
    // Preferences stay in memory; the replays the finishes write land in the worker's folder.
    Application::SetPersistentDataPath(work);
    if (!race.Open(o.chapter, o.level, o.car, "", error))
        return false;
    const std::string label = std::to_string(o.chapter) + "-" + std::to_string(o.level);
    std::mt19937_64 random(o.seed);
    best = AutopilotRun{};
    best.track.carId = o.car;
    PlannerResult deepest; // the furthest run that did not finish, to restart from
    std::map<int, Worker> workers;
    int next = 0;

    // Starts one worker in a slot. The task is drawn before the fork, so the random state advances
    // in the parent and successive workers get different draws. While nothing has finished, with a
    // deepest run over 120 frames and a start run given, 60% of tasks retry the deepest, 28% (0.4
    // x 0.7) follow the start run and 12% are fresh.
    auto launch = [&](int slot) {
        PlannerTask task;
        task.seed = random();
        task.base.carId = o.car;
        std::uniform_real_distribution<double> u(0.0, 1.0);
        std::string what = "fresh";
        if (best.finished && best.stars == 3 && u(random) < 0.75) {
            task.base = best.track;
            // Keeps a random part of the best track and leaves its last 60 frames or more to plan
            // anew. With 1800 frames and a draw of 0.5, 870 are kept and the label says 14 s.
            task.prefixFrames = static_cast<int>(u(random) * std::max(0, best.track.FrameCount() - 60));
            what = "improve from " + std::to_string(task.prefixFrames / 60) + " s";
        } else if (!best.finished && deepest.frames > 120 && u(random) < 0.6) {
            task.base = deepest.track;
            // Backs up 30 to 360 frames, half a second to six, from where that run ended, since
            // its last moments may have doomed it.
            task.prefixFrames =
                std::max(0, deepest.frames - std::uniform_int_distribution<int>(30, 360)(random));
            what = "retry from " + std::to_string(task.prefixFrames / 60) + " s";
        } else if (!best.finished && o.start.FrameCount() > 0 && u(random) < 0.7) {
            task.base = o.start;
            task.base.carId = o.car;
            what = "from the start run";
        } else if (best.finished && best.stars < 3 && u(random) < 0.5) {
            task.base = best.track;
            task.prefixFrames = static_cast<int>(u(random) * std::max(0, best.track.FrameCount() - 60));
            what = "stars from " + std::to_string(task.prefixFrames / 60) + " s";
        }
        task.deadline = deadline;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        // Empties the buffer before the fork, so the child does not inherit pending text that it
        // could print a second time.
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return;
        }
        if (pid == 0) {
            close(fds[0]);
            // If the coordinator dies, the kernel kills the worker too.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // A folder for each slot keeps workers running side by side from overwriting one
            // another's replays.
            const std::string dir = work + "/w" + std::to_string(slot);
            std::error_code ec;
            fs::create_directories(dir, ec);
            Application::SetPersistentDataPath(dir);
            Planner planner(race);
            const std::string text = Encode(planner.Run(task));
            size_t done = 0;
            while (done < text.size()) {
                const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
            // _exit skips destructors and exit handlers, which would act on the copied engine.
            _exit(0);
        }
        // The parent must drop its write end: while it held one, read would never report end of
        // file, and later workers would inherit it.
        close(fds[1]);
        workers[slot] = Worker{pid, fds[0], "", what};
        ++next;
    };

    double lastPrint = start;
    while (true) {
        // No worker starts in the last half second. A slot whose launch failed is tried again on
        // the next pass while others run.
        const bool timeLeft = Now() < deadline - 0.5;
        for (int slot = 0; slot < o.jobs && timeLeft; ++slot)
            if (!workers.count(slot))
                launch(slot);
        if (workers.empty())
            break;
        std::vector<pollfd> fds;
        std::vector<int> slots;
        for (auto& [slot, w] : workers) {
            fds.push_back({w.fd, POLLIN, 0});
            slots.push_back(slot);
        }
        // The half-second limit lets the check for hung workers below run even when no worker
        // sends anything.
        poll(fds.data(), fds.size(), 500);
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            Worker& w = workers[slots[i]];
            char buffer[65536];
            const ssize_t n = read(w.fd, buffer, sizeof buffer);
            // A result longer than the buffer arrives over several passes and is decoded once read
            // returns no more.
            if (n > 0) {
                w.text.append(buffer, static_cast<size_t>(n));
                continue;
            }
            close(w.fd);
            waitpid(w.pid, nullptr, 0);
            PlannerResult r;
            // A worker killed before it wrote leaves an empty text, which Decode refuses, so it
            // adds nothing to the totals.
            if (Decode(w.text, r)) {
                best.simulated += r.simulated;
                ++best.tasks;
                if (Better(best, r)) {
                    best.finished = true;
                    best.stars = r.stars;
                    best.time = r.time;
                    best.track = r.track;
                }
                // Furthest is measured in frames driven, not in distance.
                if (!r.finished && r.frames > deepest.frames)
                    deepest = r;
                if (!o.quiet) {
                    const double wall = Now() - start;
                    // The last figure is simulated seconds over core seconds: 72000 frames after
                    // 10 s with 4 jobs give 1200 / 40, or 30x.
                    std::printf("[autopilot] %s car %d %5.1f s  task %d (%s): %s %.2f s %d stars | best %s  "
                                "%.0fx real time a core\n",
                                label.c_str(), o.car, wall, best.tasks, w.what.c_str(),
                                r.finished ? "finish"
                                : r.failed ? "dead"
                                           : "stopped",
                                r.time, r.stars,
                                best.finished ? (std::to_string(best.time).substr(0, 6) + " s " +
                                                 std::to_string(best.stars) + " stars")
                                                    .c_str()
                                              : "none",
                                best.simulated / 60.0 / (wall * o.jobs));
                    std::fflush(stdout);
                    lastPrint = Now();
                }
            }
            // w refers into the map and must not be used after this; fds and slots are copies, so
            // the loop can go on.
            workers.erase(slots[i]);
        }
        // Planners stop by themselves at the deadline; one that hangs is stopped here.
        if (Now() > deadline + 5.0)
            for (auto& [slot, w] : workers)
                kill(w.pid, SIGKILL);
        (void)lastPrint;
    }
    best.wallSeconds = Now() - start;
    race.Close();
    std::error_code ec;
    fs::remove_all(work, ec);
    // True even when no run finished; callers tell that from best.finished.
    return true;
}

bool Autopilot::Play(int chapter, int level, const InputTrack& track, const std::string& ghostFile,
                     AutopilotRun& result, std::string& error) {
    const std::string work = TempFolder("play");
    AutopilotRace race;
    // A fresh player: no replay of their own, so the finish is saved by the game's writer, into
    // a folder of our own (never the player's real data folder).
    if (!race.Open(chapter, level, track.carId, work, error))
        return false;
    result = AutopilotRun{};
    result.track = track;
    const int frames = track.FrameCount();
    RaceState s;
    for (int f = 0; f < frames; ++f) {
        const InputRun r = track.At(f);
        race.Step(r.throttle, r.pitch);
        s = race.State();
        if (s.finished || s.failed)
            break;
    }
    // Let the end of the frame save what the finish wrote.
    race.Step(0, 0);
    // The result uses the state from before the extra step, while simulated counts that step: a
    // finish on step 1800 gives 1801.
    result.finished = s.finished;
    result.stars = s.stars;
    result.time = s.time;
    result.simulated = race.frame();
    race.Close();
    if (!ghostFile.empty()) {
        const fs::path written =
            fs::path(work) / "Editor" / "Replay" /
            ("Replay_" + std::to_string(chapter) + "_" + std::to_string(level) + ".json");
        std::error_code ec;
        if (!s.finished || !fs::is_regular_file(written, ec)) {
            error = "the run did not finish, so the game saved no replay";
            fs::remove_all(work, ec);
            return false;
        }
        // A failure to make the folder is not tested here: copy_file overwrites ec and fails
        // itself when the folder is missing.
        fs::create_directories(fs::path(ghostFile).parent_path(), ec);
        fs::copy_file(written, ghostFile, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = ghostFile + ": " + ec.message();
            fs::remove_all(work, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return true;
}

// ghostridge-autopilot: finds a fast run of a level that takes all three stars, by search over
// input sequences in the game's own deterministic race, and writes its inputs.
#include "platform/core/Debug.h"
#include "tools/InputTrack.h"
#include "tools/autopilot/Autopilot.h"
#include "tools/autopilot/AutopilotRace.h"
#include "tools/autopilot/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace {
// Printed exactly as laid out here. It also describes the result line and the exit statuses, so a
// change to either in main has to be made here too.
constexpr std::string_view kUsage =
    R"(Usage: ghostridge-autopilot --level C-L [--map FILE] [--car N] [--budget SECONDS] [--jobs N]
                            [--seed N] [--start FILE] [--out FILE] [--ghost FILE] [--robust SHARE]
                            [--quiet]
       ghostridge-autopilot --level C-L [--map FILE] --play FILE [--ghost FILE] [--trace]
Searches the race of level C-L (chapter-level) with car N (default 6) for the fastest run that
takes all three stars, printing progress, and reports the best time.

  --map FILE        race this map file in the slot (scenery, files) of level C-L

  --budget SECONDS  wall time of the search (default 60); with no three-star finish by then it
                    searches on until it has one or has done what the budget does on an idle
                    machine (800x real time a core), at most ten times the budget
  --jobs N          planners at once, one process each (default: every core this process may use)
  --seed N          seed of the search (default 1)
  --out FILE        write the best run's inputs (the level's proven run)
  --ghost FILE      drive the best run once more and save it with the game's replay writer there
  --start FILE      begin from the inputs in FILE (say, another car's run) where they work
  --robust SHARE    keep only three-star runs of which at least SHARE (0 to 1) of 50 copies, each
                    change of their inputs up to 0.1 s late, still take three stars (default 0)
  --play FILE       no search: drive the inputs in FILE and report the result
  --trace           with --play: print the car's state every 0.1 s

The last line is "result C-L car N: finish|none TIME s STARS stars, budget B s, jobs J, ...".
Exit status: 0 a finish with three stars, 1 no such run found, 2 bad usage or content.
)";

// Returns the exit status for bad usage, so a caller can report and leave main in one statement.
// The message goes to stderr, which keeps stdout for results.
int Usage(const std::string& message) {
    std::cerr << "ghostridge-autopilot: " << message << "\nTry 'ghostridge-autopilot --help'.\n";
    return 2;
}

} // namespace

// Reads the options, then takes one of two paths: with --play it drives a given track once and
// reports it, otherwise it searches, drives the best run again to confirm it, and only then writes
// the inputs and the result line. Options are checked as they are read, so the first bad one ends
// the program before any race is opened.
int main(int argc, char** argv) {
    using namespace CommandLine;
    AutopilotOptions o;
    // Set before the options are read, so that --jobs can replace it.
    o.jobs = CoresGiven();
    std::string out, ghost, play;
    bool trace = false;
    bool haveLevel = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Takes the argument after the option and moves i past it, so the loop does not read the
        // value as an option of its own. At the end of the list it returns false and leaves v as
        // it was.
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc)
                return false;
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--trace") {
            trace = true;
        } else if (a == "--level") {
            // The value is fetched before it is parsed, here and in the options below, so a
            // missing value and a malformed one give the same message. "2-5" gives chapter 2,
            // level 5, while "2-9" and "2-" are refused.
            if (!value(v) || !ParseLevel(v, o.chapter, o.level))
                return Usage("--level needs C-L, a chapter from 1 and a level from 1 to 8");
            haveLevel = true;
        } else if (a == "--map") {
            if (!value(v) || v.empty())
                return Usage("--map needs a map file");
            // Kept for the whole process rather than in the options, so the search, the confirming
            // drive and --play all race the same map.
            AutopilotRace::SetMapFile(std::string(v));
        } else if (a == "--car") {
            if (!value(v) || !ParseInt(v, o.car) || o.car < 1)
                return Usage("--car needs a car number");
        } else if (a == "--budget") {
            int seconds = 0;
            // The upper limit is one day, 86400 seconds.
            if (!value(v) || !ParseInt(v, seconds) || seconds < 1 || seconds > 24 * 3600)
                return Usage("--budget needs whole seconds, at least 1");
            o.budget = seconds;
        } else if (a == "--jobs") {
            if (!value(v) || !ParseInt(v, o.jobs) || o.jobs < 1 || o.jobs > 256)
                return Usage("--jobs needs a number from 1 to 256");
        } else if (a == "--seed") {
            int seed = 0;
            if (!value(v) || !ParseInt(v, seed))
                return Usage("--seed needs a number");
            // A negative seed is accepted and wraps to a large unsigned number: -1 becomes the
            // highest 64-bit value. It is still a fixed seed.
            o.seed = static_cast<uint64_t>(seed);
        } else if (a == "--out") {
            if (!value(v))
                return Usage("--out needs a file");
            out = v;
        } else if (a == "--ghost") {
            if (!value(v))
                return Usage("--ghost needs a file");
            ghost = v;
        } else if (a == "--start") {
            std::string error;
            if (!value(v))
                return Usage("--start needs a file");
            // The file is loaded at once, so an unreadable one stops the program before the
            // search. Its car number is not copied to the options: the car searched with stays the
            // default or the one from --car.
            if (!o.start.LoadFile(std::string(v), error))
                return Usage(error);
        } else if (a == "--robust") {
            // strtod needs a terminated string, which a string_view does not promise; a missing
            // value becomes empty text and is refused below.
            const std::string text = value(v) ? std::string(v) : "";
            char* end = nullptr;
            const double share = std::strtod(text.c_str(), &end);
            // The parse must reach the end of the text, so "0.5x" is refused. The range test is
            // written as a negation because strtod accepts "nan", and every comparison with NaN is
            // false.
            if (text.empty() || *end != '\0' || !(share >= 0 && share <= 1))
                return Usage("--robust needs a share from 0 to 1");
            o.robust = share;
        } else if (a == "--play") {
            if (!value(v))
                return Usage("--play needs a file");
            play = v;
        } else {
            return Usage("unknown option '" + std::string(a) + "'");
        }
    }
    if (!haveLevel)
        return Usage("--level C-L is required");
    Debug::SetEchoToStderr(false);

    const std::string label = std::to_string(o.chapter) + "-" + std::to_string(o.level);
    AutopilotRun best;
    std::string error;
    // Playing a file takes precedence: the search options are still checked, but no search runs.
    if (!play.empty()) {
        InputTrack track;
        if (!track.LoadFile(play, error))
            return Usage(error);
        // The track names its own car, so --car has no effect here; the copy makes the result line
        // show the car that the track was made for.
        o.car = track.carId;
        if (!Autopilot::Play(o.chapter, o.level, track, ghost, best, error, trace ? stdout : nullptr)) {
            std::cerr << "ghostridge-autopilot: " << error << "\n";
            return 2;
        }
        std::printf("result %s car %d: %s %.2f s %d stars, played %s\n", label.c_str(), o.car,
                    best.finished ? "finish" : "none", best.time, best.stars, play.c_str());
        // A run that was driven but did not finish with three stars gives 1, which scripts can
        // tell from the 2 of a run that could not be driven.
        return best.finished && best.stars == 3 ? 0 : 1;
    }
    // False means an error and ends with 2. A search that merely found no finish is told by
    // best.finished, and still reaches the result line.
    if (!Autopilot::Search(o, best, error)) {
        std::cerr << "ghostridge-autopilot: " << error << "\n";
        return 2;
    }
    // The best run once more in a fresh race: the same inputs must give the same run.
    AutopilotRun check;
    // This drive also receives the ghost path, so the saved replay comes from the confirming run.
    // Without a finish there is nothing to confirm, and no ghost is asked for.
    if (best.finished && !Autopilot::Play(o.chapter, o.level, best.track, ghost, check, error)) {
        std::cerr << "ghostridge-autopilot: " << error << "\n";
        return 2;
    }
    // The times are compared exactly, with no tolerance, because a deterministic race fed the same
    // inputs must give the same number. The test stands before the writing of --out, so inputs
    // that do not repeat are not saved there.
    if (best.finished && (check.time != best.time || check.stars != best.stars || !check.finished)) {
        std::cerr << "ghostridge-autopilot: the best run did not repeat: " << check.time << " s, "
                  << check.stars << " stars against " << best.time << " s, " << best.stars << " stars\n";
        return 2;
    }
    // A negative count leaves the robustness out of both the file comment and the result line.
    const std::string robustness = best.robustCopies < 0
                                       ? ""
                                       : ", robustness " + std::to_string(best.robustCopies) + "/" +
                                             std::to_string(Autopilot::kRobustCopies);
    // Any finish is written, even one with fewer than three stars, though the exit status is then
    // 1. Without a finish the file is left alone.
    if (!out.empty() && best.finished) {
        char comment[200];
        // snprintf cuts the text to fit the buffer, so a long label or budget cannot overrun it.
        std::snprintf(comment, sizeof comment,
                      "level %s car %d: finish %.2f s, %d stars (autopilot, budget %.0f s%s)", label.c_str(),
                      o.car, best.time, best.stars, o.budget, robustness.c_str());
        if (!best.track.SaveFile(out, comment, error)) {
            std::cerr << "ghostridge-autopilot: " << error << "\n";
            return 2;
        }
    }
    // Frames become race seconds at 60 a second, then are shared over wall time and jobs. For
    // example, 2,880,000 frames are 48,000 seconds of race; in 60 seconds of wall time that is
    // 800x with one job and 200x with four.
    const double speed = best.simulated / 60.0 / (best.wallSeconds * o.jobs);
    std::printf("result %s car %d: %s %.2f s %d stars, budget %.0f s, jobs %d, tasks %d, %.0f s of race "
                "simulated, %.0fx real time a core%s\n",
                label.c_str(), o.car, best.finished ? "finish" : "none", best.time, best.stars, o.budget,
                o.jobs, best.tasks, best.simulated / 60.0, speed, robustness.c_str());
    return best.finished && best.stars == 3 ? 0 : 1;
}

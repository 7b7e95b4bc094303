// ghostridge-players: rates a level by simulated players of rising skill (holds the throttle,
// throttle only, a person, the autopilot) and the proven run's robustness, in the game's own
// headless race.
#include "platform/core/Debug.h"
#include "tools/autopilot/AutopilotRace.h"
#include "tools/autopilot/CommandLine.h"
#include "tools/autopilot/ForkPool.h"
#include "tools/players/Players.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {
constexpr std::string_view kUsage =
    R"(Usage: ghostridge-players --level C-L [--car N] [--only LIST] [--jobs N] [--seed N]
                         [--tries N] [--copies N] [--s1-budget SECONDS] [--proven FILE]
                         [--map FILE] [--save-try FILE]
Rates level C-L (chapter-level) with car N (default 6) by simulated players and prints a line for
each:
  S0          holds the throttle: full throttle, no pitch
  S1          throttle only: the best throttle on/off pattern the autopilot's search finds
              without pitching the car
  S2          a person: tries with a reaction delay of 0.2 s, at least 0.1 s between changes of
              the keys and up to 0.1 s of noise on the timing of each; the share that finish with
              three stars, the best and the median time
  S3          the autopilot: the level's proven run
  robustness  copies of the proven run with each change of its inputs up to 0.1 s late at
              random: the share that still finish with three stars

  --only LIST        the parts to rate, from S0,S1,S2,S3,robustness (default: all)
  --jobs N           races at once, one process each (default: every core this process may use)
  --seed N           seed of the tries, the search and the delays (default 1)
  --tries N          the person's tries (default 20)
  --copies N         delayed copies of the proven run (default 50)
  --s1-budget SECS   wall time of the throttle-only search (default 20)
  --proven FILE      the proven run's inputs (default: beside the level's map)
  --map FILE         race the map in FILE (a level map's JSON) in level C-L's place
  --save-try FILE    write the person's fastest three-star try (else the first) there
  --save-tries DIR   write every try of the person there (try1.inputs, ...)
  --save-s1 FILE     write the best throttle-only run there

Lines: "S0 C-L car N: finish|dead TIME s STARS stars, medal M", "S2 C-L car N: K/T three-star,
best B s, median D s, ...", "robustness C-L car N: K/C three-star, ...". Each ends with the seconds
of CPU it took.
Exit status: 0 rated, 2 bad usage or content.
)";

// Indexed by RunOutcome::medal, so the order must stay 0 none, 1 bronze, 2 silver, 3 gold.
const char* const kMedals[] = {"none", "bronze", "silver", "gold"};

// Returns the exit status for bad usage, so main can end with `return Usage(...)`. The message
// goes to stderr, leaving stdout to the result lines.
int Usage(const std::string& message) {
    std::cerr << "ghostridge-players: " << message << "\nTry 'ghostridge-players --help'.\n";
    return 2;
}

// Makes the text shared by the S0, S1 and S3 lines, such as "dead 12.34 s 1 stars, medal none at
// 310 m". A medal outside 0 to 3 is shown as "none" rather than read past the table.
std::string Describe(const RunOutcome& r) {
    char line[160];
    std::snprintf(line, sizeof line, "%s %.2f s %d stars, medal %s", r.finished ? "finish" : "dead", r.time,
                  r.stars, kMedals[r.medal < 0 || r.medal > 3 ? 0 : r.medal]);
    // Only an unfinished run says where it ended. The text is appended at the terminating zero of
    // the first part, and the size passed is what is left of the buffer.
    if (!r.finished)
        std::snprintf(line + std::strlen(line), sizeof line - std::strlen(line), " at %.0f m", r.z);
    return line;
}

// Turns a list such as "S0,S2" into the part flags. All flags are cleared first, so the list
// replaces the defaults, and a second --only replaces the first. On false some flags may already
// be set; main then exits without using them.
bool ParseParts(std::string_view list, PlayersOptions& o) {
    o.s0 = o.s1 = o.s2 = o.s3 = o.robustness = false;
    while (!list.empty()) {
        // Without a comma this is npos, and substr then takes the whole rest of the list as the
        // last part.
        const size_t comma = list.find(',');
        const std::string_view part = list.substr(0, comma);
        if (part == "S0")
            o.s0 = true;
        else if (part == "S1")
            o.s1 = true;
        else if (part == "S2")
            o.s2 = true;
        else if (part == "S3")
            o.s3 = true;
        else if (part == "robustness")
            o.robustness = true;
        else
            return false;
        // One trailing comma is accepted: "S0," leaves an empty list and the loop ends. An empty
        // part before another comma, as in "S0,,S1", matches no name and is refused.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    // An empty argument never enters the loop, so every flag is still off and it is refused here.
    return o.s0 || o.s1 || o.s2 || o.s3 || o.robustness;
}
} // namespace

// Works in four steps: read the options, let Players::Rate fill the report, print a line for each
// part, then write the files asked for. Bad options are refused before any race is run. Results
// are printed before saving, so a file that can't be written ends with status 2 but still leaves
// the ratings on stdout.
int main(int argc, char** argv) {
    using namespace CommandLine;
    PlayersOptions o;
    // Set before the options are read so that --jobs overrides it; PlayersOptions itself defaults
    // to one job.
    o.jobs = CoresGiven();
    std::string map, saveTry, saveTries, saveS1;
    bool haveLevel = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        std::string_view v;
        // Takes the argument after the option into v and moves i onto it, so the loop doesn't read
        // it again as an option. Whatever follows is taken, even if it starts with dashes; false
        // means the command line has ended.
        auto value = [&] {
            if (i + 1 >= argc)
                return false;
            v = argv[++i];
            return true;
        };
        // Reads the value, parses it and checks that it lies in lo..hi, both ends included. `out`
        // may already hold a number that fails the range check, which does no harm because every
        // caller then returns from main.
        auto number = [&](int& out, int lo, int hi) {
            return value() && ParseInt(v, out) && out >= lo && out <= hi;
        };
        // Holds the parsed int for --seed and --s1-budget, whose option fields are a uint64_t and
        // a double.
        int n = 0;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--level") {
            if (!value() || !ParseLevel(v, o.chapter, o.level))
                return Usage("--level needs C-L, a chapter from 1 and a level from 1 to 8");
            haveLevel = true;
        } else if (a == "--car") {
            if (!number(o.car, 1, 1000))
                return Usage("--car needs a car number");
        } else if (a == "--only") {
            if (!value() || !ParseParts(v, o))
                return Usage("--only needs a list of S0, S1, S2, S3 and robustness");
        } else if (a == "--jobs") {
            if (!number(o.jobs, 1, 256))
                return Usage("--jobs needs a number from 1 to 256");
        } else if (a == "--seed") {
            if (!number(n, 0, 1 << 30))
                return Usage("--seed needs a number");
            o.seed = static_cast<uint64_t>(n);
        } else if (a == "--tries") {
            // The limit of 1000 also keeps the tries of different seeds apart: TrySeed gives seed
            // 1 the values 1001 to 2000 and seed 2 starts at 2001.
            if (!number(o.tries, 1, 1000))
                return Usage("--tries needs a number from 1 to 1000");
        } else if (a == "--copies") {
            if (!number(o.copies, 1, 10000))
                return Usage("--copies needs a number from 1 to 10000");
        } else if (a == "--s1-budget") {
            if (!number(n, 1, 24 * 3600))
                return Usage("--s1-budget needs whole seconds, at least 1");
            o.s1Budget = n;
        } else if (a == "--proven") {
            if (!value())
                return Usage("--proven needs a file");
            o.proven = v;
        } else if (a == "--map") {
            if (!value())
                return Usage("--map needs a file");
            map = v;
        } else if (a == "--save-s1") {
            if (!value())
                return Usage("--save-s1 needs a file");
            saveS1 = v;
        } else if (a == "--save-tries") {
            if (!value())
                return Usage("--save-tries needs a folder");
            saveTries = v;
        } else if (a == "--save-try") {
            if (!value())
                return Usage("--save-try needs a file");
            saveTry = v;
        } else {
            return Usage("unknown option '" + std::string(a) + "'");
        }
    }
    // The options start at level 1-1, so without this check a forgotten --level would quietly rate
    // that level.
    if (!haveLevel)
        return Usage("--level C-L is required");
    Debug::SetEchoToStderr(false);
    // PlayersOptions has no field for the map, so it is handed to AutopilotRace directly, and this
    // has to come before Players::Rate. It is empty when --map was not given.
    AutopilotRace::SetMapFile(map);
    // Checked after the loop because --only may come later on the command line than the save
    // options. The message covers --save-tries as well.
    if ((!saveTry.empty() || !saveTries.empty()) && !o.s2)
        return Usage("--save-try needs the person's tries (S2)");

    PlayersReport report;
    std::string error;
    const double wall = ForkPool::Now();
    if (!Players::Rate(o, report, error)) {
        std::cerr << "ghostridge-players: " << error << "\n";
        return 2;
    }
    // The start of each printed line after its part name, for example "1-3 car 6: ".
    const std::string head =
        std::to_string(o.chapter) + "-" + std::to_string(o.level) + " car " + std::to_string(o.car) + ": ";
    if (o.s0)
        std::printf("S0 %s%s (%.1f s CPU)\n", head.c_str(), Describe(report.s0).c_str(), report.cpu[0]);
    if (o.s1)
        std::printf("S1 %s%s, throttle only, budget %.0f s, jobs %d (%.1f s CPU)\n", head.c_str(),
                    Describe(report.s1).c_str(), o.s1Budget, o.jobs, report.cpu[1]);
    // Null when no try took three stars. It is fetched outside the S2 block because the saving
    // below needs it too, and the report must not change while it is in use.
    const PersonTry* best = report.BestTry();
    if (o.s2) {
        const float median = report.MedianTime();
        int medianMedal = 0;
        // MedianTime gives the time of an actual try, not an average: for 30, 31, 33 and 35 s it
        // is 31. An exact comparison therefore finds that try. With no three-star try nothing
        // matches and the medal stays "none".
        for (const PersonTry& t : report.tries)
            if (t.outcome.threeStars() && t.outcome.time == median)
                medianMedal = t.outcome.medal;
        // One entry per try in seed order: " 31.25" is a three-star time, " f2*@410" a finish with
        // two stars at 410 m, and " x1*@120" a run that ended unfinished at 120 m with one star.
        std::ostringstream times;
        for (const PersonTry& t : report.tries) {
            char one[32];
            if (t.outcome.threeStars())
                std::snprintf(one, sizeof one, " %.2f", t.outcome.time);
            else
                std::snprintf(one, sizeof one, " %s%d*@%.0f", t.outcome.finished ? "f" : "x", t.outcome.stars,
                              t.outcome.z);
            times << one;
        }
        std::printf("S2 %s%d/%zu three-star, best %.2f s, median %.2f s, medal %s (best) and %s (median); "
                    "tries:%s (%.1f s CPU)\n",
                    head.c_str(), report.ThreeStarTries(), report.tries.size(),
                    best ? best->outcome.time : 0.0f, median, kMedals[best ? best->outcome.medal : 0],
                    kMedals[medianMedal], times.str().c_str(), report.cpu[2]);
    }
    // A missing proven run is reported here as "none" and does not change the exit status; the
    // robustness line is then left out.
    if (o.s3) {
        if (report.haveProven)
            std::printf("S3 %s%s, the proven run (%.1f s CPU)\n", head.c_str(), Describe(report.s3).c_str(),
                        report.cpu[3]);
        else
            std::printf("S3 %snone, no proven run\n", head.c_str());
    }
    // Delays are counted in frames at 60 a second, so the default of 6 frames prints as 0.10 s.
    if (o.robustness && report.haveProven)
        std::printf("robustness %s%d/%d three-star, each change up to %.2f s late (%.1f s CPU)\n",
                    head.c_str(), report.robustCopies, o.copies, o.maxDelayFrames / 60.0, report.cpu[4]);
    std::printf("rated %s%.1f s wall, %.0f s of race simulated\n", head.c_str(), ForkPool::Now() - wall,
                report.simulatedFrames / 60.0);

    // The track has no frames when there is no throttle-only run to save; no file is written then
    // and the program carries on.
    if (!saveS1.empty() && report.s1Track.FrameCount() > 0 &&
        !report.s1Track.SaveFile(saveS1, "the best throttle-only run", error)) {
        std::cerr << "ghostridge-players: " << error << "\n";
        return 2;
    }
    // The folder test sits in the loop condition, so without --save-tries the body never runs.
    // File names count from 1, like the try numbers in the comments.
    for (size_t i = 0; !saveTries.empty() && i < report.tries.size(); ++i) {
        const PersonTry& t = report.tries[i];
        char comment[160];
        // The seed is cast because %llu needs an unsigned long long, and uint64_t is a different
        // type on some platforms.
        std::snprintf(comment, sizeof comment,
                      "level %d-%d car %d: person try %zu (seed %llu): %s %.2f s, %d stars", o.chapter,
                      o.level, o.car, i + 1, static_cast<unsigned long long>(t.seed),
                      t.outcome.finished ? "finish" : "dead", t.outcome.time, t.outcome.stars);
        if (!t.track.SaveFile(saveTries + "/try" + std::to_string(i + 1) + ".inputs", comment, error)) {
            std::cerr << "ghostridge-players: " << error << "\n";
            return 2;
        }
    }
    // Without a three-star try the first one is written, so the file still shows how the person
    // drove.
    if (!saveTry.empty() && !report.tries.empty()) {
        const PersonTry& t = best ? *best : report.tries.front();
        size_t index = 0;
        // Finds the try's number by comparing addresses. The loop has no bound of its own, so t
        // must be an element of report.tries and not a copy; BestTry has to point into that
        // vector.
        while (&report.tries[index] != &t)
            ++index;
        char comment[240];
        std::snprintf(comment, sizeof comment,
                      "level %d-%d car %d: person try %zu of %zu (seed %llu): %s %.2f s, %d stars; %d of %zu "
                      "three-star, best %.2f s, median %.2f s",
                      o.chapter, o.level, o.car, index + 1, report.tries.size(),
                      static_cast<unsigned long long>(t.seed), t.outcome.finished ? "finish" : "dead",
                      t.outcome.time, t.outcome.stars, report.ThreeStarTries(), report.tries.size(),
                      best ? best->outcome.time : 0.0f, report.MedianTime());
        if (!t.track.SaveFile(saveTry, comment, error)) {
            std::cerr << "ghostridge-players: " << error << "\n";
            return 2;
        }
    }
    return 0;
}

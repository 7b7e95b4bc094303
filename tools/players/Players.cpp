/*
 * Rates one level by having several kinds of player drive it and gathering their outcomes, CPU
 * time and simulated frames in a report. Rate first runs the throttle-only search, which must be
 * over before the shared race is opened. Single runs and the simulated persons' tries then drive
 * forked copies of that race, so each begins from the same start. A person's try comes back from
 * its child as text, written by EncodeTry and read by DecodeTry. The stored run is loaded once and
 * serves both its own drive and the robustness check.
 */
#include "tools/players/Players.h"

#include "platform/core/Application.h"
#include "platform/core/Resources.h"
#include "tools/autopilot/Autopilot.h"
#include "tools/autopilot/AutopilotRace.h"
#include "tools/autopilot/ForkPool.h"
#include "tools/players/Person.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {
// CPU seconds of this process and of its children that have been waited for.
double CpuSeconds() {
    // A running total, so callers subtract an earlier reading. Children still running are not in
    // it, which is why readings are taken after the work has been waited for.
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        total += static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                 static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    }
    return total;
}

RunOutcome Outcome(const AutopilotRace& race, const RaceState& s, bool dead) {
    RunOutcome o;
    o.finished = s.finished;
    o.failed = dead;
    o.stars = s.stars;
    o.time = s.time;
    // Medals are only looked up for three-star runs; other runs get 0.
    o.medal = o.threeStars() ? race.Medal(s.time) : 0;
    o.z = s.position.z;
    return o;
}

// Drives the track in a forked copy of the race, leaving the race here at its start.
RunOutcome DriveInChild(AutopilotRace& race, const InputTrack& track) {
    RunOutcome failed;
    failed.failed = true;
    return RunInChild(failed, [&] {
        const RunEnd end = race.DriveTrack(track);
        return Outcome(race, end.state, end.dead);
    });
}

std::string EncodeTry(const PersonResult& r, const RunOutcome& o) {
    std::ostringstream out;
    // Nine significant digits bring a float back unchanged, so times compare the same after the
    // trip through text.
    out.precision(9);
    out << "try " << o.finished << ' ' << o.failed << ' ' << o.stars << ' ' << o.time << ' ' << o.medal << ' '
        << o.z << ' ' << r.simulated << '\n'
        << r.track.ToText();
    return out.str();
}

// Can return false with `t` partly filled, so callers decode into a scratch try and keep it only
// on success.
bool DecodeTry(const std::string& text, PersonTry& t, long long& simulated) {
    std::istringstream in(text);
    std::string word;
    int finished = 0, failed = 0;
    if (!(in >> word) || word != "try" ||
        !(in >> finished >> failed >> t.outcome.stars >> t.outcome.time >> t.outcome.medal >> t.outcome.z >>
          simulated))
        return false;
    t.outcome.finished = finished != 0;
    t.outcome.failed = failed != 0;
    // The numbers take up exactly the first line; everything after its newline is the track.
    const size_t nl = text.find('\n');
    std::string error;
    return nl != std::string::npos && t.track.Parse(std::string_view(text).substr(nl + 1), error);
}
} // namespace

int PlayersReport::ThreeStarTries() const {
    return static_cast<int>(
        std::count_if(tries.begin(), tries.end(), [](const PersonTry& t) { return t.outcome.threeStars(); }));
}

const PersonTry* PlayersReport::BestTry() const {
    const PersonTry* best = nullptr;
    // The strict comparison lets the earlier try win a tie. The result points into `tries`, so it
    // lasts only while that vector is unchanged, and it is null when no try got three stars.
    for (const PersonTry& t : tries)
        if (t.outcome.threeStars() && (!best || t.outcome.time < best->outcome.time))
            best = &t;
    return best;
}

float PlayersReport::MedianTime() const {
    std::vector<float> times;
    for (const PersonTry& t : tries)
        if (t.outcome.threeStars())
            times.push_back(t.outcome.time);
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    // The lower middle for an even count: of 30, 31, 33 and 40 the index is (4 - 1) / 2 = 1,
    // giving 31, a time that was really driven.
    return times[(times.size() - 1) / 2];
}

bool Players::Rate(const PlayersOptions& o, PlayersReport& report, std::string& error) {
    report = PlayersReport{};

    // S1 first: the search opens and closes races of its own, and one engine lives at a time.
    if (o.s1) {
        const double cpu = CpuSeconds();
        AutopilotOptions search;
        search.chapter = o.chapter;
        search.level = o.level;
        search.car = o.car;
        search.budget = o.s1Budget;
        search.jobs = o.jobs;
        search.seed = o.seed;
        search.quiet = true;
        search.throttleOnly = true;
        AutopilotRun best;
        if (!Autopilot::Search(search, best, error))
            return false;
        report.simulatedFrames += best.simulated;
        if (best.finished) {
            // The best throttle pattern once more in a fresh race, for its medal under this
            // level's limits (and to be sure it is what the search saw).
            AutopilotRun check;
            if (!Autopilot::Play(o.chapter, o.level, best.track, "", check, error))
                return false;
            report.s1Track = best.track;
            report.s1.finished = check.finished;
            report.s1.stars = check.stars;
            report.s1.time = check.time;
        } else {
            report.s1.failed = true;
        }
        report.cpu[1] = CpuSeconds() - cpu;
    }

    const std::string work = Autopilot::TempFolder("players");
    Application::SetPersistentDataPath(work);
    AutopilotRace race;
    if (!race.Open(o.chapter, o.level, o.car, "", error))
        return false;
    // The medal had to wait until here, since it is the open race that knows the level's limits.
    if (report.s1.threeStars())
        report.s1.medal = race.Medal(report.s1.time);

    if (o.s0) {
        const double cpu = CpuSeconds();
        InputTrack hold;
        hold.carId = o.car;
        hold.runs.push_back({1, 1.0f, 0.0f});
        report.s0 = DriveInChild(race, hold);
        report.cpu[0] = CpuSeconds() - cpu;
    }

    InputTrack proven;
    if (o.s3 || o.robustness) {
        const std::string path = !o.proven.empty()
                                     ? o.proven
                                     : Resources::root() + "/MapObject/Map/Map" + std::to_string(o.chapter) +
                                           "_" + std::to_string(o.level) + ".inputs";
        // A run named in the options must load or the rating fails, while a level's own file that
        // is absent or unreadable only leaves haveProven false, and the parts that need it are
        // skipped.
        if (!o.proven.empty()) {
            if (!proven.LoadFile(path, error))
                return false;
            report.haveProven = true;
        } else {
            std::string why; // a level not proven yet has no run to drive
            report.haveProven = fs::is_regular_file(path) && proven.LoadFile(path, why);
        }
        if (report.haveProven && proven.carId != o.car) {
            error = path + ": a run of car " + std::to_string(proven.carId) + ", not car " +
                    std::to_string(o.car);
            return false;
        }
    }
    if (o.s3 && report.haveProven) {
        const double cpu = CpuSeconds();
        report.s3 = DriveInChild(race, proven);
        report.cpu[3] = CpuSeconds() - cpu;
    }

    ForkPool pool(o.jobs);
    // Called inside each child, so that tries running side by side keep their saved data in
    // separate folders.
    auto inOwnFolder = [&](int slot) {
        const std::string dir = work + "/w" + std::to_string(slot);
        std::error_code ec;
        fs::create_directories(dir, ec);
        Application::SetPersistentDataPath(dir);
    };
    if (o.s2) {
        const double cpu = CpuSeconds();
        // Sized before any launch, because the slots are filled by index in whatever order the
        // children end. A negative count gives no tries.
        report.tries.resize(static_cast<size_t>(std::max(0, o.tries)));
        for (int i = 0; i < o.tries; ++i) {
            PersonTry& slotTry = report.tries[static_cast<size_t>(i)];
            slotTry.seed = TrySeed(o.seed, i);
            // Stands until a readable result arrives, so a try whose text cannot be decoded counts
            // as failed.
            slotTry.outcome.failed = true;
            const uint64_t seed = slotTry.seed;
            pool.Launch(
                [&, seed](int slot) {
                    inOwnFolder(slot);
                    PersonOptions po;
                    po.seed = seed;
                    Person person(race, po);
                    PersonResult r = person.Drive();
                    r.track.carId = o.car;
                    return EncodeTry(r, Outcome(race, r.end.state, r.end.dead));
                },
                [&, i](const std::string& text) {
                    PersonTry t;
                    // The text does not carry the seed, so it is copied over before the whole
                    // entry is replaced.
                    t.seed = report.tries[static_cast<size_t>(i)].seed;
                    long long simulated = 0;
                    if (DecodeTry(text, t, simulated)) {
                        report.tries[static_cast<size_t>(i)] = t;
                        report.simulatedFrames += simulated;
                    }
                });
        }
        // Needed before the CPU reading and before `tries` can be relied on, as the results are
        // stored by the callbacks.
        pool.Wait();
        report.cpu[2] = CpuSeconds() - cpu;
    }

    if (o.robustness && report.haveProven) {
        const double cpu = CpuSeconds();
        report.robustCopies = Autopilot::Robustness(race, proven, o.copies, o.maxDelayFrames, o.seed, o.jobs);
        report.cpu[4] = CpuSeconds() - cpu;
    }
    race.Close();
    // Taking an error code keeps a folder that cannot be removed from failing a finished rating.
    std::error_code ec;
    fs::remove_all(work, ec);
    return true;
}

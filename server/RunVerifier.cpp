/*
 * Decides whether a submitted run is real by driving its inputs again and comparing the outcome
 * with what was claimed. Load must succeed first: it fills the tables of level and car digests
 * that Verify checks a run against. Verify does these cheap comparisons, then hands over to Drive,
 * which checks the submitted replay's outline, simulates the race and compares the two sample by
 * sample. The first mismatch ends the work with a rejected Verdict carrying a reason, and an
 * accepted one is filled from the drive, not from the claims.
 */
#include "server/RunVerifier.h"

#include "app/components/GameComponents.h"
#include "platform/core/Engine.h"
#include "platform/core/JSONBinary.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "race/CarManager.h"
#include "race/GameCon.h"
#include "race/GroundManager.h"
#include "race/HeadlessRace.h"
#include "race/MapInfo.h"
#include "race/RaceContent.h"
#include "race/RunInputs.h"
#include "server/Requests.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {
// A value as the replay file keeps it: a float rounded to 7 significant digits.
float Stored(float v) {
    return JSONNode::Float(v).AsFloat();
}

// A time as a run sends it: the replay's seven-digit text, read as a double.
double SentTime(float t) {
    // Going through the text matters: the float nearest 12.34 widens to about 12.3400002, while
    // its text "12.34" reads back as the double 12.34. Times converted this way can be compared
    // exactly.
    return std::stod(JSONNode::Float(t).AsString());
}

std::string Seconds(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", t);
    return buf;
}

// Sets the reason alone and leaves the rest of the Verdict at its defaults.
Verdict Rejected(std::string reason) {
    Verdict v;
    v.reason = std::move(reason);
    return v;
}
} // namespace

// Starts from empty tables, so a second call replaces the first one's results. It fails if either
// table ends up empty.
bool RunVerifier::Load(std::string& error) {
    m_levels.clear();
    m_cars.clear();
    // An engine only to find the assets the way the game does.
    EngineOptions o;
    o.openLogFile = false;
    Engine engine(o);
    for (int c = 1; c <= 99; ++c) {
        bool any = false;
        for (int l = 1; l <= 99; ++l) {
            const std::string digest = RaceContent::TemplateDigest(HeadlessRace::MapPath(c, l));
            // An empty digest marks the end of the chapter, so levels must be numbered without
            // gaps: with 1-3 missing, 1-4 is not looked for.
            if (digest.empty())
                break;
            any = true;
            m_levels[std::to_string(c) + "-" + std::to_string(l)] = {digest, RaceContent::MaxSteps(c, l)};
        }
        // A chapter without its first level ends the whole search, even if later chapters exist.
        // Cars below follow the same rule.
        if (!any)
            break;
    }
    for (int car = 1; car <= 999; ++car) {
        const std::string digest = RaceContent::TemplateDigest(HeadlessRace::CarPath(car));
        if (digest.empty())
            break;
        m_cars[car] = digest;
    }
    if (m_levels.empty() || m_cars.empty()) {
        error = "no levels or no cars under the assets folder \"" + Resources::root() +
                "\" (set GHOSTRIDGE_ASSETS to the game's assets)";
        return false;
    }
    return true;
}

// The pointer leads into m_levels, so it is good only until Load clears that table.
const RunVerifier::LevelFacts* RunVerifier::Level(const std::string& level) const {
    const auto it = m_levels.find(level);
    return it == m_levels.end() ? nullptr : &it->second;
}

// Gives 0 for an unknown level, the answer Requests::DecodeSubmission expects of its maxStepsOf.
int RunVerifier::MaxSteps(int chapter, int level) const {
    const LevelFacts* f = Level(std::to_string(chapter) + "-" + std::to_string(level));
    return f ? f->maxSteps : 0;
}

Verdict RunVerifier::Verify(const NewRun& run) const {
    if (run.physics != kPhysicsVersion)
        return Rejected("recorded with physics version " + std::to_string(run.physics) +
                        "; this server drives version " + std::to_string(kPhysicsVersion));
    // Both lookups are needed: the parsed id gives Drive its numbers, and the table gives the
    // digest to compare.
    const std::optional<Requests::LevelId> id = Requests::ParseLevel(run.level);
    const LevelFacts* facts = Level(run.level);
    if (!id || !facts)
        return Rejected("\"" + run.level + "\" is not a level of the game");
    if (run.mapHash != facts->mapHash)
        return Rejected("the map of " + run.level +
                        " differs from this server's (another version of the game)");
    const auto car = m_cars.find(run.car);
    if (car == m_cars.end())
        return Rejected("there is no car " + std::to_string(run.car));
    if (run.carHash != car->second)
        return Rejected("car " + std::to_string(run.car) +
                        " differs from this server's (another version of the game)");
    // A std::exception thrown during the drive becomes a rejection with its text, so the caller
    // gets a verdict instead of the exception.
    try {
        return Drive(run, id->chapter, id->level);
    } catch (const std::exception& e) {
        return Rejected(std::string("the run could not be driven: ") + e.what());
    }
}

Verdict RunVerifier::Drive(const NewRun& run, int chapter, int level) const {
    const int maxSteps = MaxSteps(chapter, level);
    RunInputs inputs;
    std::string error;
    // The inputs arrive here as text in the NewRun, so they are parsed again under the level's
    // step limit.
    if (!inputs.ParseSpans(run.inputs, maxSteps, error))
        return Rejected(error);
    if (inputs.StepCount() != run.steps)
        return Rejected("the inputs hold " + std::to_string(inputs.StepCount()) + " steps, not " +
                        std::to_string(run.steps));

    // The submitted replay must be a replay file of this run before anything is driven.
    JSONParseResult replay = JSONBinary::LoadFromBinary(run.replay);
    if (!replay.ok())
        return Rejected("the replay cannot be read: " + replay.error);
    const JSONNode& samples = replay.node["PosData"];
    // One sample per step is required here, which also keeps samples[i] within the array in the
    // comparison loop below.
    if (!samples.IsArray() || samples.Count() != run.steps)
        return Rejected("the replay holds " + std::to_string(samples.IsArray() ? samples.Count() : 0) +
                        " samples, not one for each of the " + std::to_string(run.steps) + " steps");
    if (replay.node["CarID"].AsInt() != run.car)
        return Rejected("the replay is of car " + std::to_string(replay.node["CarID"].AsInt()) +
                        ", not car " + std::to_string(run.car));
    // claimedTime is a double, so the replay's float is brought to the same seven-digit form
    // before the exact comparison.
    if (SentTime(replay.node["GameTime"].AsFloat()) != run.claimedTime)
        return Rejected("the replay's time differs from the run's");

    RegisterAllComponents();
    HeadlessRace race;
    if (!race.Open(chapter, level, run.car, "", error))
        return Rejected(error);
    const DrivenRun driven = race.Drive(inputs, 0);
    const GameCon* gc = race.race();
    const CarManager* manager = gc->carManager.Get();
    // A crash is tested before a missing finish, so a crashed run is reported as a crash rather
    // than as inputs that ended early.
    if (driven.failed)
        return Rejected("the car crashed after " + Seconds(driven.time));
    if (!driven.finished)
        return Rejected("the inputs end before the finish (" + Seconds(driven.time) + " driven)");
    // Inputs that go on after the finish are refused: a run sent with 500 steps that finishes at
    // step 480 fails here.
    if (driven.steps != run.steps)
        return Rejected("the car finished after " + std::to_string(driven.steps) + " steps, not " +
                        std::to_string(run.steps));
    const double time = SentTime(driven.time);
    if (time != run.claimedTime)
        return Rejected("the run takes " + Seconds(time) + ", not " + Seconds(run.claimedTime));
    if (driven.stars != run.claimedStars)
        return Rejected("the run collects " + std::to_string(driven.stars) + " stars, not " +
                        std::to_string(run.claimedStars));
    // Guards the indexing below, which reads one recorded sample for each step.
    if (manager->replayDatas.size() != static_cast<size_t>(run.steps))
        return Rejected("the drive recorded " + std::to_string(manager->replayDatas.size()) +
                        " samples, not " + std::to_string(run.steps));
    // The replay's poses and clock must be the drive's, sample by sample, as a file keeps them.
    // (The exhaust flag is only a picture and may be a step apart; the server's replay has its own.)
    for (int i = 0; i < run.steps; ++i) {
        const ReplayData& d = manager->replayDatas[static_cast<size_t>(i)];
        const JSONNode& s = samples[i];
        const float want[] = {d.pos.x, d.pos.y, d.pos.z, d.rotation.x, d.rotation.y, d.rotation.z, d.time};
        const char* keys[] = {"pos_x", "pos_y", "pos_z", "rot_x", "rot_y", "rot_z", "time"};
        // The drive's values are rounded as the file's were, since a raw float may hold more
        // digits than were kept: 1.23456789 is stored as 1.234568. After that, equality is exact,
        // with no tolerance.
        for (size_t k = 0; k < std::size(keys); ++k)
            if (s[keys[k]].AsFloat() != Stored(want[k]))
                return Rejected("the replay differs from the run at sample " + std::to_string(i) + " (" +
                                keys[k] + ")");
    }
    Verdict v;
    v.verified = true;
    v.time = time;
    v.steps = driven.steps;
    v.stars = driven.stars;
    const MapInfo* info = gc->groundManager->GetMapInfo();
    // A medal needs more than two stars and map information; otherwise it is 0. The level is taken
    // from the driven time.
    v.medal = driven.stars > 2 && info ? info->GetMedalLevel(driven.time) : 0;
    // The replay in the verdict is written from this drive; the submitted one served only for
    // comparison. If writing fails, the half-filled verdict is dropped for a rejection.
    if (!CarManager::ReplayBytes(manager->replayData, manager->replayDatas, driven.time, v.replay, error))
        return Rejected("the replay could not be written: " + error);
    return v;
}

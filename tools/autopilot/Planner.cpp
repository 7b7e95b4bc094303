/*
 * Builds one run by trying short plans in forked copies of the process and driving the best one
 * for real. Run first replays the kept start of an earlier run, then loops: Evaluate scores the
 * plans of a batch in children that call Drive, and the parent calls the same Drive on the winner,
 * now recording into m_result. The undriven rest of the winner seeds the next batch. The race and
 * the stuck count carry over from step to step, and the fork hands both to the children.
 */
#include "tools/autopilot/Planner.h"

#include "tools/autopilot/AutopilotRace.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kMaxRaceFrames = 60 * 180; // three minutes: longer than any level takes
constexpr int kStuckLimit = 150;         // frames slower than 2 km/h before a run counts as stuck

// The coordinator computes task deadlines on this same steady clock, so the two can be compared.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Higher is better. Stars that can still be taken weigh most, then reaching the finish, then
// the finishing time or, for a run still going, how far it got and whether it is about to
// land on its wheels.
double ScoreOf(const AutopilotRace& race, const RaceState& s, bool dead, int frame) {
    // One star still to be had outweighs a finish, 1e7 against 1e6. With all three open, a finish
    // at 40 s scores 30,960,000, while a level run at z 1500 scores about 30,015,000.
    const int potential = 3 - s.missedStars;
    if (dead)
        return -1e9 + frame;
    if (s.finished)
        return potential * 1e7 + 1e6 - s.time * 1000.0;
    double score = potential * 1e7 + s.position.z * 10.0 + s.velocity.z;
    float target = race.SlopeAt(s.position.z);
    if (!s.grounded)
        target = race.SlopeAt(race.LandingZ(s.position.y, s.position.z, s.velocity.y, s.velocity.z));
    const double error = std::fabs(s.pitch - target);
    // The first 0.15 rad of tilt is free. An error of 0.35 costs 400, as much as 40 m of road.
    score -= 2000.0 * std::fmax(0.0, error - 0.15);
    return score;
}
} // namespace

// Base mode reads the earlier run by the race's frame, not by the place in the plan, so it stays
// in step with that run however many frames were driven before.
void Planner::Inputs(const Segment& seg, const RaceState& st, float& throttle, float& pitch) const {
    const int frame = m_race.frame();
    if (seg.mode == Mode::kBase) {
        const InputRun r = m_task->base.At(frame);
        throttle = r.throttle;
        pitch = r.pitch;
    } else {
        throttle = seg.throttle;
        pitch = seg.mode == Mode::kAuto ? m_race.AutoPitch(st) : seg.pitch;
    }
    if (!st.started)
        throttle = 1.0f; // the race starts on the first frame
    // The race gets the same rounded values that Drive records, so a replay of the track feeds it
    // identical input.
    throttle = InputTrack::Quantize(throttle);
    pitch = InputTrack::Quantize(pitch);
}

Planner::Outcome Planner::Drive(const Plan& plan, int maxFrames, bool record) {
    Outcome out;
    RaceState st = m_race.State();
    const int total = std::min<int>(maxFrames, static_cast<int>(plan.size()) * kSegmentFrames);
    for (int f = 0; f < total; ++f) {
        float throttle = 0, pitch = 0;
        Inputs(plan[static_cast<size_t>(f / kSegmentFrames)], st, throttle, pitch);
        m_race.Step(throttle, pitch);
        if (record)
            m_result.track.Add(throttle, pitch);
        ++out.frames;
        st = m_race.State();
        // The count outlives the call, so a standstill is noticed across several short drives; one
        // faster frame resets it.
        m_stuckFrames = st.started && st.speed < 2.0f ? m_stuckFrames + 1 : 0;
        const bool dead = st.failed || m_stuckFrames > kStuckLimit || m_race.frame() > kMaxRaceFrames;
        if (dead || st.finished) {
            out.finished = st.finished;
            out.score = ScoreOf(m_race, st, dead, m_race.frame());
            if (record) {
                m_result.finished = st.finished;
                m_result.failed = dead;
                m_result.stars = st.stars;
                m_result.time = st.time;
            }
            return out;
        }
    }
    out.score = ScoreOf(m_race, st, false, m_race.frame());
    if (record) {
        m_result.stars = st.stars;
        m_result.time = st.time;
    }
    return out;
}

// The child sends its Outcome as raw bytes, which works because both ends run the same program and
// it holds no pointers. A failed fork or a child that dies early gives -2e9, below even a crash at
// about -1e9.
Planner::Outcome Planner::Evaluate(const Plan& plan) {
    int fds[2];
    if (pipe(fds) != 0)
        return {-2e9, 0, false};
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {-2e9, 0, false};
    }
    if (pid == 0) {
        close(fds[0]);
        const Outcome o = Drive(plan, kMaxRaceFrames, false);
        const ssize_t written = write(fds[1], &o, sizeof o);
        _exit(written == static_cast<ssize_t>(sizeof o) ? 0 : 1);
    }
    close(fds[1]);
    Outcome o{-2e9, 0, false};
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&o);
    while (got < sizeof o) {
        const ssize_t n = read(fds[0], bytes + got, sizeof o - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    if (got != sizeof o)
        return {-2e9, 0, false};
    return o;
}

// Throttle is full 78% of the time, half 8%, zero 7% and -1 7%. Pitch is left to AutoPitch 45% of
// the time.
Planner::Segment Planner::RandomSegment() {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Segment s;
    const double t = u(m_random);
    s.throttle = t < 0.78 ? 1.0f : t < 0.86 ? 0.5f : t < 0.93 ? 0.0f : -1.0f;
    if (u(m_random) < 0.45) {
        s.mode = Mode::kAuto;
    } else {
        static constexpr float kPitches[] = {-1.0f, -0.5f, -0.25f, 0.0f, 0.25f, 0.5f, 1.0f};
        s.mode = Mode::kFixed;
        s.pitch = kPitches[std::uniform_int_distribution<int>(0, 6)(m_random)];
    }
    return s;
}

// Segments are replaced independently: a rate of 0.3 changes about 3 of 10, and may change none.
Planner::Plan Planner::Mutate(const Plan& plan, double rate) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Plan out = plan;
    for (Segment& s : out)
        if (u(m_random) < rate)
            s = RandomSegment();
    return out;
}

// m_task points at the caller's task, which must live until this returns. When time runs out, the
// result has neither finished nor failed set.
PlannerResult Planner::Run(const PlannerTask& task) {
    m_task = &task;
    m_random.seed(task.seed);
    m_result = PlannerResult{};
    m_result.track.carId = task.base.carId;
    m_stuckFrames = 0;
    std::uniform_int_distribution<int> horizon(8, 14);
    m_horizon = horizon(m_random);
    // Some planners look at fewer plans and keep more of each: quicker, coarser searches.
    const bool quick = std::uniform_int_distribution<int>(0, 2)(m_random) == 0;
    m_candidates = quick ? 10 : 16;
    m_commit = quick ? 3 : 2;

    // The start: the frames of the earlier run that are kept as they are.
    if (task.prefixFrames > 0) {
        // Rounded up to whole segments: 100 frames need 9, which hold 108, and Drive's limit stops
        // at 100.
        Plan prefix(static_cast<size_t>((task.prefixFrames + kSegmentFrames - 1) / kSegmentFrames),
                    Segment{1, 0, Mode::kBase});
        const Outcome o = Drive(prefix, task.prefixFrames, true);
        m_result.simulated += o.frames;
        if (m_result.finished || m_result.failed) {
            m_result.frames = m_result.track.FrameCount();
            return m_result;
        }
    }
    const bool hasBase = task.base.FrameCount() > m_race.frame();
    Plan warm(static_cast<size_t>(m_horizon), Segment{1, 0, hasBase ? Mode::kBase : Mode::kAuto});
    while (Now() < task.deadline) {
        // The batch: the plan kept from the last step, the careful driver, the earlier run, and
        // variations of the kept plan.
        std::vector<Plan> batch;
        batch.push_back(warm);
        batch.push_back(Plan(static_cast<size_t>(m_horizon), Segment{1, 0, Mode::kAuto}));
        if (hasBase)
            batch.push_back(Plan(static_cast<size_t>(m_horizon), Segment{1, 0, Mode::kBase}));
        // A third of the variations are bolder: with a base and 16 plans, 13 are variations, and
        // those added at sizes 3, 6, 9, 12 and 15 use 0.8.
        while (static_cast<int>(batch.size()) < m_candidates)
            batch.push_back(Mutate(warm, batch.size() % 3 == 0 ? 0.8 : 0.3));
        size_t best = 0;
        // Starts below the -2e9 of a failed trial, so if all trials fail, the kept plan at index 0
        // is used; a tie also goes to the earlier plan.
        Outcome bestOutcome{-3e9, 0, false};
        for (size_t i = 0; i < batch.size(); ++i) {
            const Outcome o = Evaluate(batch[i]);
            m_result.simulated += o.frames;
            if (o.score > bestOutcome.score) {
                bestOutcome = o;
                best = i;
            }
        }
        // A plan that finishes is driven to the end; otherwise only its first segments.
        const int keep = bestOutcome.finished ? bestOutcome.frames : m_commit * kSegmentFrames;
        const Outcome o = Drive(batch[best], keep, true);
        m_result.simulated += o.frames;
        if (m_result.finished || m_result.failed)
            break;
        // Shifts the plan by what was driven: with a horizon of 10 and a commit of 2, 8 segments
        // stay and 2 are added. The horizon must stay above m_commit for this range to be valid.
        warm.assign(batch[best].begin() + m_commit, batch[best].end());
        while (static_cast<int>(warm.size()) < m_horizon)
            warm.push_back(hasBase ? Segment{1, 0, Mode::kBase} : RandomSegment());
    }
    m_result.frames = m_result.track.FrameCount();
    return m_result;
}

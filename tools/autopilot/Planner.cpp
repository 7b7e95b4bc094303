/*
 * Drives a race forward in short committed steps, each chosen by trying a batch of plans in forked
 * copies of the process. Any earlier run's prefix is driven first; then the best-scoring plan's
 * opening segments are driven here and recorded, and the rest of that plan seeds the next batch.
 * Trials and real driving share one routine, so a plan is scored by the same stepping that later
 * drives it. The race, the random generator and the stuck counter carry over between steps, while
 * what trials do to them stays in the children.
 */
#include "tools/autopilot/Planner.h"

#include "tools/autopilot/AutopilotRace.h"
#include "tools/autopilot/ForkPool.h"

#include <cmath>

namespace {
double Now() {
    return ForkPool::Now();
}
} // namespace

// Turns a segment into the axes of the current frame. The earlier run is looked up by the race's
// own frame number, not by the position in the plan, so it stays aligned after any number of
// committed steps.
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
    // Comes after the mode is resolved, so it also clears pitch taken from the earlier run.
    if (m_task->throttleOnly)
        pitch = 0.0f;
    if (!st.started)
        throttle = 1.0f; // the race starts on the first frame
    // Rounding happens before the step, so the race is driven with the very values that the track
    // records.
    throttle = InputTrack::Quantize(throttle);
    pitch = InputTrack::Quantize(pitch);
}

// With record set, the frames are real: they go into the result's track and no lateness is drawn.
// Without it, only the outcome is returned. It stops early on a finish or a dead run.
Planner::Outcome Planner::Drive(const Plan& plan, int maxFrames, bool record) {
    Outcome out;
    RaceState st = m_race.State();
    const int total = std::min<int>(maxFrames, static_cast<int>(plan.size()) * kSegmentFrames);
    // A plan tried with late hands: each segment after the first starts up to jitterFrames late,
    // so plans that only work to the frame score lower than those that work anyway.
    std::vector<int> starts(plan.size(), 0);
    for (size_t i = 1; i < plan.size(); ++i) {
        const int late = !record && m_task->jitterFrames > 0
                             ? std::uniform_int_distribution<int>(0, m_task->jitterFrames)(m_random)
                             : 0;
        // With a jitter of 6, segment 1 starts somewhere in frames 12 to 18. Starts must keep
        // rising even with large jitter: if segment 1 starts at 32 and segment 2 draws 24, segment
        // 2 starts at 33.
        starts[i] = std::max(starts[i - 1] + 1, static_cast<int>(i) * kSegmentFrames + late);
    }
    size_t segment = 0;
    for (int f = 0; f < total; ++f) {
        while (segment + 1 < plan.size() && f >= starts[segment + 1])
            ++segment;
        float throttle = 0, pitch = 0;
        Inputs(plan[segment], st, throttle, pitch);
        m_race.Step(throttle, pitch);
        if (record)
            m_result.track.Add(throttle, pitch);
        ++out.frames;
        st = m_race.State();
        const bool dead = m_watch.Dead(st, m_race.frame());
        if (dead || st.finished) {
            out.finished = st.finished;
            out.score = m_race.Score(st, dead);
            if (record) {
                m_result.finished = st.finished;
                m_result.failed = dead;
                m_result.stars = st.stars;
                m_result.time = st.time;
            }
            return out;
        }
    }
    // The plan ran out with the race still open, so the state reached is scored as a live one.
    out.score = m_race.Score(st, false);
    if (record) {
        m_result.stars = st.stars;
        m_result.time = st.time;
    }
    return out;
}

// A child that fails scores -2e9, still above the -3e9 the batch starts from. Each child copies
// the same random generator state, so the plans of one batch meet the same lateness.
Planner::Outcome Planner::Evaluate(const Plan& plan) {
    return RunInChild(Outcome{-2e9, 0, false}, [&] { return Drive(plan, RunWatch::kMaxRaceFrames, false); });
}

Planner::Segment Planner::RandomSegment() {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Segment s;
    const double t = u(m_random);
    if (m_task->throttleOnly) {
        // Throttle on or off, nothing else.
        s.throttle = t < 0.75 ? 1.0f : 0.0f;
        s.mode = Mode::kFixed;
        s.pitch = 0.0f;
        return s;
    }
    // Full throttle comes up 78% of the time, half 8%, none 7% and -1 the remaining 7%.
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

Planner::Plan Planner::Mutate(const Plan& plan, double rate) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Plan out = plan;
    for (Segment& s : out)
        if (u(m_random) < rate)
            s = RandomSegment();
    return out;
}

PlannerResult Planner::Run(const PlannerTask& task) {
    m_task = &task;
    m_random.seed(task.seed);
    m_result = PlannerResult{};
    m_result.track.carId = task.base.carId;
    m_watch.Reset();
    std::uniform_int_distribution<int> horizon(8, 14);
    // 8 to 14 segments of 12 frames look 1.6 to 2.8 seconds ahead.
    m_horizon = horizon(m_random);
    // Some planners look at fewer plans and keep more of each: quicker, coarser searches.
    const bool quick = std::uniform_int_distribution<int>(0, 2)(m_random) == 0;
    m_candidates = quick ? 10 : 16;
    m_commit = quick ? 3 : 2;

    // The start: the frames of the earlier run that are kept as they are.
    if (task.prefixFrames > 0) {
        // Rounds up to whole segments: 30 frames need 3 segments, and the frame limit passed to
        // Drive cuts the last one short.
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
    const Mode careful = task.throttleOnly ? Mode::kFixed : Mode::kAuto;
    Plan warm(static_cast<size_t>(m_horizon), Segment{1, 0, hasBase ? Mode::kBase : careful});
    while (Now() < task.deadline) {
        // The batch: the plan kept from the last step, the careful driver, the earlier run, and
        // variations of the kept plan.
        std::vector<Plan> batch;
        batch.push_back(warm);
        batch.push_back(Plan(static_cast<size_t>(m_horizon), Segment{1, 0, careful}));
        if (hasBase)
            batch.push_back(Plan(static_cast<size_t>(m_horizon), Segment{1, 0, Mode::kBase}));
        // When the batch size is a multiple of 3, the next variation redraws about 80% of its
        // segments to explore widely; the others redraw about 30% and stay near the kept plan.
        while (static_cast<int>(batch.size()) < m_candidates)
            batch.push_back(Mutate(warm, batch.size() % 3 == 0 ? 0.8 : 0.3));
        size_t best = 0;
        Outcome bestOutcome{-3e9, 0, false};
        for (size_t i = 0; i < batch.size(); ++i) {
            const Outcome o = Evaluate(batch[i]);
            m_result.simulated += o.frames;
            // A tie keeps the earlier plan, so the kept plan, first in the batch, wins over
            // equals.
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
        // Drops the segments just driven and refills the tail, so the plan again covers the full
        // horizon from the new state.
        warm.assign(batch[best].begin() + m_commit, batch[best].end());
        while (static_cast<int>(warm.size()) < m_horizon)
            warm.push_back(hasBase ? Segment{1, 0, Mode::kBase} : RandomSegment());
    }
    m_result.frames = m_result.track.FrameCount();
    return m_result;
}

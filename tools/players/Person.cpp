/*
 * Turns a driver's decisions into key changes that land late, and makes those decisions by trying
 * the choices out ahead in child processes. Drive steps the real race frame by frame: once the
 * race has started, it scores the choices with LookAhead at regular intervals, gives a clear
 * winner to Decide, then steps the game with the keys At says have landed. Look-aheads leave the
 * real race and hands as they were; only a score and a frame count come back.
 */
#include "tools/players/Person.h"

#include "tools/autopilot/AutopilotRace.h"
#include "tools/autopilot/ForkPool.h"

#include <algorithm>

PersonHands::PersonHands(const PersonTiming& timing, uint64_t seed, Keys start)
    : m_timing(timing), m_random(seed), m_now(start), m_decided(start) {}

void PersonHands::Decide(int now, Keys keys) {
    // Compares with the last decision, not with the keys in effect, so a change still on its way
    // is not sent twice.
    if (keys == m_decided)
        return;
    m_decided = keys;
    int late = 0;
    if (m_noisy && m_timing.jitterFrames > 0)
        late = std::uniform_int_distribution<int>(0, m_timing.jitterFrames)(m_random);
    // With the default timing, a decision at frame 100 with late = 6 lands at 118. One at 106 with
    // late = 0 would land at 118 too, so the gap moves it to 124. This keeps m_pending in landing
    // order, which At relies on.
    const int landing = std::max(now + m_timing.reactionFrames + late, m_lastLanding + m_timing.minGapFrames);
    m_pending.push_back({landing, keys});
    m_lastLanding = landing;
}

Keys PersonHands::At(int frame) {
    size_t landed = 0;
    while (landed < m_pending.size() && m_pending[landed].frame <= frame)
        m_now = m_pending[landed++].keys;
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(landed));
    return m_now;
}

PersonHands PersonHands::Expected() const {
    PersonHands copy = *this;
    copy.m_noisy = false;
    return copy;
}

std::vector<Keys> Person::Choices(bool airborne, Keys now) {
    // In the air the throttle does nothing for the car: only the nose is weighed.
    if (airborne)
        return {{now.throttle, 0}, {now.throttle, 1}, {now.throttle, -1}};
    return {{1, 0}, {1, 1}, {1, -1}, {0, 0}, {-1, 0}};
}

namespace {
struct Look {
    double score = 0;
    int frames = 0;
};
} // namespace

double Person::LookAhead(const PersonHands& hands, Keys choice) {
    const RunWatch watch = m_watch;
    const Look look = RunInChild(Look{-3e9, 0}, [&] {
        PersonHands h = hands.Expected();
        const int now = m_race.frame();
        h.Decide(now, choice);
        RunWatch w = watch;
        // By default 12 + 60 frames for whichever choice is tried, so from frame 120 they are all
        // compared at 192 unless a run ends sooner.
        const int end = now + m_options.timing.reactionFrames + m_options.horizonFrames;
        RaceState s = m_race.State();
        Look out;
        while (m_race.frame() < end) {
            const Keys k = h.At(m_race.frame());
            m_race.Step(k.throttle, k.pitch);
            ++out.frames;
            s = m_race.State();
            const bool dead = w.Dead(s, m_race.frame());
            if (dead || s.finished) {
                out.score = m_race.Score(s, dead);
                return out;
            }
        }
        out.score = m_race.Score(s, false);
        return out;
    });
    m_simulated += look.frames;
    return look.score;
}

PersonResult Person::Drive() {
    PersonResult result;
    m_simulated = 0;
    m_watch.Reset();
    // Up is held from the first frame: that starts the race.
    PersonHands hands(m_options.timing, m_options.seed, Keys{1, 0});
    const int first = m_race.frame();
    RaceState st = m_race.State();
    while (true) {
        const int now = m_race.frame();
        if (st.started && (now - first) % m_options.decisionFrames == 0) {
            const Keys current = hands.decided();
            const double kept = LookAhead(hands, current);
            Keys best = current;
            double bestScore = kept;
            // On the ground the current keys may be missing from the list, such as {0, 1} carried
            // over from the air, so they are scored separately above.
            for (const Keys& c : Choices(!st.grounded, current)) {
                if (c == current)
                    continue;
                const double s = LookAhead(hands, c);
                if (s > bestScore) {
                    bestScore = s;
                    best = c;
                }
            }
            // With the default margin of 15 and a kept score of 100, a best of 115 changes nothing
            // and 116 does.
            if (best != current && bestScore > kept + m_options.keepMargin)
                hands.Decide(now, best);
        }
        const Keys k = hands.At(now);
        m_race.Step(k.throttle, k.pitch);
        result.track.Add(k.throttle, k.pitch);
        ++m_simulated;
        st = m_race.State();
        const bool dead = m_watch.Dead(st, m_race.frame());
        if (dead || st.finished) {
            result.end = {st, dead};
            break;
        }
    }
    result.simulated = m_simulated;
    return result;
}

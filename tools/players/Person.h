#pragma once
// A simulated person at the keys (the third of the simulated players, after "holds the throttle"
// and "throttle only"): the timing of their hands, and how they choose what to press.
//
// PersonHands turns decisions into the inputs the game sees. A change lands a reaction delay
// after the decision (0.2 s), plus a random extra of up to 0.1 s drawn from the try's seed (the
// noise on timing), and never sooner than 0.1 s after the change before it: hands do not change
// keys faster than that. The keys are a keyboard's: throttle, idle or reverse; nose up, level or
// down.
//
// Person drives a race with a short look-ahead: every 0.1 s, for each choice of keys, it drives
// a forked copy of the race as if it decided on them now (its hands acting with the delay but
// without the noise it cannot foresee) for a second after they land, scores where the car ends
// up as the autopilot does, and keeps its keys unless another choice is clearly better.

#include "tools/InputTrack.h"
#include "tools/autopilot/AutopilotRace.h"

#include <cstdint>
#include <random>
#include <vector>

struct Keys {
    float throttle = 0; // the "Vertical" axis: 1, 0 or -1
    float pitch = 0;    // the "Horizontal" axis: 1 nose down, 0, -1 nose up
    bool operator==(const Keys& o) const { return throttle == o.throttle && pitch == o.pitch; }
    bool operator!=(const Keys& o) const { return !(*this == o); }
};

struct PersonTiming {
    int reactionFrames = 12; // 0.2 s from seeing to the key
    int minGapFrames = 6;    // at least 0.1 s between two changes of the keys
    int jitterFrames = 6;    // up to 0.1 s more, at random, on each change
};

class PersonHands {
public:
    PersonHands(const PersonTiming& timing, uint64_t seed, Keys start = {});

    // At frame `now` the person decides on `keys`; nothing happens when they are what was last
    // decided. Frames only rise from call to call.
    void Decide(int now, Keys keys);
    // The keys the game sees on `frame`; frames are asked for in rising order.
    Keys At(int frame);
    Keys decided() const { return m_decided; }
    // The person's own picture of their hands: the changes already on their way land as they
    // will, later ones with the plain delay and no noise.
    PersonHands Expected() const;

private:
    struct Change {
        int frame = 0;
        Keys keys;
    };
    PersonTiming m_timing;
    std::mt19937_64 m_random;
    bool m_noisy = true;
    std::vector<Change> m_pending; // in the order they land
    Keys m_now;                    // what the game sees
    Keys m_decided;
    int m_lastLanding = -1000000; // frame of the last change sent on its way
};

struct PersonResult {
    RunEnd end;              // the finish, or where the run ended
    long long simulated = 0; // frames, the look-ahead included
    InputTrack track;        // what the game saw, frame by frame
};

struct PersonOptions {
    PersonTiming timing;
    uint64_t seed = 1;
    int decisionFrames = 6; // looks again every 0.1 s
    int horizonFrames = 60; // and a second ahead of where its keys land
    // How much better (in the autopilot's score: ten points a metre) another choice must look
    // before the person changes keys.
    double keepMargin = 15.0;
};

class Person {
public:
    // The choices of keys a person weighs: on the ground the throttle (held, or let go, or
    // reverse, with the nose level) and the nose (up or down, with the throttle); in the air only
    // the nose, the throttle as it is.
    static std::vector<Keys> Choices(bool airborne, Keys now);

    Person(AutopilotRace& race, const PersonOptions& options) : m_race(race), m_options(options) {}
    // Drives the race from where it is (its start) to the finish or the end of the run.
    PersonResult Drive();

private:
    double LookAhead(const PersonHands& hands, Keys choice);

    AutopilotRace& m_race;
    PersonOptions m_options;
    RunWatch m_watch;
    long long m_simulated = 0;
};

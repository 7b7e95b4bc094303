// Every level is proven: the autopilot's run stored beside each map finishes with all three
// stars when it is driven again, so a change to the physics, the car or a map that breaks a
// level fails here. The same inputs give the same race, bit for bit, in one process and in
// another; and a new player races the level's default ghost. The levels follow their difficulty
// curve (docs/levels.md): holding the throttle finishes 1-1 and takes three stars on no level
// from 1-3 on, and the simulated person's stored try of every level still takes its three stars.

#include "RaceFixture.h"

#include "platform/core/Application.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "race/CarReplay.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"
#include "tools/InputTrack.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct Level {
    int chapter;
    int level;
};

std::string InputsPath(const Level& l, const char* kind = "") {
    return std::string(GHOSTRIDGE_SOURCE_ASSETS) + "/MapObject/Map/Map" + std::to_string(l.chapter) + "_" +
           std::to_string(l.level) + kind + ".inputs";
}

std::string Label(const Level& l) {
    return std::to_string(l.chapter) + "-" + std::to_string(l.level);
}

struct Drive {
    bool finished = false;
    int stars = 0;
    float time = 0;
    uint64_t fingerprint = 1469598103934665603ull; // every bit of the car's pose, every frame
};

class ProvenLevelTest : public RaceTest {
protected:
    // Plays the track in a race of the level, as a gamepad player drives it. With holdFor, the
    // track's last inputs stay after its end, for up to that many frames in all, until the car
    // finishes, fails or has stood still (below 2 km/h) for 2.5 s.
    Drive Play(const Level& l, const InputTrack& track, int holdFor = 0) {
        StartLevel(l.chapter, l.level, track.carId);
        Drive d;
        const int frames = std::max(track.FrameCount(), holdFor);
        const InputRun last = track.At(track.FrameCount() - 1);
        int still = 0;
        for (int f = 0; f < frames; ++f) {
            const InputRun r = f < track.FrameCount() ? track.At(f) : last;
            Input::SetAnalogAxis("Vertical", r.throttle);
            Input::SetAnalogAxis("Horizontal", r.pitch);
            engine->RunFrames(1);
            if (CarController* c = car(); c && c->body()) {
                const Vector3 p = c->CarPosition();
                const Quaternion q = c->transform()->rotation();
                const float bits[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
                for (float v : bits) {
                    uint32_t u = 0;
                    std::memcpy(&u, &v, sizeof u);
                    d.fingerprint = (d.fingerprint ^ u) * 1099511628211ull;
                }
            }
            if (gc()->isFailed || (f > 0 && !gc()->isStartGame))
                break;
            const CarController* c = car();
            still = c && c->Speed() < 2.0f ? still + 1 : 0;
            if (still > 150)
                break;
        }
        Input::SetAnalogAxis("Vertical", 0.0f);
        Input::SetAnalogAxis("Horizontal", 0.0f);
        d.finished = !gc()->isFailed && !gc()->isStartGame && gc()->gameTime > 0;
        d.stars = gc()->starNumber;
        d.time = gc()->gameTime;
        return d;
    }
    InputTrack Load(const Level& l, const char* kind = "") {
        InputTrack track;
        std::string error;
        EXPECT_TRUE(track.LoadFile(InputsPath(l, kind), error)) << error;
        return track;
    }
};

class EveryLevel : public ProvenLevelTest, public ::testing::WithParamInterface<Level> {};
} // namespace

TEST_P(EveryLevel, TheProvenRunFinishesWithThreeStars) {
    const Level l = GetParam();
    const InputTrack track = Load(l);
    ASSERT_GT(track.FrameCount(), 0);
    EXPECT_EQ(track.carId, 6) << "the proven runs drive the default car";
    const Drive d = Play(l, track);
    // A failure here after a change to the physics or a car means the stored run no longer
    // fits the race: find a new one with scripts/prove-levels C-L, or mend the change.
    EXPECT_TRUE(d.finished) << l.chapter << "-" << l.level << " stopped after " << d.time << " s";
    EXPECT_EQ(d.stars, 3) << l.chapter << "-" << l.level;
    // Its time earns gold: the medal limits were set from it.
    EXPECT_EQ(gc()->groundManager->GetMapInfo()->GetMedalLevel(d.time), 3) << l.chapter << "-" << l.level;
}

// Holding the throttle (full throttle, no pitch, as the simulated players' S0): 1-1 teaches the
// throttle and is finished that way; from 1-3 on every level asks for more than the throttle.
TEST_P(EveryLevel, HoldingTheThrottleFollowsTheCurve) {
    const Level l = GetParam();
    NewEngine(true);
    InputTrack hold;
    hold.Add(1.0f, 0.0f);
    const Drive d = Play(l, hold, 60 * 150);
    if (l.chapter == 1 && l.level == 1) {
        EXPECT_TRUE(d.finished) << "holding the throttle no longer finishes 1-1";
    }
    if (l.chapter > 1 || l.level >= 3) {
        EXPECT_FALSE(d.finished && d.stars == 3)
            << "holding the throttle takes three stars on " << Label(l) << " in " << d.time << " s";
    }
}

// The simulated person's stored try (its fastest three-star try, written by scripts/rate-levels)
// still gives the finish its header promises: a change that makes a level harder for a person
// than it was rated fails here.
TEST_P(EveryLevel, ThePersonsStoredTryStillTakesThreeStars) {
    const Level l = GetParam();
    const InputTrack track = Load(l, ".person");
    ASSERT_GT(track.FrameCount(), 0);
    std::ifstream in(InputsPath(l, ".person"));
    std::string line;
    float promised = 0;
    while (std::getline(in, line))
        if (const size_t at = line.find(": finish ");
            line.rfind("# level", 0) == 0 && at != std::string::npos)
            promised = std::stof(line.substr(at + 9));
    ASSERT_GT(promised, 0.0f) << "the header names no three-star finish";
    NewEngine(true);
    const Drive d = Play(l, track, track.FrameCount() + 60);
    EXPECT_TRUE(d.finished) << Label(l) << " stopped after " << d.time << " s";
    EXPECT_EQ(d.stars, 3) << Label(l);
    EXPECT_NEAR(d.time, promised, 0.006) << Label(l);
}

std::vector<Level> AllLevels() {
    std::vector<Level> out;
    for (int c = 1; c <= 4; ++c)
        for (int l = 1; l <= 8; ++l)
            out.push_back({c, l});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::ValuesIn(AllLevels()), [](const auto& info) {
    return "L" + std::to_string(info.param.chapter) + "_" + std::to_string(info.param.level);
});

// The same inputs twice in this process and once in a forked one give the very same pose on
// every frame, down to the last bit, drawn or not.
TEST_F(ProvenLevelTest, TheSameInputsGiveTheSameRaceInThisProcessAndInAnother) {
    const Level l{2, 5};
    const InputTrack track = Load(l);
    ASSERT_GT(track.FrameCount(), 0);
    const Drive first = Play(l, track);
    NewEngine();
    const Drive second = Play(l, track);
    EXPECT_EQ(first.fingerprint, second.fingerprint);
    EXPECT_EQ(first.time, second.time);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        NewEngine();
        const Drive d = Play(l, track);
        const ssize_t n = write(fds[1], &d.fingerprint, sizeof d.fingerprint);
        _exit(n == static_cast<ssize_t>(sizeof d.fingerprint) ? 0 : 1);
    }
    close(fds[1]);
    uint64_t other = 0;
    EXPECT_EQ(read(fds[0], &other, sizeof other), static_cast<ssize_t>(sizeof other));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(other, first.fingerprint);

    // Headless, with nothing drawn (no visible wheels, shadow fit, particles or ghost springs),
    // the race is the same to the bit.
    NewEngine(true);
    const Drive headless = Play(l, track);
    EXPECT_NE(gc()->carManager->carReplay.Get(), nullptr) << "the ghost races in this level";
    EXPECT_EQ(headless.fingerprint, first.fingerprint);
    EXPECT_EQ(headless.time, first.time);
    EXPECT_EQ(headless.stars, first.stars);

    // A different input somewhere changes the race: the fingerprint sees the pose.
    InputTrack changed = track;
    changed.runs.front().pitch = changed.runs.front().pitch == 1.0f ? 0.5f : 1.0f;
    NewEngine();
    EXPECT_NE(Play(l, changed).fingerprint, first.fingerprint);
}

// A player without a run of their own races the level's shipped ghost, the default car's best.
TEST_F(ProvenLevelTest, ANewPlayerRacesTheDefaultGhost) {
    for (const Level& l : AllLevels()) {
        const std::string shipped = Application::streamingAssetsPath() + "/Replay/Replay_" +
                                    std::to_string(l.chapter) + "_" + std::to_string(l.level) + ".json";
        ASSERT_TRUE(std::filesystem::is_regular_file(shipped)) << shipped;
    }
    StartLevel(3, 4);
    CarManager* cm = gc()->carManager.Get();
    ASSERT_FALSE(cm->isUserReplayExists);
    ASSERT_TRUE(cm->isReplayExists);
    ASSERT_NE(cm->carReplay.Get(), nullptr);
    EXPECT_EQ(cm->oldReplayData["CarID"].AsInt(), 6);
    EXPECT_GT(cm->oldReplayDatas.size(), 600u);
    ASSERT_NE(gc()->groundManager->secondRoad.Get(), nullptr);
    // Once the race runs, the ghost drives the recorded run on its own road.
    Input::SetAnalogAxis("Vertical", 1.0f);
    engine->RunFrames(120);
    Input::SetAnalogAxis("Vertical", 0.0f);
    const Vector3 ghost = cm->carReplay->transform()->position();
    EXPECT_FLOAT_EQ(ghost.x, cm->oldReplayDatas[119].pos.x - 6.0f);
    EXPECT_GE(ghost.z, cm->oldReplayDatas[116].pos.z);
    EXPECT_LE(ghost.z, cm->oldReplayDatas[121].pos.z);
    EXPECT_GT(ghost.z, cm->oldReplayDatas.front().pos.z + 5.0f);
}

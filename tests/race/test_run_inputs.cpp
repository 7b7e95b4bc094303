// The inputs a run was driven with are recorded where the car uses them, saved beside its
// replay, and drive the very same run again in a fresh race: the records server ranks a run only
// when this holds.

#include "RaceFixture.h"

#include "platform/core/JSONBinary.h"
#include "platform/core/SaveWriter.h"
#include "race/HeadlessRace.h"
#include "race/RunInputs.h"
#include "screens/BattleUICon.h"
#include "tools/InputTrack.h"

#include <cstring>
#include <fstream>

namespace {
struct Recorded {
    RunInputs inputs;
    std::vector<ReplayData> samples;
    float time = 0;
    int stars = 0;
    bool finished = false;
};

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every field of every sample, to the bit.
void ExpectSameSamples(const std::vector<ReplayData>& a, const std::vector<ReplayData>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const float fa[] = {a[i].time,       a[i].pos.x,      a[i].pos.y,     a[i].pos.z,
                            a[i].rotation.x, a[i].rotation.y, a[i].rotation.z};
        const float fb[] = {b[i].time,       b[i].pos.x,      b[i].pos.y,     b[i].pos.z,
                            b[i].rotation.x, b[i].rotation.y, b[i].rotation.z};
        for (size_t k = 0; k < std::size(fa); ++k)
            ASSERT_TRUE(SameBits(fa[k], fb[k]))
                << "sample " << i << " field " << k << ": " << fa[k] << " vs " << fb[k];
    }
}

class RunInputsTest : public RaceTest {
protected:
    // Drives 1-1 as players do, through the HUD: the proven run's axes, with the throttle eased
    // in over the first frames as a keyboard axis does, touch-button presses between frames for
    // a while, a touch of the brake, and an odd pitch value here and there.
    Recorded DriveAsAPlayer() {
        InputTrack track;
        std::string error;
        EXPECT_TRUE(
            track.LoadFile(std::string(GHOSTRIDGE_SOURCE_ASSETS) + "/MapObject/Map/Map1_1.inputs", error))
            << error;
        StartLevel(1, 1, track.carId);
        BattleUICon* hud = gc()->battleUI.Get();
        Recorded r;
        for (int f = 0; f < track.FrameCount() + 1200; ++f) {
            const InputRun in = track.At(f);
            float throttle = in.throttle;
            if (f < 8)
                throttle = 0.55f + 0.05f * static_cast<float>(f);
            Input::SetAnalogAxis("Vertical", throttle);
            Input::SetAnalogAxis("Horizontal", f % 97 == 13 ? in.pitch * 0.3333f : in.pitch);
            if (f >= 200 && f < 260 && hud)
                hud->OnClickOil(f % 3 != 0); // between steps, as a touch press arrives
            if (f == 1000)
                Input::PressKey(KeyCode::X); // a touch of the brake
            if (f == 1006)
                Input::ReleaseKey(KeyCode::X);
            engine->RunFrames(1);
            if (gc()->isFailed || (f > 0 && !gc()->isStartGame))
                break;
        }
        Input::SetAnalogAxis("Vertical", 0.0f);
        Input::SetAnalogAxis("Horizontal", 0.0f);
        CarManager* cm = gc()->carManager.Get();
        r.inputs = cm->runInputs;
        r.samples = cm->replayDatas;
        r.time = gc()->gameTime;
        r.stars = gc()->starNumber;
        r.finished = !gc()->isFailed && !gc()->isStartGame && gc()->gameTime > 0;
        return r;
    }
};
} // namespace

TEST_F(RunInputsTest, ARecordedRunDrivenAgainInAFreshRaceIsTheSameRun) {
    // The player races a slow ghost of another car (their own old run), the server none of it.
    {
        JSONParseResult shipped = JSONBinary::LoadFile(std::string(GHOSTRIDGE_SOURCE_ASSETS) +
                                                       "/StreamingAssets/Replay/Replay_1_1.json");
        ASSERT_TRUE(shipped.ok()) << shipped.error;
        shipped.node.Add("CarID", JSONNode::Int(2));
        shipped.node.Add("GameTime", JSONNode::Float(99.0f));
        std::string error;
        ASSERT_TRUE(JSONBinary::SaveFile(dataDir + "/Editor/Replay/Replay_1_1.json", shipped.node, &error))
            << error;
    }
    const Recorded played = DriveAsAPlayer();
    ASSERT_EQ(gc()->carManager->oldReplayData["CarID"].AsInt(), 2);
    ASSERT_TRUE(played.finished) << "failed " << gc()->isFailed << " time " << played.time << " steps "
                                 << played.samples.size();
    ASSERT_EQ(played.inputs.StepCount(), static_cast<int>(played.samples.size()))
        << "one input a step, as one sample a step";
    EXPECT_GT(played.inputs.spans.size(), 20u);
    int braked = 0;
    for (const InputSpan& s : played.inputs.spans)
        braked += s.input.brake ? s.steps : 0;
    EXPECT_EQ(braked, 6);

    // Saved beside the replay (on the writer thread), and read back to the same values.
    ASSERT_TRUE(SaveWriter::Flush(std::chrono::seconds(10)));
    const std::string inputsFile = dataDir + "/Editor/Replay/Replay_1_1.inputs";
    RunInputs saved;
    std::string error;
    ASSERT_TRUE(saved.LoadFile(inputsFile, error)) << error;
    ASSERT_EQ(saved.spans.size(), played.inputs.spans.size());
    for (size_t i = 0; i < saved.spans.size(); ++i) {
        EXPECT_EQ(saved.spans[i].steps, played.inputs.spans[i].steps);
        EXPECT_TRUE(saved.spans[i].input == played.inputs.spans[i].input) << "span " << i;
    }
    EXPECT_EQ(saved.car, 6);
    EXPECT_EQ(saved.physics, kPhysicsVersion);

    // A fresh engine with no player folder: no player's ghost, the shipped one on its road.
    engine.reset();
    HeadlessRace race;
    ASSERT_TRUE(race.Open(1, 1, 6, "", error)) << error;
    const DrivenRun again = race.Drive(saved, 60);
    EXPECT_TRUE(again.finished);
    EXPECT_EQ(again.steps, saved.StepCount());
    EXPECT_EQ(again.stars, played.stars);
    EXPECT_TRUE(SameBits(again.time, played.time)) << again.time << " vs " << played.time;
    ExpectSameSamples(race.race()->carManager->replayDatas, played.samples);

    // One input changed: another run.
    RunInputs changed = saved;
    changed.spans[changed.spans.size() / 2].input.pitch = -1.0f;
    ASSERT_TRUE(race.Open(1, 1, 6, "", error)) << error;
    const DrivenRun other = race.Drive(changed, 60);
    EXPECT_FALSE(other.finished && SameBits(other.time, played.time) &&
                 race.race()->carManager->replayDatas.back().pos.z == played.samples.back().pos.z);
}

TEST_F(RunInputsTest, FloatsSurviveTheTextExactly) {
    RunInputs in;
    const float values[] = {0.0f,        1.0f,       -1.0f,       0.1f,
                            1.0f / 3.0f, -0.999999f, 1e-8f,       1.17549435e-38f,
                            1.4e-45f,    0.55f,      0.70000005f, -2.3283064e-10f};
    for (float v : values)
        in.Add({v, -v, v > 0.5f});
    RunInputs back;
    std::string error;
    ASSERT_TRUE(back.ParseSpans(in.SpansJson(), RunInputs::kMaxSteps, error)) << error;
    ASSERT_EQ(back.StepCount(), in.StepCount());
    for (int i = 0; i < in.StepCount(); ++i) {
        EXPECT_TRUE(SameBits(back.At(i).throttle, in.At(i).throttle)) << values[i];
        EXPECT_TRUE(SameBits(back.At(i).pitch, in.At(i).pitch)) << values[i];
        EXPECT_EQ(back.At(i).brake, in.At(i).brake);
    }
}

TEST_F(RunInputsTest, BadSpansAreRefusedWithAReason) {
    const struct {
        const char* json;
        int maxSteps;
        const char* why;
    } cases[] = {
        {"{}", 100, "expected an array"},
        {"[[1,0,0]]", 100, "expected [steps"},
        {"[[0,0,0,0]]", 100, "[0]: expected a whole number"},
        {"[[-3,0,0,0]]", 100, "[0]: expected a whole number"},
        {"[[1.5,0,0,0]]", 100, "[0]: expected a whole number"},
        {"[[1,1.0001,0,0]]", 100, "[1]: expected a throttle"},
        {"[[1,0,-2,0]]", 100, "[2]: expected a pitch"},
        {"[[1,\"1\",0,0]]", 100, "[1]: expected a throttle"},
        {"[[1,1e999,0,0]]", 100, "not JSON"},
        {"[[1,0,0,2]]", 100, "[3]: expected a brake"},
        {"[[60,0,0,0],[41,0,0,0]]", 100, "more than 100 steps"},
        {"[[2147483647,0,0,0],[2147483647,0,0,0]]", 100000000,
         "expected a whole number of steps from 1 to 60000"},
        {"[[1,0,0,0],[1,0,0,0],[1,0,0,0]]", 2, "more than 2 steps"},
        {"[[1,0,0,0]", 100, "not JSON"},
    };
    for (const auto& c : cases) {
        RunInputs in;
        std::string error;
        EXPECT_FALSE(in.ParseSpans(c.json, c.maxSteps, error)) << c.json;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.json << " -> " << error;
        EXPECT_EQ(in.StepCount(), 0);
        EXPECT_TRUE(in.spans.empty());
    }
    RunInputs ok;
    std::string error;
    EXPECT_TRUE(ok.ParseSpans("[[3,0.5,-0.25,true],[2,1,0,0]]", 5, error)) << error;
    EXPECT_EQ(ok.StepCount(), 5);
    EXPECT_TRUE(ok.At(2).brake);
    EXPECT_FALSE(ok.At(3).brake);
    EXPECT_EQ(ok.At(9).throttle, 0.0f);
}

// The race as a player sees it, in three pictures written to screenshots/ of the build tree:
// waiting at the start, racing, and the whole-map view. Waiting and racing come from the real
// ghostridge binary driven by a script; the map view is opened in-process, since only the HUD's
// map button asks for it.

#include "RacePicture.h"
#include "VisualFixture.h"
#include "tests/RunCommand.h"

#include "foundation/GameData.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioModule.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/GameServices.h"
#include "platform/services/OsBridge.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UIModule.h"
#include "tests/OffscreenRenderer.h"

#include <unistd.h>

#include <string>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
fs::path PictureDir() {
    fs::create_directories(GHOSTRIDGE_SCREENSHOTS);
    return GHOSTRIDGE_SCREENSHOTS;
}

ImageRGBA Load(const fs::path& file) {
    ImageRGBA img;
    std::string error;
    EXPECT_TRUE(ImageFile::ReadPNG(file.string(), img, &error)) << file << ": " << error;
    return img;
}
} // namespace

TEST(RacePictures, WaitingAndRacingFromTheGame) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("race-pictures-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = PictureDir();
    const fs::path waiting = out / "race-waiting.png", racing = out / "race-racing.png";
    fs::remove(waiting);
    fs::remove(racing);
    std::ofstream(dir / "race.txt") << "wait 30\n"
                                    << "screenshot " << waiting.string() << "\n"
                                    << "keydown Up\n"
                                    << "wait 2.5s\n"
                                    << "screenshot " << racing.string() << "\n"
                                    << "quit\n";
    const CommandResult run =
        RunCommand(std::string(GHOSTRIDGE_BIN) + " --offscreen --size 1280x720 --level 1-1 --data-dir '" +
                   (dir / "data").string() + "' --script '" + (dir / "race.txt").string() + "' 2>&1");
    const std::string& output = run.output;
    const int code = run.exitCode;
    if (output.find("no OpenGL") != std::string::npos || output.find("cannot create") != std::string::npos)
        GTEST_SKIP() << output;
    ASSERT_EQ(code, 0) << output;

    const ImageRGBA w = Load(waiting);
    ASSERT_EQ(w.width, 1280);
    ASSERT_EQ(w.height, 720);
    {
        SCOPED_TRACE("waiting");
        ExpectFollowView(w);
    }
    const ImageRGBA r = Load(racing);
    ASSERT_EQ(r.width, 1280);
    {
        SCOPED_TRACE("racing");
        ExpectFollowView(r);
    }
    // Racing is not the start line any more: the hills behind have moved.
    int changed = 0;
    for (int x = 0; x < 1280; x += 8)
        changed += (w.At(x, 720 - 200) != r.At(x, 720 - 200)) ? 1 : 0;
    EXPECT_GT(changed, 10) << "the background did not move while racing";
}

namespace {
// The green race scene in an engine with the offscreen renderer, at the game's own frame size.
class RaceMapView : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        RegisterAllComponents();
        EngineOptions o;
        o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
        o.dataPath = ::testing::TempDir() + "/race-map-" + std::to_string(::getpid());
        o.openLogFile = false;
        engine = std::make_unique<Engine>(o);
        std::string error;
        auto module = MakeOffscreenRenderer(1280, 720, error);
        if (!module)
            GTEST_SKIP() << "no OpenGL context: " << error;
        render = module.get();
        engine->AddModule(std::make_unique<InputModule>());
        engine->AddModule(std::make_unique<UIModule>());
        engine->AddModule(std::make_unique<PhysicsModule>());
        engine->AddModule(AudioModule::Create(AudioModule::Mode::Null));
        engine->AddModule(std::move(module));
        RecordingAnalytics::InstallNew();
        RecordingGameServices::InstallNew();
        RecordingOsBridge::InstallNew();
        GameData& d = GameData::Instance();
        d.battleBigLv = 1;
        d.battleSmallLv = 1;
        d.SetBattleCar(6);
        engine->LoadSceneNow(OrnGameConfig::RaceSceneOfChapter(1));
    }
    void TearDown() override {
        engine.reset();
        Debug::SetEchoToStderr(true);
    }
    std::unique_ptr<Engine> engine;
    RenderModule* render = nullptr;
};
} // namespace

// The whole-map view the HUD's map button opens before the start: the camera pulls back to show
// the track end to end over a blurred background.
TEST_F(RaceMapView, TheMapViewShowsTheWholeTrackOverTheSky) {
    engine->RunFrames(30);
    ImageRGBA follow;
    ASSERT_TRUE(render->ReadScreen(follow));
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_EnlargeMap);
    engine->RunSeconds(2);
    ImageRGBA map;
    ASSERT_TRUE(render->ReadScreen(map));
    const fs::path file = PictureDir() / "race-map.png";
    std::string error;
    ASSERT_TRUE(ImageFile::WritePNG(file.string(), map, &error)) << error;

    EXPECT_TRUE(NotBlank(map));
    EXPECT_GT(Share(map, 0.0, 1.0, 0.0, 0.12, IsSky), 0.5) << "sky across the top";
    // The track is seen whole and sharp: a thin line with hard edges against the blurred hills,
    // running across most of the width (a blurred track, or none, has no such edge).
    auto luma = [&](int x, int y) {
        const RgbPixel p = PictureAt(map, x, y);
        return (p.r * 3 + p.g * 6 + p.b) / 10;
    };
    int columnsWithTrack = 0;
    for (int x = 0; x < map.width; x += 16) {
        int sharpest = 0;
        for (int y = map.height * 35 / 100; y < map.height * 65 / 100; ++y)
            sharpest = std::max(sharpest, std::abs(luma(x, y + 1) - luma(x, y)));
        columnsWithTrack += (sharpest > 8) ? 1 : 0; // blurred, no step is over 2
    }
    EXPECT_GE(columnsWithTrack, map.width / 16 * 3 / 5) << "the track does not run across the map";
    // The background is blurred: no hard edge between neighbouring pixels of the hills.
    int hardEdges = 0;
    for (int y = map.height * 70 / 100; y < map.height; y += 7)
        for (int x = 1; x < map.width; ++x)
            hardEdges += std::abs(luma(x, y) - luma(x - 1, y)) > 12 ? 1 : 0;
    EXPECT_LT(hardEdges, 20) << "the background behind the map is not blurred";
    EXPECT_LT(Share(map, 0.0, 1.0, 0.0, 1.0, IsCarRed), Share(follow, 0.0, 1.0, 0.0, 1.0, IsCarRed) / 10)
        << "the view did not pull back";
}

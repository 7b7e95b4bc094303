// The race as a player sees it, in pictures written to screenshots/ of the build tree: waiting
// at the start, racing, and the whole-map view in every theme. Waiting and racing come from the real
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
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/render/Camera.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/GameServices.h"
#include "platform/services/OsBridge.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UIModule.h"
#include "race/CameraFllow.h"
#include "race/CarManager.h"
#include "race/DrawCube.h"
#include "race/FinishPointCon.h"
#include "race/GameCon.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"
#include "race/MapView.h"
#include "race/StarCon.h"
#include "tests/OffscreenRenderer.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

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
// A race scene in an engine with the offscreen renderer, at the game's own frame size: the
// green one unless a test opens another chapter's.
class RaceMapView : public ::testing::TestWithParam<int> {
protected:
    // A helper, so a missing GL context skips the test from here and leaves render null.
    void Open(int chapter) {
        engine.reset();
        render = nullptr;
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
        d.battleBigLv = chapter;
        d.battleSmallLv = 1;
        d.SetBattleCar(6);
        engine->LoadSceneNow(OrnGameConfig::RaceSceneOfChapter(chapter));
    }
    void TearDown() override {
        engine.reset();
        Debug::SetEchoToStderr(true);
    }
    // After N_EnlargeMap: the camera where its easing ends (two seconds of frames otherwise, at
    // a tenth a step, slow on a software renderer), and a few frames drawn there.
    void SettleMapView() {
        engine->RunFrames(1);
        CameraFllow* follow = GameCon::Instance()->cameraFllow.Get();
        ASSERT_NE(follow, nullptr);
        follow->GetComponent<Camera>()->orthographicSize = follow->targetCameraSize;
        follow->transform()->SetRotation(follow->targetQua);
        engine->RunFrames(3);
    }
    std::unique_ptr<Engine> engine;
    RenderModule* render = nullptr;
};
} // namespace

// The whole-map view the HUD's map button opens before the start: the camera pulls back to show
// the track end to end over a blurred background.
TEST_F(RaceMapView, TheMapViewShowsTheWholeTrackOverTheSky) {
    Open(1);
    if (!render)
        return;
    engine->RunFrames(5);
    ImageRGBA follow;
    ASSERT_TRUE(render->ReadScreen(follow));
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_EnlargeMap);
    SettleMapView();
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

namespace {
// WCAG's contrast ratio of two colours: relative luminance of linear sRGB, (L1 + 0.05) / (L2 + 0.05).
double Luminance(const RgbPixel& p) {
    const auto lin = [](int c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p.r) + 0.7152 * lin(p.g) + 0.0722 * lin(p.b);
}
double Contrast(const RgbPixel& a, const RgbPixel& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

// The whole-map view in every theme: the track a thick line that stands out of the blurred
// scenery on both sides (its core or its outline at 3:1 or more against what lies beside it, as
// accessibility guides ask of graphics) with an outline that stands out of the core, a marker on
// each star, the chequered flag at the finish and the pin on the car.
TEST_P(RaceMapView, TheTrackStandsOutOfEveryThemeWithItsMarkers) {
    const int chapter = GetParam();
    Open(chapter);
    if (!render)
        return;           // skipped in Open
    engine->RunFrames(5); // the roads are built
    MapView* view = nullptr;
    for (GameObject* root : SceneManager::GetActiveScene()->GetRootGameObjects())
        if (!view)
            view = root->GetComponent<MapView>();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->showing()) << "the map's drawing shows while the camera follows the car";
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_EnlargeMap);
    SettleMapView();
    ImageRGBA map;
    ASSERT_TRUE(render->ReadScreen(map));
    std::string error;
    ImageFile::WritePNG((PictureDir() / ("race-map-theme" + std::to_string(chapter) + ".png")).string(), map,
                        &error);

    Camera* cam = Camera::main();
    GameCon* gc = GameCon::Instance();
    ASSERT_TRUE(cam && gc && gc->groundManager && gc->groundManager->firstRoad);
    GameObject* road = gc->groundManager->firstRoad.Get();
    const auto screen = [&](const Vector3& world) {
        const Vector3 p = cam->WorldToScreenPoint(world);
        return Vector2(p.x, p.y);
    };
    // Places no line sample may look at: the markers, drawn over the line.
    std::vector<Vector2> markers;
    const auto inside = [&](Vector2 q) {
        return q.x >= 0 && q.y >= 0 && q.x < map.width && q.y < map.height;
    };
    const auto at = [&](Vector2 q) {
        return PictureAt(map, std::clamp(static_cast<int>(std::lround(q.x)), 0, map.width - 1),
                         std::clamp(static_cast<int>(std::lround(q.y)), 0, map.height - 1));
    };
    const auto anyNear = [&](Vector2 c, float radius, const std::function<bool(const RgbPixel&)>& pred) {
        for (int dy = -static_cast<int>(radius); dy <= radius; ++dy)
            for (int dx = -static_cast<int>(radius); dx <= radius; ++dx)
                if (inside(c + Vector2(dx, dy)) && pred(at(c + Vector2(dx, dy))))
                    return true;
        return false;
    };
    const auto gold = [](const RgbPixel& p) { return p.r > 200 && p.g > 150 && p.b < 110; };
    int stars = 0;
    for (StarCon* star : road->GetComponentsInChildren<StarCon>()) {
        const Vector2 s = screen(star->transform()->position());
        markers.push_back(s);
        ++stars;
        EXPECT_TRUE(anyNear(s, 4, gold)) << "no marker on the star at " << s.x << ", " << s.y;
    }
    EXPECT_EQ(stars, 3);
    const FinishPointCon* finish = road->GetComponentInChildren<FinishPointCon>(true);
    ASSERT_NE(finish, nullptr);
    const Vector2 f = screen(finish->transform()->position());
    markers.push_back(f + Vector2(12, 20));
    EXPECT_TRUE(
        anyNear(f + Vector2(12, 25), 8,
                [](const RgbPixel& p) { return p.r > 230 && p.g > 230 && p.b > 230; }) &&
        anyNear(f + Vector2(12, 25), 8, [](const RgbPixel& p) { return p.r < 40 && p.g < 40 && p.b < 40; }))
        << "no chequered flag at the finish";
    const Vector2 car = screen(gc->carManager->RolePosition());
    markers.push_back(car + Vector2(0, 25));
    EXPECT_TRUE(anyNear(car + Vector2(0, 25), 8, [](const RgbPixel& p) {
        return p.r > 200 && p.g < 110 && p.b < 110;
    })) << "no pin on the car";

    // Along every piece of the track, every 12 pixels: the core on the line, the outline 5.5
    // pixels out from it, and the scenery 10 pixels out, on both sides.
    int samples = 0, standsOut = 0, outlined = 0;
    double worst = 99;
    for (const DrawCube* piece : road->GetComponentsInChildren<DrawCube>()) {
        const std::vector<Vector3>& pts = piece->lenghVectors;
        if (pts.size() < 2)
            continue;
        float since = 0;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const Vector2 a = screen(pts[i]), b = screen(pts[i + 1]);
            const float len = (b - a).magnitude();
            if (len < 1e-3f)
                continue;
            const Vector2 d = (b - a) / len, n(-d.y, d.x);
            for (float t = 0; t < len; t += 1, since += 1) {
                const Vector2 c = a + d * t;
                const bool nearEnd =
                    (c - screen(pts.front())).magnitude() < 16 || (c - screen(pts.back())).magnitude() < 16;
                const bool nearMarker = std::any_of(markers.begin(), markers.end(),
                                                    [&](Vector2 m) { return (c - m).magnitude() < 30; });
                if (since < 12 || nearEnd || nearMarker || !inside(c + n * 12) || !inside(c - n * 12))
                    continue;
                since = 0;
                const RgbPixel core = at(c);
                for (const float side : {1.0f, -1.0f}) {
                    const RgbPixel outline = at(c + n * (5.5f * side));
                    const RgbPixel scenery = at(c + n * (10.0f * side));
                    const double stand = std::max(Contrast(core, scenery), Contrast(outline, scenery));
                    ++samples;
                    standsOut += stand >= 3.0 ? 1 : 0;
                    outlined += Contrast(core, outline) >= 3.0 ? 1 : 0;
                    worst = std::min(worst, stand);
                }
            }
        }
    }
    std::printf("[figure] map view, chapter %d: %d samples, %d stand out at 3:1, %d outlined, worst %.2f:1\n",
                chapter, samples, standsOut, outlined, worst);
    ASSERT_GT(samples, 100) << "the track is not in view";
    EXPECT_GE(standsOut, samples * 95 / 100) << "the track does not stand out of the scenery";
    EXPECT_GE(outlined, samples * 95 / 100) << "the outline does not stand out of the core";

    EXPECT_TRUE(view->showing());
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_NarrowMap);
    engine->RunFrames(1);
    EXPECT_FALSE(view->showing()) << "the map's drawing stays on after the view closes";
}

INSTANTIATE_TEST_SUITE_P(Themes, RaceMapView, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Chapter" + std::to_string(info.param); });

// The race's art as drawn, in every theme: the ground fills the bottom of the view (no flat empty
// band), no roadside prop shows below the road's top edge, and the ghost is a light, see-through
// copy of the car that lets what lies behind it show.

#include "RacePicture.h"
#include "VisualFixture.h"

#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/GameServices.h"
#include "platform/services/OsBridge.h"
#include "platform/ui/UIModule.h"
#include "race/CarController.h"
#include "race/CarManager.h"
#include "race/CarReplay.h"
#include "race/GameCon.h"
#include "race/GhostTag.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"
#include "tests/OffscreenRenderer.h"
#include "visual/RoadsideProps.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {
int Luma(const ImageRGBA& img, int x, int y) {
    const RgbPixel p = PictureAt(img, x, y);
    return (p.r * 3 + p.g * 6 + p.b) / 10;
}

class ArtPictures : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        RegisterAllComponents();
        EngineOptions o;
        o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
        o.dataPath = ::testing::TempDir() + "/art-" + std::to_string(::getpid());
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
    }
    void TearDown() override {
        engine.reset();
        Debug::SetEchoToStderr(true);
    }
    void Race(int chapter, int level) {
        GameData& d = GameData::Instance();
        d.battleBigLv = chapter;
        d.battleSmallLv = level;
        d.SetBattleCar(6);
        engine->LoadSceneNow(OrnGameConfig::RaceSceneOfChapter(chapter));
        engine->RunFrames(20); // the roads, their dress and ground, then the props
        // Still water and air, so two pictures differ only by what a test takes away.
        Time::SetTimeScale(0);
    }
    ImageRGBA Shot() {
        engine->RunFrames(1);
        ImageRGBA img;
        EXPECT_TRUE(render->ReadScreen(img));
        return img;
    }
    // The screen row of the road's top edge in every column (-1 where no road is in view): the
    // player's road's top faces, their front edge, projected by the race camera.
    std::vector<int> RoadTopRows(int width) {
        std::vector<int> rows(static_cast<size_t>(width), -1);
        Camera* cam = Camera::main();
        GameCon* gc = GameCon::Instance();
        if (!cam || !gc || !gc->groundManager || !gc->groundManager->firstRoad)
            return rows;
        for (const RoadsideProps::Segment& s :
             RoadsideProps::RoadProfile(*gc->groundManager->firstRoad->transform())) {
            for (int k = 0; k <= 32; ++k) {
                const float t = static_cast<float>(k) / 32;
                const Vector3 p(0.5f, s.y0 + (s.y1 - s.y0) * t, s.z0 + (s.z1 - s.z0) * t);
                const Vector3 sp = cam->WorldToScreenPoint(p);
                const int x = static_cast<int>(std::lround(sp.x));
                if (sp.z > 0 && x >= 0 && x < width)
                    rows[static_cast<size_t>(x)] =
                        std::max(rows[static_cast<size_t>(x)], static_cast<int>(sp.y));
            }
        }
        return rows;
    }
    std::unique_ptr<Engine> engine;
    RenderModule* render = nullptr;
};
} // namespace

// Taken with the props and again without them: below the road's top edge not a pixel changes,
// so no trunk or post hangs under the road; and the bottom of the view is ground with grain (or
// the meadow's lake), not one flat colour.
TEST_P(ArtPictures, TheGroundFillsTheBottomAndNoPropShowsBelowTheRoad) {
    const int chapter = GetParam();
    Race(chapter, 1);
    // Twelve seconds in at full throttle, over the hills (where 1-1's trunks used to hang) and,
    // on 3-1, just past the end of a raised piece: the drive is what brings slopes into view.
    // Nothing needs drawing on the way, so the cameras rest (a software renderer would take
    // twenty seconds over it).
    std::vector<Camera*> cameras;
    for (Camera* cam : Camera::allCameras())
        if (cam->enabled())
            cameras.push_back(cam);
    for (Camera* cam : cameras)
        cam->SetEnabled(false);
    Time::SetTimeScale(1);
    Input::SetAnalogAxis("Vertical", 1.0f);
    engine->RunSeconds(12);
    Input::SetAnalogAxis("Vertical", 0.0f);
    for (Camera* cam : cameras)
        cam->SetEnabled(true);
    Time::SetTimeScale(0);
    GameObject* scenery = nullptr;
    for (GameObject* root : SceneManager::GetActiveScene()->GetRootGameObjects())
        if (root->name() == "Scenery")
            scenery = root;
    ASSERT_NE(scenery, nullptr);
    ASSERT_GT(scenery->transform()->childCount(), 5) << "props placed";
    const ImageRGBA with = Shot();
    std::string error;
    ImageFile::WritePNG(
        (std::filesystem::path(GHOSTRIDGE_SCREENSHOTS) / ("art-theme" + std::to_string(chapter) + ".png"))
            .string(),
        with, &error);
    for (int i = 0; i < scenery->transform()->childCount(); ++i)
        scenery->transform()->GetChild(i)->gameObject()->SetActive(false);
    const ImageRGBA without = Shot();
    const std::vector<int> road = RoadTopRows(with.width);
    int columns = 0, below = 0, propsAbove = 0;
    for (int x = 0; x < with.width; ++x) {
        const int top = road[static_cast<size_t>(x)];
        if (top < 4)
            continue;
        ++columns;
        for (int y = 0; y < top - 3; ++y)
            below += with.At(x, y) != without.At(x, y) ? 1 : 0;
        for (int y = top + 2; y < with.height; ++y)
            propsAbove += with.At(x, y) != without.At(x, y) ? 1 : 0;
    }
    EXPECT_GT(columns, with.width / 3) << "the road runs across the view";
    EXPECT_GT(propsAbove, 2000) << "the props show above the road";
    // Without the ground, 1-1 shows 317 such pixels here and 4-1 540; 3-1 showed 32 through the
    // end of a raised piece until the ground got its end walls.
    EXPECT_EQ(below, 0) << "prop pixels below the road's top edge";

    // Under the road the ground reaches down to one level floor: where the scenery behind shows
    // below it (the meadow's lake and the band of trees in front of it), it shows under one
    // straight edge, not under a bank that rises with the road (where trunks of the band's trees
    // stood under every raised part). Taken away, the scenery leaves the sky: what changes is
    // what showed of it.
    GameObject* background = nullptr;
    for (GameObject* root : SceneManager::GetActiveScene()->GetRootGameObjects())
        if (root->name() == "Background")
            background = root;
    ASSERT_NE(background, nullptr);
    for (int i = 0; i < background->transform()->childCount(); ++i)
        background->transform()->GetChild(i)->gameObject()->SetActive(false);
    const ImageRGBA bare = Shot();
    std::vector<int> edges; // per road column, the highest row of scenery under the road
    for (int x = 0; x < with.width; x += 4) {
        const int top = road[static_cast<size_t>(x)];
        if (top < 4)
            continue;
        for (int y = top - 3; y >= 0; --y)
            if (without.At(x, y) != bare.At(x, y)) {
                edges.push_back(y);
                break;
            }
    }
    if (edges.size() > 10) {
        std::sort(edges.begin(), edges.end());
        const int median = edges[edges.size() / 2];
        const auto level = std::count_if(edges.begin(), edges.end(), [&](int y) { return std::abs(y - median) <= 3; });
        EXPECT_GE(level, static_cast<long>(edges.size() * 9 / 10))
            << "the scenery shows under the road at rows " << edges.front() << " to " << edges.back();
    }

    // The bottom band between the pedals: along each row the ground's grain and bands (or the
    // meadow's water) vary, where a flat band is one colour from side to side.
    int rows = 0, varied = 0;
    for (int y = 0; y < with.height * 12 / 100; y += 2) {
        int lo = 255, hi = 0;
        for (int x = with.width / 5; x < with.width * 4 / 5; ++x) {
            lo = std::min(lo, Luma(with, x, y));
            hi = std::max(hi, Luma(with, x, y));
        }
        ++rows;
        varied += hi - lo >= 4 ? 1 : 0;
    }
    EXPECT_GT(varied, rows * 8 / 10) << "a flat band at the bottom of the view";
}

INSTANTIATE_TEST_SUITE_P(Themes, ArtPictures, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Chapter" + std::to_string(info.param); });

// The ghost beside the player's car at the start: lighter than the car's paint, and see-through.
// Behind it lies the ground's surface; taken away, the hills show there instead. Where the ghost
// covers that change, the change shows through it (an opaque body would hide it entirely).
TEST_F(ArtPictures, TheGhostIsLighterThanTheCarAndSeeThrough) {
    Race(1, 1);
    CarManager* cm = GameCon::Instance()->carManager.Get();
    ASSERT_NE(cm->carReplay.Get(), nullptr);
    ASSERT_NE(cm->ghostTag.Get(), nullptr);
    cm->ghostTag->gameObject()->SetActive(false);
    std::vector<GameObject*> ground;
    for (Renderer* r : GameCon::Instance()->groundManager->firstRoad->GetComponentsInChildren<Renderer>())
        if (r->gameObject()->name() == "Ground")
            ground.push_back(r->gameObject());
    ASSERT_FALSE(ground.empty());
    const auto showGround = [&](bool on) {
        for (GameObject* g : ground)
            g->SetActive(on);
    };
    const ImageRGBA ghost1 = Shot();
    showGround(false);
    const ImageRGBA ghost2 = Shot();
    cm->carReplay->gameObject()->SetActive(false);
    const ImageRGBA bare2 = Shot();
    showGround(true);
    const ImageRGBA bare1 = Shot();
    cm->roleCar->gameObject()->SetActive(false);
    const ImageRGBA noCars = Shot();

    double ghostLuma = 0, carLuma = 0, through = 0, behind = 0;
    int ghostPixels = 0, carPixels = 0, changed = 0;
    for (int y = 0; y < ghost1.height; ++y)
        for (int x = 0; x < ghost1.width; ++x) {
            if (ghost1.At(x, y) != bare1.At(x, y)) {
                ++ghostPixels;
                ghostLuma += Luma(ghost1, x, y);
                const int back = std::abs(Luma(bare1, x, y) - Luma(bare2, x, y));
                if (back >= 20) {
                    ++changed;
                    behind += back;
                    through += std::abs(Luma(ghost1, x, y) - Luma(ghost2, x, y));
                }
            }
            if (bare1.At(x, y) != noCars.At(x, y) && IsCarRed(PictureAt(bare1, x, y))) {
                ++carPixels;
                carLuma += Luma(bare1, x, y);
            }
        }
    ASSERT_GT(ghostPixels, 800) << "the ghost is in view";
    ASSERT_GT(carPixels, 800) << "the car is in view";
    EXPECT_GT(ghostLuma / ghostPixels, carLuma / carPixels + 40)
        << "the ghost is no lighter than the car's paint";
    ASSERT_GT(changed, 200) << "the ghost covers the ground's edge";
    EXPECT_GT(through / behind, 0.3) << "what lies behind the ghost does not show through it";
}

// The content tables and the maps as a player meets them: chapters that open with totals a
// player reaches by playing, a chain of cars that open one after another with gold medals, and
// 32 maps that load cleanly with three stars, a finish and medal limits.

#include "RaceFixture.h"

#include "platform/core/ContentError.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "race/FinishPointCon.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"
#include "race/StarCon.h"
#include "visual/WaterConfig.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

namespace {
using json = nlohmann::json;

json ReadAsset(const std::string& path) {
    std::ifstream in(std::string(GHOSTRIDGE_SOURCE_ASSETS) + "/" + path);
    return json::parse(in, nullptr, false);
}

constexpr int kLevelsPerChapter = 8;
constexpr int kStarsPerLevel = 3;

class ContentTest : public RaceTest {};
} // namespace

TEST_F(ContentTest, ChaptersOpenWithTotalsAPlayerReachesByPlaying) {
    const json chapters = ReadAsset("Content/Chapters.json")["chapters"];
    const json strings = ReadAsset("LocalizedString/English.json");
    ASSERT_EQ(chapters.size(), 4u);
    int stars = -1, medals = -1;
    for (size_t i = 0; i < chapters.size(); ++i) {
        const json& c = chapters[i];
        const int chapter = static_cast<int>(i) + 1;
        EXPECT_EQ(c["bigLevel"].get<int>(), chapter);
        EXPECT_TRUE(strings.contains(c["name"].get<std::string>())) << c["name"];
        const int needStars = c["unlockStars"].get<int>(), needMedals = c["unlockMedals"].get<int>();
        if (chapter == 1) {
            EXPECT_EQ(needStars, 0);
            EXPECT_EQ(needMedals, 0);
        } else {
            // Each chapter asks for more than the one before, but at most three stars in four and
            // gold on half the levels that come before it: good runs, not perfect ones.
            EXPECT_GT(needStars, stars) << "chapter " << chapter;
            EXPECT_GT(needMedals, medals) << "chapter " << chapter;
            const int levelsBefore = (chapter - 1) * kLevelsPerChapter;
            EXPECT_LE(needStars * 4, levelsBefore * kStarsPerLevel * 3) << "chapter " << chapter;
            EXPECT_LE(needMedals * 2, levelsBefore) << "chapter " << chapter;
        }
        stars = needStars;
        medals = needMedals;
        EXPECT_EQ(OrnGameConfig::RaceSceneOfChapter(chapter), 2 + (chapter - 1) % 4);
    }
}

TEST_F(ContentTest, EightCarsOpenOneAfterAnotherWithGoldMedals) {
    const json cars = ReadAsset("Content/Cars.json")["cars"];
    const json strings = ReadAsset("LocalizedString/English.json");
    ASSERT_EQ(cars.size(), 8u);
    std::set<int> ids;
    for (const json& c : cars) {
        const int id = c["carID"].get<int>();
        ids.insert(id);
        EXPECT_TRUE(strings.contains(c["name"].get<std::string>())) << "car " << id;
        EXPECT_FALSE(c["parameterStrings"].empty()) << "car " << id;
        for (const json& key : c["parameterStrings"])
            EXPECT_TRUE(strings.contains(key.get<std::string>())) << key;
    }
    EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // The carousel opens on the default car, which is free.
    EXPECT_EQ(cars[0]["carID"].get<int>(), GameData::Instance().battleCar);
    EXPECT_FALSE(cars[0]["isNeedStar"].get<bool>());

    // Which cars a player with so many gold medals can take: each step opens the next car in
    // carousel order, and the last one opens well before every level has gold.
    auto unlocked = [&](int gold) {
        std::vector<int> out;
        for (const json& c : cars)
            if (!c["isNeedStar"].get<bool>() || c["unlockStar"].get<int>() <= gold)
                out.push_back(c["carID"].get<int>());
        return out;
    };
    struct Case {
        int gold;
        std::vector<int> cars;
    };
    const Case cases[] = {
        {0, {6}},
        {1, {6}},
        {2, {6, 1}},
        {4, {6, 1, 2}},
        {9, {6, 1, 2, 5}},
        {10, {6, 1, 2, 5, 3}},
        {16, {6, 1, 2, 5, 3, 4}},
        {17, {6, 1, 2, 5, 3, 4, 8}},
        {21, {6, 1, 2, 5, 3, 4, 8, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unlocked(c.gold), c.cars) << c.gold << " gold medals";
    const int levels = 4 * kLevelsPerChapter;
    for (size_t i = 1; i < cars.size(); ++i) {
        EXPECT_TRUE(cars[i]["isNeedStar"].get<bool>()) << "car " << cars[i]["carID"];
        EXPECT_GT(cars[i]["unlockStar"].get<int>(), cars[i - 1]["unlockStar"].get<int>());
        EXPECT_LE(cars[i]["unlockStar"].get<int>() * 3, levels * 2);
    }
}

TEST_F(ContentTest, EveryMapLoadsCleanlyWithThreeStarsAFinishAndMedalLimits) {
    for (int chapter = 1; chapter <= 4; ++chapter)
        for (int level = 1; level <= kLevelsPerChapter; ++level) {
            const std::string label = std::to_string(chapter) + "-" + std::to_string(level);
            ContentError::Reset();
            NewEngine();
            StartLevel(chapter, level);
            EXPECT_TRUE(ContentError::reported().empty())
                << label << ": " << ContentError::reported().front();
            ASSERT_NE(gc(), nullptr);
            const MapInfo* info = gc()->groundManager->GetMapInfo();
            ASSERT_NE(info, nullptr) << label;
            GameObject* road = gc()->groundManager->firstRoad.Get();
            EXPECT_EQ(road->GetComponentsInChildren<StarCon>().size(), 3u) << label;
            const auto finishes = road->GetComponentsInChildren<FinishPointCon>();
            ASSERT_EQ(finishes.size(), 1u) << label;
            const Vector3 start = info->startPosition;
            EXPECT_TRUE(start.z >= info->minZ && start.z <= info->maxZ && start.y >= info->minY &&
                        start.y <= info->maxY)
                << label << ": the start lies outside the map";
            EXPECT_GT(finishes[0]->transform()->position().z, start.z + 300.0f) << label;
            ASSERT_EQ(info->levelTime.size(), 3u) << label;
            EXPECT_GT(info->levelTime[2], 0.0f) << label;
            EXPECT_GT(info->levelTime[0], info->levelTime[1]) << label;
            EXPECT_GT(info->levelTime[1], info->levelTime[2]) << label;
        }
}

// The meadow's lake: drawn by the background camera, which it asks for its depth where the device
// can give one, and only drawn: nothing of it collides.
TEST_F(ContentTest, TheMeadowsLakeAsksTheBackgroundCameraForDepthAndHasNoCollider) {
    for (bool depthTextures : {true, false}) {
        SCOPED_TRACE(depthTextures ? "depth textures" : "none");
        NewEngine();
        RenderTexture::SetSupportsDepthTextures(depthTextures);
        StartLevel(1, 1);
        GameObject* lake = GameObject::Find("Lake");
        GameObject* bed = GameObject::Find("LakeBed");
        GameObject* bgCamera = GameObject::Find("BgCamera");
        ASSERT_TRUE(lake && bed && bgCamera);
        auto* config = lake->GetComponent<WaterConfig>();
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->cam.Get(), bgCamera->GetComponent<Camera>());
        EXPECT_EQ(bgCamera->GetComponent<Camera>()->depthTextureMode, depthTextures ? DepthTextureDepth : 0);
        EXPECT_EQ(Shader::IsKeywordEnabled("DEPTH_ON"), depthTextures);
        EXPECT_EQ(Shader::IsKeywordEnabled("DEPTH_OFF"), !depthTextures);
        auto* renderer = lake->GetComponent<MeshRenderer>();
        ASSERT_TRUE(renderer && !renderer->materials.empty() && renderer->materials[0]->shader());
        EXPECT_EQ(renderer->materials[0]->shader()->name(), "Water");
        EXPECT_GE(renderer->materials[0]->renderQueue(), RenderQueue::Transparent);
        for (GameObject* go : {lake, bed}) {
            EXPECT_EQ(go->GetComponentInChildren<Collider>(true), nullptr) << go->name();
            EXPECT_EQ(go->layer(), LayerMask::NameToLayer("Background")) << go->name();
        }
    }
    RenderTexture::SetSupportsDepthTextures(false);
}

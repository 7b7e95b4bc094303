// The race HUD as drawn, measured in its pixels: at night (chapter 4) every figure and icon stands
// out from its badge or button by a contrast ratio of 4.5:1 or more (relative luminance, as the
// accessibility guides compute it), and every badge and button from the sky or ground around it
// by its rim, 3:1 or more; the gap to the ghost reads "−" in green ahead and "+" in red behind.

#include "RacePicture.h"
#include "VisualFixture.h"

#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OrnGlobal.h"
#include "platform/audio/AudioModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/GameServices.h"
#include "platform/services/OsBridge.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIModule.h"
#include "platform/ui/UIRenderer.h"
#include "race/GameCon.h"
#include "screens/BattleUICon.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace {
double Linear(int c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double Luminance(const RgbPixel& p) {
    return 0.2126 * Linear(p.r) + 0.7152 * Linear(p.g) + 0.0722 * Linear(p.b);
}
double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A badge (a rounded box) or a round button, in screen pixels, and the width of its rim.
struct Shape {
    Rect rect;
    bool round = false;
    float corner = 0; // pixels
    float rim = 0;    // pixels
    // Signed distance from the shape's edge, negative inside.
    float Distance(float x, float y) const {
        const float cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
        if (round)
            return std::hypot(x - cx, y - cy) - rect.width / 2;
        const float r = std::min({corner, rect.width / 2, rect.height / 2});
        const float qx = std::fabs(x - cx) - (rect.width / 2 - r),
                    qy = std::fabs(y - cy) - (rect.height / 2 - r);
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    }
};

std::vector<RgbPixel> Pixels(const ImageRGBA& img, const Rect& box,
                             const std::function<bool(float, float)>& keep) {
    std::vector<RgbPixel> out;
    for (int y = std::max(0, static_cast<int>(box.y));
         y < std::min(img.height, static_cast<int>(box.yMax()) + 1); ++y)
        for (int x = std::max(0, static_cast<int>(box.x));
             x < std::min(img.width, static_cast<int>(box.xMax()) + 1); ++x)
            if (keep(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f))
                out.push_back(PictureAt(img, x, y));
    return out;
}

// The luminance at a share (0..1) of the way up the sorted pixels.
double LuminanceAt(std::vector<RgbPixel> px, double share) {
    if (px.empty())
        return -1;
    std::vector<double> l;
    for (const RgbPixel& p : px)
        l.push_back(Luminance(p));
    std::sort(l.begin(), l.end());
    return l[std::min(l.size() - 1, static_cast<size_t>(share * static_cast<double>(l.size())))];
}

Rect Grown(const Rect& r, float by) {
    return Rect(r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by);
}
bool Inside(const Rect& r, float x, float y) {
    return x >= r.x && x <= r.xMax() && y >= r.y && y <= r.yMax();
}

class HudPictures : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        RegisterAllComponents();
        EngineOptions o;
        o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
        o.dataPath = ::testing::TempDir() + "/hud-pictures-" + std::to_string(::getpid());
        std::filesystem::remove_all(o.dataPath);
        o.openLogFile = false;
        engine = std::make_unique<Engine>(o);
        std::string error;
        auto module = MakeOffscreenRenderer(kWidth, kHeight, error);
        if (!module)
            GTEST_SKIP() << "no OpenGL context: " << error;
        render = module.get();
        engine->AddModule(std::make_unique<InputModule>());
        auto uiModule = std::make_unique<UIModule>();
        UIModule* ui = uiModule.get();
        engine->AddModule(std::move(uiModule));
        engine->AddModule(std::make_unique<PhysicsModule>());
        engine->AddModule(AudioModule::Create(AudioModule::Mode::Null));
        auto uiRenderer = std::make_shared<UIRenderer>(*render);
        render->AddOverlay([ui, uiRenderer] { uiRenderer->Draw(ui->drawList()); });
        engine->AddModule(std::move(module));
        RecordingAnalytics::InstallNew();
        RecordingGameServices::InstallNew();
        RecordingOsBridge::InstallNew();
        // The phone's HUD: the pedals are buttons on the picture too.
        OrnGlobal::forceTouch = true;
    }
    void TearDown() override {
        OrnGlobal::forceTouch = false;
        engine.reset();
        Debug::SetEchoToStderr(true);
    }
    void Race(int chapter, int level) {
        GameData& d = GameData::Instance();
        d.battleBigLv = chapter;
        d.battleSmallLv = level;
        d.SetBattleCar(6);
        ASSERT_TRUE(engine->LoadSceneNow(OrnGameConfig::RaceSceneOfChapter(chapter)));
        engine->RunFrames(30); // the panels are up, the map's pieces and the scenery placed
        ASSERT_NE(GameCon::Instance(), nullptr);
        hud = GameCon::Instance()->battleUI.Get();
        ASSERT_NE(hud, nullptr);
    }
    ImageRGBA Shot(const std::string& name) {
        engine->RunFrames(2);
        ImageRGBA img;
        EXPECT_TRUE(render->ReadScreen(img));
        std::filesystem::create_directories(GHOSTRIDGE_SCREENSHOTS);
        std::string error;
        ImageFile::WritePNG((std::filesystem::path(GHOSTRIDGE_SCREENSHOTS) / name).string(), img, &error);
        return img;
    }
    static RectTransform* Rt(const std::string& path) {
        GameObject* go = UIModule::FindObject("BattleUI/" + path);
        EXPECT_NE(go, nullptr) << path;
        EXPECT_TRUE(go && go->activeInHierarchy()) << path << " is not up";
        return go ? go->GetComponent<RectTransform>() : nullptr;
    }
    // A badge or button by its path: its shape on screen (the rims are 6 units of the canvas).
    static Shape ShapeOf(const std::string& path, bool round) {
        Shape s;
        RectTransform* rt = Rt(path);
        if (!rt)
            return s;
        s.rect = rt->screenRect();
        const float scale = rt->rect().width > 0 ? s.rect.width / rt->rect().width : 1;
        s.round = round;
        s.corner = 32 * scale;
        s.rim = round ? 0.1f * s.rect.width / 2 : std::min(6.0f, 6.0f * s.rect.height / 80.0f) * scale;
        return s;
    }

    // The contrast of what `glyphs` draws (a text or an icon) to the body of its badge or button.
    static double GlyphContrast(const ImageRGBA& img, const std::string& glyphs, const Shape& panel) {
        RectTransform* rt = Rt(glyphs);
        if (!rt)
            return 0;
        const Rect ink = rt->screenRect();
        const float inset = panel.rim + 3;
        const double body =
            LuminanceAt(Pixels(img, panel.rect,
                               [&](float x, float y) {
                                   return panel.Distance(x, y) < -inset && !Inside(Grown(ink, 3), x, y);
                               }),
                        0.5);
        // The glyphs' own colour: their cores, past the edges' blend with the body.
        std::vector<RgbPixel> px =
            Pixels(img, ink, [&](float x, float y) { return panel.Distance(x, y) < -inset; });
        std::vector<double> contrasts;
        for (const RgbPixel& p : px)
            contrasts.push_back(Contrast(Luminance(p), body));
        std::sort(contrasts.begin(), contrasts.end());
        return contrasts.empty() ? 0 : contrasts[contrasts.size() * 97 / 100];
    }

    // The contrast of a badge's or button's rim to what lies around it, beside it (left and right
    // of a badge) or above and below (a round button, whose neighbours stand beside it).
    static double RimContrast(const ImageRGBA& img, const Shape& s) {
        const float cx = s.rect.x + s.rect.width / 2, cy = s.rect.y + s.rect.height / 2;
        const auto side = [&](float x, float y) {
            return s.round ? std::fabs(y - cy) > std::fabs(x - cx) : std::fabs(y - cy) < s.rect.height / 4;
        };
        const double rim = LuminanceAt(Pixels(img, s.rect,
                                              [&](float x, float y) {
                                                  return side(x, y) && s.Distance(x, y) > -(s.rim + 1) &&
                                                         s.Distance(x, y) < 0;
                                              }),
                                       0.9);
        const double around =
            LuminanceAt(Pixels(img, Grown(s.rect, 10),
                               [&](float x, float y) {
                                   return side(x, y) && s.Distance(x, y) > 3 && s.Distance(x, y) < 9;
                               }),
                        0.5);
        return Contrast(rim, around);
    }

    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;
    std::unique_ptr<Engine> engine;
    RenderModule* render = nullptr;
    BattleUICon* hud = nullptr;
};
} // namespace

TEST_F(HudPictures, AtNightFiguresAndIconsStandOutFromTheirPanelsAndThePanelsFromTheSky) {
    Race(4, 1);
    if (HasFatalFailure())
        return;
    struct Item {
        const char* glyphs;
        const char* panel;
        bool round;
    } items[] = {
        {"Status/LevelBadge/Level", "Status/LevelBadge", false},
        {"Clock/TimeBadge/Time", "Clock/TimeBadge", false},
        {"Clock/Gap/Label", "Clock/Gap", false},
        {"Corner/Enlarge/Icon", "Corner/Enlarge", true},
        {"Corner/Home/Icon", "Corner/Home", true},
        {"Corner/Pause/Icon", "Corner/Pause", true},
        {"Controls/SpeedBack/Icon", "Controls/SpeedBack", false},
        {"Controls/SpeedUp/Icon", "Controls/SpeedUp", false},
    };
    // The gap's label in each of its colours: level, ahead and behind.
    for (const float gap : {0.0f, -0.42f, 1.1f}) {
        SCOPED_TRACE(gap);
        hud->UpdateGap(gap);
        const ImageRGBA img = Shot("hud-night-" + std::to_string(static_cast<int>(gap * 100)) + ".png");
        for (const Item& it : items) {
            const Shape panel = ShapeOf(it.panel, it.round);
            const double glyphs = GlyphContrast(img, it.glyphs, panel);
            const double rim = RimContrast(img, panel);
            std::printf("night HUD, gap %+.2f: %-26s on its panel %5.2f:1, rim to the scene %5.2f:1\n",
                        static_cast<double>(gap), it.glyphs, glyphs, rim);
            EXPECT_GE(glyphs, 4.5) << it.glyphs << " on its panel";
            EXPECT_GE(rim, 3.0) << it.panel << " against the scene around it";
        }
    }
}

// The sign of the gap is its first glyph: a minus is a flat bar, a plus as tall as it is wide;
// the label is green ahead and red behind, on a day's sky as on the night's.
TEST_F(HudPictures, TheGapLabelShowsItsSignAndColour) {
    Race(1, 2); // 1-1 would show the first race's hint over the HUD
    if (HasFatalFailure())
        return;
    struct Case {
        float gap;
        bool ahead;
    } cases[] = {{-0.42f, true}, {1.1f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        hud->UpdateGap(c.gap);
        const ImageRGBA img = Shot(c.ahead ? "hud-gap-ahead.png" : "hud-gap-behind.png");
        const Shape panel = ShapeOf("Clock/Gap", false);
        RectTransform* label = Rt("Clock/Gap/Label");
        ASSERT_NE(label, nullptr);
        const Rect box = label->screenRect();
        const double body = LuminanceAt(Pixels(img, panel.rect,
                                               [&](float x, float y) {
                                                   return panel.Distance(x, y) < -(panel.rim + 3) &&
                                                          !Inside(Grown(box, 3), x, y);
                                               }),
                                        0.5);
        // The glyphs' pixels: well off the badge's body.
        std::vector<std::vector<bool>> ink(static_cast<size_t>(box.width) + 2,
                                           std::vector<bool>(static_cast<size_t>(box.height) + 2, false));
        long red = 0, green = 0, inkPixels = 0;
        for (int y = static_cast<int>(box.y); y <= static_cast<int>(box.yMax()); ++y)
            for (int x = static_cast<int>(box.x); x <= static_cast<int>(box.xMax()); ++x) {
                const RgbPixel p = PictureAt(img, x, y);
                if (panel.Distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) >
                        -(panel.rim + 2) ||
                    Contrast(Luminance(p), body) < 3)
                    continue; // the rim, or the badge's body
                ink[static_cast<size_t>(x - static_cast<int>(box.x))]
                   [static_cast<size_t>(y - static_cast<int>(box.y))] = true;
                ++inkPixels;
                red += p.r;
                green += p.g;
            }
        ASSERT_GT(inkPixels, 100) << "the label is drawn";
        if (c.ahead)
            EXPECT_GT(green - red, 60 * inkPixels) << "green ahead";
        else
            EXPECT_GT(red - green, 60 * inkPixels) << "red behind";
        // The first glyph: the first run of columns with ink, and the rows its ink spans.
        size_t first = 0;
        while (first < ink.size() &&
               std::find(ink[first].begin(), ink[first].end(), true) == ink[first].end())
            ++first;
        size_t last = first;
        int low = 1 << 20, high = -1;
        for (; last < ink.size(); ++last) {
            const auto& col = ink[last];
            const auto top = std::find(col.rbegin(), col.rend(), true);
            if (top == col.rend())
                break;
            low = std::min(low, static_cast<int>(std::find(col.begin(), col.end(), true) - col.begin()));
            high = std::max(high, static_cast<int>(col.rend() - top) - 1);
        }
        const int wide = static_cast<int>(last - first), tall = high - low + 1;
        std::printf("gap label %+.2f: first glyph %d x %d px, red %ld green %ld a pixel\n",
                    static_cast<double>(c.gap), wide, tall, red / inkPixels, green / inkPixels);
        ASSERT_GT(wide, 4) << "a sign glyph";
        if (c.ahead)
            EXPECT_LT(tall * 3, wide) << "a minus: " << wide << " x " << tall << " px";
        else
            EXPECT_GT(tall * 4, wide * 3) << "a plus: " << wide << " x " << tall << " px";
    }
}

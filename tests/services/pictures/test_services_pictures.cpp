// The desktop services' overlays over the main menu, drawn offscreen: the house banner at the
// top centre at its size, the interstitial card with its late close button, the leaderboard
// screen with the player's row, a toast.

#include "app/components/GameComponents.h"
#include "foundation/GameData.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/input/InputModule.h"
#include "platform/render/ImageFile.h"
#include "platform/render/gl/GLDevice.h"
#include "platform/render/gl/RenderModule.h"
#include "platform/services/OsBridge.h"
#include "platform/services/OsServices.h"
#include "platform/ui/UIModule.h"
#include "platform/ui/UIRenderer.h"
#include "services/DesktopServices.h"
#include "services/OrnAdmob.h"
#include "services/OrnGameCenter.h"
#include "tests/OffscreenRenderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {
// Checks the overlays by their pixels: the fixture boots the game on an offscreen 1280 x 720
// renderer, loads the main menu and installs the desktop services. Each test then brings up an
// overlay, runs a few frames so that it is drawn, and takes a Shot, which also leaves a PNG for
// people to look at. Share measures how much of a rectangle has an expected colour, and the
// thresholds leave room for text and soft edges.
struct Rgb {
    int r, g, b;
};
Rgb At(const ImageRGBA& img, int x, int yFromTop) {
    // Image rows start at the bottom while the tests count from the top, so row 0 here reads row
    // 719 of a 720-pixel image. Red sits in the highest byte, then green, then blue; alpha is
    // ignored.
    const uint32_t p = img.At(x, img.height - 1 - yFromTop);
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff)};
}
bool Near(Rgb a, Rgb b, int tolerance = 12) {
    // Each channel must be within the tolerance on its own, the limit included.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}
// Share of the rows' pixels close to the colour.
double Share(const ImageRGBA& img, int x0, int y0, int x1, int y1, Rgb c) {
    int hit = 0, all = 0;
    // The right and bottom edges are excluded, so 0 to 60 covers rows 0 to 59.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all)
            hit += Near(At(img, x, y), c) ? 1 : 0;
    // An empty rectangle gives 0 instead of dividing by zero.
    return all ? static_cast<double>(hit) / all : 0;
}

class ServicesPictures : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        // SDL reads this when its video starts, so it has to be set before the renderer is made.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        RegisterAllComponents();
        const fs::path data =
            fs::path(::testing::TempDir()) / ("services-pictures-" + std::to_string(::getpid()));
        // Starts from an empty data folder, so saved progress or settings from an earlier test
        // cannot change what is drawn.
        fs::remove_all(data);
        EngineOptions o;
        o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
        o.dataPath = data.string();
        o.openLogFile = false;
        engine = std::make_unique<Engine>(o);
        std::string error;
        // Made before any module is added: on a machine without OpenGL the test is skipped here,
        // and TearDown still runs.
        auto module = MakeOffscreenRenderer(1280, 720, error);
        if (!module)
            GTEST_SKIP() << "no OpenGL context: " << error;
        // The engine takes ownership further down; this raw pointer stays for AddOverlay and for
        // Shot.
        render = module.get();
        engine->AddModule(std::make_unique<InputModule>());
        auto uiModule = std::make_unique<UIModule>();
        UIModule* ui = uiModule.get();
        engine->AddModule(std::move(uiModule));
        engine->AddModule(AudioModule::Create(AudioModule::Mode::Null));
        auto uiRenderer = std::make_shared<UIRenderer>(*render);
        // The overlay shares ownership of the UI renderer, which keeps it alive after SetUp
        // returns. The UI module is held as a plain pointer and belongs to the engine.
        render->AddOverlay([ui, uiRenderer] { uiRenderer->Draw(ui->drawList()); });
        engine->AddModule(std::move(module));
        RecordingOsServices::InstallNew();
        DesktopServices::InstallBackends(false);
        DesktopServices::AttachUI();
        ASSERT_TRUE(engine->LoadSceneNow(OrnGameConfig::S_Main));
        engine->RunFrames(5);
    }
    void TearDown() override {
        // Destroys the modules too, so render must not be used after this.
        engine.reset();
        Debug::SetEchoToStderr(true);
    }
    ImageRGBA Shot(const std::string& name) {
        ImageRGBA img;
        EXPECT_TRUE(render->ReadScreen(img));
        fs::create_directories(GHOSTRIDGE_SCREENSHOTS);
        std::string error;
        EXPECT_TRUE(ImageFile::WritePNG((fs::path(GHOSTRIDGE_SCREENSHOTS) / name).string(), img, &error))
            << error;
        return img;
    }
    std::unique_ptr<Engine> engine;
    RenderModule* render = nullptr;
};

constexpr Rgb kBanner{0x14, 0x20, 0x3a};
constexpr Rgb kAccent{0xf2, 0xa7, 0x2e};
} // namespace

TEST_F(ServicesPictures, TheBannerSitsAtTheTopCentreAtItsSize) {
    const ImageRGBA img = Shot("services-banner.png");
    // 468 x 60 pixels, centred: columns 406..873, rows 0..59 from the top.
    EXPECT_GT(Share(img, 420, 2, 860, 58, kBanner), 0.6) << "the banner fills its rectangle";
    // The areas beside the banner stop a few pixels short of its edges at 406 and 873, so blended
    // edge pixels do not count against it.
    EXPECT_LT(Share(img, 0, 0, 400, 60, kBanner), 0.01) << "nothing left of it";
    EXPECT_LT(Share(img, 880, 0, 1280, 60, kBanner), 0.01) << "nothing right of it";
    EXPECT_LT(Share(img, 420, 64, 860, 120, kBanner), 0.01) << "nothing below its 60 pixels";
    EXPECT_GT(Share(img, 412, 20, 444, 40, kAccent), 0.5) << "the AD tag at its left";
}

TEST_F(ServicesPictures, TheInterstitialCoversTheScreenAndItsCloseButtonComesAfterASecond) {
    // Two races started: the house network's cap lets a card fill.
    for (int i = 0; i < 2; ++i)
        OrnEvents::Instance().PostEvent(OrnGameConfig::N_StartGame);
    // The answer is not needed: asking is what starts loading a card, and the next frame brings it
    // in.
    OrnAdmob::Instance()->IsInterstitialLoaded();
    engine->RunFrames(1);
    OrnAdmob::Instance()->ShowInterstitial();
    engine->RunFrames(3);
    const ImageRGBA early = Shot("services-interstitial-early.png");
    // The same rectangle is measured again after the wait, so only the button's arrival can change
    // the result.
    EXPECT_LT(Share(early, 890, 190, 1015, 232, kAccent), 0.05) << "no close button yet";
    EXPECT_LT(Share(early, 0, 0, 1280, 720, kBanner), 0.05) << "the card covers the banner";
    // A little over the one second for which the close button is held back.
    engine->RunSeconds(1.1);
    const ImageRGBA late = Shot("services-interstitial.png");
    // The close button in the panel's top-right corner: the 1280 x 720 card in the room below the
    // banner's band, at 2/3 scale, puts it at columns 880..1027, rows 183..239.
    EXPECT_GT(Share(late, 890, 190, 1015, 232, kAccent), 0.5) << "the close button is up";
}

TEST_F(ServicesPictures, TheLeaderboardScreenAndAToast) {
    // Gives the player a score on the level board, so there is a row to highlight.
    OrnGameCenter::Instance()->ReportScore(OrnGameConfig::R_Level(), 4);
    OrnGameCenter::Instance()->ShowLeaderboardUI();
    OsBridge::Current().Toast("Toasts sit at the bottom", ToastLength::Short);
    engine->RunFrames(3);
    const ImageRGBA img = Shot("services-leaderboard.png");
    // The player's row is highlighted in the accent colour, over the panel.
    int accentRows = 0;
    // Measures one-pixel strips across the middle of the panel and counts those that are mostly
    // highlight. The colour is the accent as it looks blended over the panel, not kAccent itself.
    for (int y = 0; y < img.height; ++y)
        accentRows += Share(img, 400, y, 880, y + 1, Rgb{0x7c, 0x5b, 0x2c}) > 0.5 ? 1 : 0;
    // Asks for 20 of the roughly 32 rows, since the row's text takes pixels from some strips.
    EXPECT_GE(accentRows, 20) << "one highlighted row, about 32 pixels high";
    EXPECT_GT(Share(img, 260, 625, 480, 635, Rgb{0x20, 0x21, 0x22}), 0.5) << "the toast near the bottom";
}

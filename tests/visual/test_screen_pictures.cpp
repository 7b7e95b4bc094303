// The race screens as the game draws them, offscreen from the real binary at a 4:3 and a wide
// phone-shaped frame: the icons are there, nothing is cut off at the sides, and the results
// screen's words stay inside its panel. The pictures land in screenshots/ of the build tree.

#include "RacePicture.h"
#include "tests/RunCommand.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {
bool IsGold(const RgbPixel& p) {
    return p.r > 200 && p.g > 140 && p.b < 130;
}
bool IsWhite(const RgbPixel& p) {
    return p.r > 225 && p.g > 225 && p.b > 225;
}
// The panels' ink (#161c2b), drawn opaque after the race's picture and its effects.
bool IsPanel(const RgbPixel& p) {
    return std::abs(p.r - 22) <= 4 && std::abs(p.g - 28) <= 4 && std::abs(p.b - 43) <= 4;
}

// Share of matching pixels in a box given in canvas units around a point in canvas units from
// the frame's centre (y up), for a canvas scale of s pixels per unit.
double ShareAround(const ImageRGBA& img, float s, float cx, float cy, float w, float h,
                   bool (*pred)(const RgbPixel&)) {
    const double x0 = (img.width / 2.0 + (cx - w / 2) * s) / img.width;
    const double x1 = (img.width / 2.0 + (cx + w / 2) * s) / img.width;
    const double top0 = (img.height / 2.0 - (cy + h / 2) * s) / img.height;
    const double top1 = (img.height / 2.0 - (cy - h / 2) * s) / img.height;
    return Share(img, x0, x1, top0, top1, pred);
}

struct Frame {
    int width, height;
    float scale; // canvas units to pixels: narrower than 16:9 matches the width, wider the height
};

void PrintTo(const Frame& f, std::ostream* os) {
    *os << f.width << "x" << f.height;
}

std::string ShapeName(const ::testing::TestParamInfo<Frame>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}
} // namespace

// One case a window shape: each starts the game, and the cases run side by side.
class ScreenShapes : public ::testing::TestWithParam<Frame> {};
class BannerShapes : public ::testing::TestWithParam<Frame> {};

TEST_P(ScreenShapes, HudAndResultsFit) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("screen-pictures-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directories(GHOSTRIDGE_SCREENSHOTS);
    const Frame f = GetParam();
    const std::string size = std::to_string(f.width) + "x" + std::to_string(f.height);
    SCOPED_TRACE(size);
    const fs::path hud = fs::path(GHOSTRIDGE_SCREENSHOTS) / ("screens-" + size + "-hud.png");
    const fs::path results = fs::path(GHOSTRIDGE_SCREENSHOTS) / ("screens-" + size + "-results.png");
    std::ofstream(dir / "s.txt") << "wait 10\nscreenshot " << hud.string()
                                 << "\npost N_EatStar\npost N_EatStar\npost N_EatStar\nwait 2\n"
                                    "post N_GameComplete\nwait 2.5s\nscreenshot "
                                 << results.string() << "\nquit\n";
    const CommandResult run = RunCommand(std::string(GHOSTRIDGE_BIN) + " --offscreen --no-ads --size " +
                                         size + " --level 1-2 --data-dir '" + (dir / "data").string() +
                                         "' --script '" + (dir / "s.txt").string() + "' 2>&1");
    const std::string& out = run.output;
    const int code = run.exitCode;
    if (out.find("cannot open the game window") != std::string::npos)
        GTEST_SKIP() << out;
    ASSERT_EQ(code, 0) << OutputTail(out);
    ImageRGBA h, r;
    ASSERT_TRUE(ImageFile::ReadPNG(hud.string(), h));
    ASSERT_TRUE(ImageFile::ReadPNG(results.string(), r));
    ASSERT_EQ(h.width, f.width);

    // HUD: the pause icon (white bars) in its round button at the top-right corner, the whole
    // button on screen (the pedals are a touch screen's: ThePedalsShowOnlyWithTouch).
    const float halfW = f.width / 2.0f / f.scale, halfH = f.height / 2.0f / f.scale;
    EXPECT_GT(ShareAround(h, f.scale, halfW - 88, halfH - 80, 40, 60, IsWhite), 0.15) << "pause icon";
    EXPECT_LT(Share(h, 0.995, 1.0, 0.0, 0.12, IsWhite), 0.01) << "something white runs off the right edge";

    // Results: three gold stars, the panel whole with the frame's background beside it, and
    // the gold title inside the panel only. The panel stands in the room below the banner's
    // band: its middle 55 units below the frame's, its top 435 above that (the row of the gap to
    // the ghost makes it 870 units tall).
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(ShareAround(r, f.scale, -180.0f + 180 * i, 113, 60, 60, IsGold), 0.5) << "star " << i;
    EXPECT_GT(ShareAround(r, f.scale, -565, -55, 20, 300, IsPanel), 0.9) << "the panel's left edge";
    EXPECT_GT(ShareAround(r, f.scale, 565, -55, 20, 300, IsPanel), 0.9) << "the panel's right edge";
    EXPECT_LT(ShareAround(r, f.scale, -640, -55, 20, 300, IsPanel), 0.5) << "left of the panel";
    EXPECT_GT(ShareAround(r, f.scale, 0, 308, 480, 60, IsGold), 0.05) << "the title";
    EXPECT_EQ(ShareAround(r, f.scale, -650, 308, 60, 60, IsGold) +
                  ShareAround(r, f.scale, 650, 308, 60, 60, IsGold),
              0)
        << "gold beside the panel at the title's height";
}
INSTANTIATE_TEST_SUITE_P(ScreenPictures, ScreenShapes,
                         ::testing::Values(Frame{1024, 768, 1024.0f / 1920.0f}, Frame{2340, 1080, 1.0f}),
                         ShapeName);

// With --touch the HUD is a phone's: the pedals' arrows in the bottom corners, where the keys'
// first-race line is not.
TEST(ScreenPictures, ThePedalsShowOnlyWithTouch) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("touch-pictures-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directories(GHOSTRIDGE_SCREENSHOTS);
    const Frame f{1024, 768, 1024.0f / 1920.0f};
    const fs::path hud = fs::path(GHOSTRIDGE_SCREENSHOTS) / "screens-touch-hud.png";
    std::ofstream(dir / "s.txt") << "wait 10\nscreenshot " << hud.string() << "\nquit\n";
    const CommandResult run =
        RunCommand(std::string(GHOSTRIDGE_BIN) + " --offscreen --no-ads --touch --size 1024x768" +
                   " --level 1-2 --data-dir '" + (dir / "data").string() + "' --script '" +
                   (dir / "s.txt").string() + "' 2>&1");
    if (run.output.find("cannot open the game window") != std::string::npos)
        GTEST_SKIP() << run.output;
    ASSERT_EQ(run.exitCode, 0) << OutputTail(run.output);
    ImageRGBA h;
    ASSERT_TRUE(ImageFile::ReadPNG(hud.string(), h));
    const float halfW = f.width / 2.0f / f.scale, halfH = f.height / 2.0f / f.scale;
    EXPECT_GT(ShareAround(h, f.scale, -halfW + 165, -halfH + 165, 60, 110, IsWhite), 0.15) << "reverse arrow";
    EXPECT_GT(ShareAround(h, f.scale, halfW - 165, -halfH + 165, 60, 110, IsWhite), 0.15) << "throttle arrow";
}

// The house banner (468x60 device pixels, top centre) is drawn over the HUD: the clock and the
// speed must sit below it at every window shape, tallest in canvas units on a small 4:3 window.
TEST_P(BannerShapes, ClockAndSpeedSitBelowTheHouseBanner) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("banner-pictures-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directories(GHOSTRIDGE_SCREENSHOTS);
    // The banner's navy, as the race's post-processing leaves it.
    auto isBanner = [](const RgbPixel& p) {
        return p.r < 45 && p.g < 65 && p.b > 45 && p.b < 100 && p.b > p.r + 20;
    };
    const Frame f = GetParam();
    const std::string size = std::to_string(f.width) + "x" + std::to_string(f.height);
    SCOPED_TRACE(size);
    const fs::path hud = fs::path(GHOSTRIDGE_SCREENSHOTS) / ("banner-" + size + "-hud.png");
    std::ofstream(dir / "s.txt") << "wait 30\nscreenshot " << hud.string() << "\nquit\n";
    const CommandResult run =
        RunCommand(std::string(GHOSTRIDGE_BIN) + " --offscreen --size " + size + " --level 1-1 --data-dir '" +
                   (dir / "data").string() + "' --script '" + (dir / "s.txt").string() + "' 2>&1");
    const std::string& out = run.output;
    const int code = run.exitCode;
    if (out.find("cannot open the game window") != std::string::npos)
        GTEST_SKIP() << out;
    ASSERT_EQ(code, 0) << OutputTail(out);
    ImageRGBA h;
    ASSERT_TRUE(ImageFile::ReadPNG(hud.string(), h));
    const double bannerLeft = (f.width - 468) / 2.0 / f.width, bannerRight = 1.0 - bannerLeft;
    const double bannerBottom = 60.0 / f.height;
    ASSERT_GT(Share(h, bannerLeft + 0.01, bannerRight - 0.01, 0.0, bannerBottom * 0.9, isBanner), 0.3)
        << "the banner is up";
    // Clock digits and speed words: white, in the 300-unit-wide column under the banner (the
    // clock's badge 126 to 222 units from the top, the speed's line under it).
    const double colLeft = 0.5 - 150 * f.scale / f.width, colRight = 0.5 + 150 * f.scale / f.width;
    auto rows = [&](float fromUnits, float toUnits) {
        return Share(h, colLeft, colRight, fromUnits * f.scale / f.height, toUnits * f.scale / f.height,
                     IsWhite);
    };
    EXPECT_GT(rows(140, 210), 0.03) << "the clock below the banner";
    EXPECT_GT(rows(232, 270), 0.02) << "the speed below the clock";
}
INSTANTIATE_TEST_SUITE_P(ScreenPictures, BannerShapes,
                         ::testing::Values(Frame{1024, 768, 1024.0f / 1920.0f},
                                           Frame{1280, 720, 720.0f / 1080.0f}, Frame{2340, 1080, 1.0f}),
                         ShapeName);

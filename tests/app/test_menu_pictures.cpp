// Every menu panel as a player sees it, drawn offscreen by the real binary at 1280x720 and at a
// wide 2340x1080, written to screenshots/ of the build tree and checked where its main parts are:
// the car screen (with its car model), the chapter list, the level grid, settings, help and the
// in-race car screen.

#include "tests/RunCommand.h"

#include "platform/render/ImageFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {
// Walks through the menus in one scripted offscreen run that saves a PNG of each panel, then
// samples colours in those pictures. The run must be over before Load reads a file. Picture turns
// canvas units into pixels, so the same coordinates serve both window sizes, and Near and Count
// allow for shading and soft edges where an exact pixel comparison would break.
struct Rgb {
    int r, g, b;
};

// Red is in the top byte and alpha in the lowest, which is dropped: 0x35b566ff gives 0x35, 0xb5,
// 0x66.
Rgb At(const ImageRGBA& img, int x, int y) {
    const uint32_t p = img.At(x, y);
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255)};
}

// Each channel is compared on its own. For kGo's green of 181 the default accepts 141 to 221. kGo
// and kSky differ by 151 in blue, so one cannot pass for the other.
bool Near(Rgb a, Rgb b, int tolerance = 40) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// A picture with the canvas's layout: 1080 units high, centred, y up.
struct Picture {
    ImageRGBA img;
    // Only the height sets the scale: 720 rows give about 0.667 and 1080 rows give 1. A wider
    // window shows more canvas units across, not larger ones.
    float scale() const { return img.height / 1080.0f; }
    // The canvas origin is the middle of the picture. At 1280x720 the point (300, 249) lands near
    // pixel (840, 526). That size is 1920 units wide, so x has to stay within 960 of the middle.
    Rgb Canvas(float x, float y) const {
        return At(img, static_cast<int>(img.width / 2.0f + x * scale()),
                  static_cast<int>(img.height / 2.0f + y * scale()));
    }
    // Canvas point measured from the bottom edge.
    Rgb FromBottom(float x, float y) const {
        // For parts that keep their distance from the lower edge: at 720 rows, y 105 is row 70.
        return At(img, static_cast<int>(img.width / 2.0f + x * scale()), static_cast<int>(y * scale()));
    }
    // Pixels in a canvas box (centre, half size) for which pred holds.
    template <class P> int Count(float cx, float cy, float hw, float hh, P pred) const {
        int n = 0;
        // Samples every 4 units, so the result counts samples and not pixels. A box of half size
        // 250 by 150 gives 125 x 75 = 9375 of them, and a threshold of 100 is about one percent.
        for (float y = cy - hh; y < cy + hh; y += 4)
            for (float x = cx - hw; x < cx + hw; x += 4)
                n += pred(Canvas(x, y)) ? 1 : 0;
        return n;
    }
};

const Rgb kGo{0x35, 0xb5, 0x66};
const Rgb kSky{0x3d, 0x8b, 0xfd};

// The parameter is the window's width and height.
class MenuPicturesTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    Picture Load(const std::string& name) {
        Picture p;
        std::string error;
        // A fatal assertion is not allowed in a function that returns a value, so a failed read is
        // recorded and the picture is returned as it is.
        EXPECT_TRUE(ImageFile::ReadPNG((out / (name + ".png")).string(), p.img, &error))
            << name << ": " << error;
        return p;
    }
    fs::path out;
};
} // namespace

TEST_P(MenuPicturesTest, EachPanelShowsItsMainParts) {
    const auto [w, h] = GetParam();
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    out = fs::path(GHOSTRIDGE_SCREENSHOTS) / ("menus-" + size);
    fs::create_directories(out);
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("menu-pictures-" + size + "-" + std::to_string(::getpid()));
    // Process ids are reused, so a folder may remain from an earlier run. Old progress in it could
    // have unlocked level 2, which is expected to be locked below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string o = out.string() + "/";
    // The order matters, since each click needs the panel that the steps before it opened.
    // Settings and help are both reached from the level grid and closed again before Level1 is
    // clicked.
    std::ofstream(dir / "menus.txt") << "wait 3\n"
                                     << "screenshot " << o << "home.png\n"
                                     << "click CarUI/Body/Action/Play\nwait 2\n"
                                     << "screenshot " << o << "chapters.png\n"
                                     << "click LevelUI/BigLevel/Items/Chapter1\nwait 2\n"
                                     << "screenshot " << o << "grid.png\n"
                                     << "click LevelUI/SmallLevel/Corner/Settings\nwait 2\n"
                                     << "screenshot " << o << "settings.png\n"
                                     << "click SetUI/Panel/Back\nclick LevelUI/SmallLevel/Corner/Help\nwait 2\n"
                                     << "screenshot " << o << "help.png\n"
                                     << "click HelpUI/Panel/Close\n"
                                     << "click LevelUI/SmallLevel/Items/Level1\nwait 3\n"
                                     << "expect-scene Game1\n"
                                     << "click BattleUI/Corner/Pause\nwait 1\nclick PauseUI/Panel/Garage\nwait 3\n"
                                     << "screenshot " << o << "race-cars.png\n"
                                     << "quit\n";
    const std::string cmd = std::string(GHOSTRIDGE_BIN) + " --offscreen --size " + size + " --data-dir '" +
                            (dir / "data").string() + "' --script '" + (dir / "menus.txt").string() +
                            "' 2>&1";
    const CommandResult run = RunCommand(cmd);
    const std::string& output = run.output;
    // Comes before the exit code check, so that a machine that cannot open the window skips the
    // test and does not fail it.
    if (output.find("cannot open the game window") != std::string::npos)
        GTEST_SKIP() << output;
    ASSERT_EQ(run.exitCode, 0) << output;

    auto reddish = [](Rgb c) { return c.r > 150 && c.g < 90 && c.b < 90; };
    {
        SCOPED_TRACE("car screen");
        const Picture home = Load("home");
        // All sampling points are derived from the picture's size, so a wrong size would make the
        // later checks meaningless.
        ASSERT_EQ(home.img.width, w);
        ASSERT_EQ(home.img.height, h);
        EXPECT_TRUE(Near(home.FromBottom(-100, 105), kGo)) << "the Play button";
        // The first car's model (car 6 is red) drawn into the middle entry, lit: more than one shade.
        EXPECT_GT(home.Count(0, 60, 250, 150, reddish), 100) << "the car model";
        // Splits red into bands of 20 from 150 up and counts the bands that occur. Reds of 165 and
        // 200 fall into the bands 150 to 169 and 190 to 209 and give 2, while a flat colour gives
        // 1.
        int shades = 0;
        for (int r = 150; r < 256; r += 20)
            shades += home.Count(0, 60, 250, 150,
                                 [r, &reddish](Rgb c) { return reddish(c) && c.r >= r && c.r < r + 20; }) > 0;
        EXPECT_GE(shades, 2) << "a lit model has more than one shade of its colour";
    }
    {
        SCOPED_TRACE("chapter list");
        const Picture chapters = Load("chapters");
        // The four cards stand 440 units apart. Sampling 180 left of each middle, at -840 for the
        // first, keeps the point away from what is drawn in the centre.
        for (const float x : {-660.0f, -220.0f, 220.0f, 660.0f})
            EXPECT_TRUE(Near(chapters.Canvas(x - 180, -40), kSky)) << "chapter card at " << x;
    }
    {
        SCOPED_TRACE("level grid");
        const Picture grid = Load("grid");
        // Level 1 and 2 in the grid's first row, left of their middles (the number, the lock).
        const Rgb open = grid.Canvas(-580, 0);
        const Rgb locked = grid.Canvas(-260, 0);
        EXPECT_TRUE(Near(open, {0x27, 0x31, 0x4a})) << "level 1 is open";
        // Compared with the open cell, not with a fixed colour. The expected open colour sums to
        // 39 + 49 + 74 = 162, so a locked cell has to come out below about 132.
        EXPECT_LT(locked.r + locked.g + locked.b, open.r + open.g + open.b - 30)
            << "level 2 is shaded: locked";
    }
    {
        SCOPED_TRACE("settings");
        const Picture set = Load("settings");
        // The data folder is new, so these switches show the settings a first start has.
        EXPECT_TRUE(Near(set.Canvas(300, 249), kGo)) << "music on";
        EXPECT_TRUE(Near(set.Canvas(300, 166), kGo)) << "post-processing on";
        EXPECT_TRUE(Near(set.Canvas(-400, -327), kSky)) << "ranking";
    }
    {
        SCOPED_TRACE("help");
        const Picture help = Load("help");
        EXPECT_TRUE(Near(help.Canvas(100, -300), kGo)) << "the OK button";
        // Lines of white text in the controls block.
        EXPECT_GT(help.Count(0, 180, 600, 150, [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; }),
                  50);
    }
    {
        SCOPED_TRACE("in-race car screen");
        const Picture cars = Load("race-cars");
        // The script never picks another car, so the same red test still finds the model here.
        EXPECT_GT(cars.Count(0, 40, 250, 150, reddish), 100) << "the car being driven, as a model";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenuPicturesTest,
                         ::testing::Values(std::make_pair(1280, 720), std::make_pair(2340, 1080)),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sizes are joined with an x, as in 1280x720.
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

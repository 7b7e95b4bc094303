// The chapter cards' pictures are the race scenes as they are drawn now: rendered again, each one
// matches the committed picture (run ghostridge-chapterpics assets after changing the scenery),
// and each shows its own scenery.

#include "platform/core/Debug.h"
#include "tools/chapterpics/ChapterPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {
struct Mean {
    double r = 0, g = 0, b = 0;
};
Mean MeanColour(const ImageRGBA& img) {
    Mean m;
    const double n = static_cast<double>(img.width) * img.height;
    for (size_t i = 0; i + 3 < img.pixels.size(); i += 4) {
        m.r += img.pixels[i] / n;
        m.g += img.pixels[i + 1] / n;
        m.b += img.pixels[i + 2] / n;
    }
    return m;
}
} // namespace

TEST(ChapterPictures, EachIsItsRaceSceneAsDrawnNow) {
    Debug::SetEchoToStderr(false);
    Mean means[chapterpics::kScenes + 1];
    for (int scene = 1; scene <= chapterpics::kScenes; ++scene) {
        SCOPED_TRACE("race scene " + std::to_string(scene));
        ImageRGBA fresh;
        std::string error;
        if (!chapterpics::Render(scene, GHOSTRIDGE_SOURCE_ASSETS, fresh, error)) {
            if (error.find("OpenGL") != std::string::npos || error.find("context") != std::string::npos ||
                error.find("video") != std::string::npos)
                GTEST_SKIP() << error;
            FAIL() << error;
        }
        ImageRGBA committed;
        const std::string file =
            std::string(GHOSTRIDGE_SOURCE_ASSETS) + "/" + chapterpics::SpritePath(scene) + ".png";
        ASSERT_TRUE(ImageFile::ReadPNG(file, committed, &error)) << error;
        ASSERT_EQ(committed.width, chapterpics::kWidth);
        ASSERT_EQ(committed.height, chapterpics::kHeight);
        ASSERT_EQ(fresh.pixels.size(), committed.pixels.size());
        // The same frame of the same scene; a little leeway for the air's particles and the driver.
        double sum = 0;
        size_t far = 0;
        for (size_t i = 0; i < fresh.pixels.size(); ++i) {
            const int d = std::abs(fresh.pixels[i] - committed.pixels[i]);
            sum += d;
            far += d > 24 ? 1 : 0;
        }
        const double mean = sum / static_cast<double>(fresh.pixels.size());
        EXPECT_LT(mean, 1.5) << file << " is out of date: run ghostridge-chapterpics assets";
        EXPECT_LT(static_cast<double>(far), 0.01 * static_cast<double>(fresh.pixels.size())) << file;
        means[scene] = MeanColour(committed);
    }
    // Each its own scenery: the meadow the greenest, the desert the reddest, the snow the
    // brightest, the night the darkest.
    const auto bright = [&](int s) { return means[s].r + means[s].g + means[s].b; };
    for (int s = 2; s <= 4; ++s)
        EXPECT_GT(means[1].g - means[1].r, means[s].g - means[s].r) << "meadow against scene " << s;
    for (int s : {1, 3, 4})
        EXPECT_GT(means[2].r - means[2].b, means[s].r - means[s].b) << "desert against scene " << s;
    for (int s : {1, 2, 4})
        EXPECT_GT(bright(3), bright(s)) << "snow against scene " << s;
    for (int s = 1; s <= 3; ++s)
        EXPECT_LT(bright(4), bright(s)) << "night against scene " << s;
}

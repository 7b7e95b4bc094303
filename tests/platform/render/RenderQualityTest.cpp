// The automatic quality: chosen from measured draw times alone. A fast device (a GPU's couple of
// milliseconds) keeps full quality and draws the very same picture as quality pinned to full; a
// slow one steps down, dropping the post-processing pass, then the cameras' resolution, while the
// UI keeps the window's; the setting pins it either way.

#include "RenderTestFixture.h"

#include "platform/render/PostProcessLayer.h"
#include "platform/render/RenderQuality.h"

#include <vector>

namespace {
struct Rgb {
    int r, g, b;
};
Rgb At(const ImageRGBA& image, int x, int y) {
    const uint32_t p = image.At(x, y);
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF)};
}

// Feeds a controller `frames` draw times from `time(i)`.
template <typename F> void Feed(RenderQuality& q, int frames, F time) {
    for (int i = 0; i < frames; ++i)
        q.AddFrame(time(i));
}
} // namespace

TEST(RenderQualityTest, OnlyMeasuredSlowFramesStepDownAndTheSettingPinsIt) {
    struct Case {
        const char* name;
        RenderQuality::Mode mode;
        double (*time)(int frame);
        int level; // after 600 frames
    };
    const Case cases[] = {
        {"a GPU: one or two milliseconds", RenderQuality::Mode::Auto,
         [](int i) { return 1.0 + (i % 3) * 0.5; }, 0},
        {"just inside the budget", RenderQuality::Mode::Auto,
         [](int) { return RenderQuality::kBudgetMs - 0.5; }, 0},
        {"a hitch now and then does not decide", RenderQuality::Mode::Auto,
         [](int i) { return i % 5 == 0 ? 80.0 : 2.0; }, 0},
        {"software rasterising: 45 ms", RenderQuality::Mode::Auto, [](int) { return 45.0; },
         RenderQuality::kLevelCount - 1},
        {"pinned to full, slow", RenderQuality::Mode::Full, [](int) { return 45.0; }, 0},
        {"pinned low, fast", RenderQuality::Mode::Low, [](int) { return 1.0; },
         RenderQuality::kLevelCount - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderQuality q;
        q.SetMode(c.mode);
        Feed(q, 600, c.time);
        EXPECT_EQ(q.levelIndex(), c.level);
    }

    // A frame over the budget steps one level at a time, the cameras' scale never rising.
    RenderQuality q;
    std::vector<int> levels;
    for (int i = 0; i < 400; ++i) {
        q.AddFrame(30.0);
        if (levels.empty() || levels.back() != q.levelIndex())
            levels.push_back(q.levelIndex());
    }
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(RenderQuality::kLevels[1].postProcessing) << "the full-screen pass goes first";
    EXPECT_EQ(RenderQuality::kLevels[1].scale, 1.0f);
    for (int i = 1; i < RenderQuality::kLevelCount; ++i)
        EXPECT_LE(RenderQuality::kLevels[i].scale, RenderQuality::kLevels[i - 1].scale);

    RenderQuality::Mode m;
    EXPECT_TRUE(RenderQuality::ParseMode("full", m));
    EXPECT_EQ(m, RenderQuality::Mode::Full);
    EXPECT_FALSE(RenderQuality::ParseMode("fast", m));
}

namespace {
class QualityPictureTest : public GLRenderTest {
protected:
    // The race's stack, small: a post-processed camera and a UI-free scene with a sharp edge.
    void BuildScene() {
        Camera* cam = MakeCamera({0, 0, -5}, Color(0.2f, 0.3f, 0.8f));
        cam->orthographic = true;
        cam->orthographicSize = 1;
        auto* post = cam->gameObject()->AddComponent<PostProcessLayer>();
        post->saturation = 0.5f;
        MakeCube({-1.5f, 0, 0}, Flat(Color(1, 0, 0)), 3.0f);
    }
    ImageRGBA After(int frames) {
        engine->RunFrames(frames - 1);
        return Frame();
    }
};
} // namespace

TEST_F(QualityPictureTest, AFastDeviceKeepsFullQualityAndTheSamePicture) {
    BuildScene();
    render->quality().SetMode(RenderQuality::Mode::Full);
    const ImageRGBA pinned = After(3);

    render->quality().SetMode(RenderQuality::Mode::Auto);
    render->SetDrawTimeSource([] { return 1.5; }); // a GPU
    const ImageRGBA automatic = After(200);
    EXPECT_EQ(render->quality().levelIndex(), 0);
    EXPECT_EQ(render->lastFrameStats().renderScale, 1.0f);
    EXPECT_TRUE(render->lastFrameStats().postProcessing);
    EXPECT_EQ(automatic.pixels, pinned.pixels);
}

TEST_F(QualityPictureTest, ASlowDeviceDropsThePostPassThenTheResolution) {
    BuildScene();
    render->quality().SetMode(RenderQuality::Mode::Full);
    const ImageRGBA full = After(3);
    const Rgb fullInside = At(full, 10, kHeight / 2);

    render->quality().SetMode(RenderQuality::Mode::Auto);
    render->SetDrawTimeSource([] { return 45.0; }); // a software rasteriser at 1280x720
    const ImageRGBA low = After(400);
    EXPECT_EQ(render->quality().levelIndex(), RenderQuality::kLevelCount - 1);
    EXPECT_LT(render->lastFrameStats().renderScale, 1.0f);
    EXPECT_FALSE(render->lastFrameStats().postProcessing);
    // Still the whole scene, filling the window: the box red on the left, the sky on the right,
    // ungraded now (the grade had greyed the red).
    const Rgb inside = At(low, 10, kHeight / 2), sky = At(low, kWidth - 10, kHeight / 2);
    EXPECT_GT(inside.r, 250);
    EXPECT_LT(inside.g, 5);
    EXPECT_LT(fullInside.r, 250);
    EXPECT_GT(fullInside.g, 20) << "the grade drew at full quality";
    EXPECT_GT(sky.b, 190);
    EXPECT_EQ(RenderTexture::temporariesInUse(), 0u);
}

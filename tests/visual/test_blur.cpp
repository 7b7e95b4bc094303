// The background blur's passes, recorded through a stand-in graphics backend, so they can be
// counted without a GPU.

#include "VisualFixture.h"

#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "visual/RapidBlurEffect.h"

#include <vector>

namespace {
// Draws nothing and stores each Blit in call order. The recorded pointers serve to compare which
// texture went where.
class RecordingBackend final : public GraphicsBackend {
public:
    struct Call {
        Texture* source;
        RenderTexture* destination;
        bool material;
        int pass;
        float downSampleValue;
    };
    std::vector<Call> calls;
    void Blit(Texture* source, RenderTexture* destination, const Material* material, int pass) override {
        // The value is copied during the call because the same material may carry a different one
        // by the next pass. A blit without a material is stored as pass -1 and value 0, whatever
        // pass number came in.
        calls.push_back({source, destination, material != nullptr, material ? pass : -1,
                         material ? material->GetFloat("_DownSampleValue") : 0.0f});
    }
};

class BlurTest : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        // The current backend is global while this one belongs to the fixture, so TearDown must
        // clear it before the fixture is destroyed.
        GraphicsBackend::SetCurrent(&backend);
    }
    void TearDown() override {
        GraphicsBackend::SetCurrent(nullptr);
        VisualTest::TearDown();
    }
    RapidBlurEffect* MakeBlur(const std::string& shader = "Camera/RapidBlurEffect") {
        auto* blur = GameObject::Create("BgCamera")->AddComponent<RapidBlurEffect>();
        // Set before the test runs its first frame, so that the effect looks up this shader and
        // not its default.
        blur->ShaderName = shader;
        return blur;
    }
    RecordingBackend backend;
    RenderTexture source{320, 180, 24};
    RenderTexture screen{320, 180, 0};
};
} // namespace

TEST_F(BlurTest, TheDefaultsDownsampleToAQuarterAndRunSevenPassesPlusTheCopy) {
    RapidBlurEffect* blur = MakeBlur();
    engine->RunFrames(1);
    blur->OnRenderImage(&source, &screen);
    ASSERT_EQ(backend.calls.size(), 8u);
    // One downsample (0), three iterations of the pair 1 and 2, then a plain copy (-1): 1 + 3 * 2
    // + 1 = 8 blits.
    const int passes[] = {0, 1, 2, 1, 2, 1, 2, -1};
    // Starts at 0.75 and grows by 1 with each iteration; both passes of a pair use the same value.
    const float spread[] = {0.75f, 0.75f, 0.75f, 1.75f, 1.75f, 2.75f, 2.75f, 0};
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(backend.calls[i].pass, passes[i]);
        EXPECT_FLOAT_EQ(backend.calls[i].downSampleValue, spread[i]);
        if (i < 7) {
            ASSERT_NE(backend.calls[i].destination, nullptr);
            // A quarter of the 320 by 180 source in each direction is 80 by 45.
            EXPECT_EQ(backend.calls[i].destination->width(), 80);
            EXPECT_EQ(backend.calls[i].destination->height(), 45);
            EXPECT_EQ(backend.calls[i].destination->depth(), 0);
        }
        if (i > 0) { // each pass reads what the one before it wrote
            EXPECT_EQ(backend.calls[i].source, backend.calls[i - 1].destination);
        }
    }
    EXPECT_EQ(backend.calls[0].source, &source);
    EXPECT_EQ(backend.calls[7].destination, &screen);
    // Each temporary texture must have been given back by the time the call returns.
    EXPECT_EQ(RenderTexture::temporariesInUse(), 0u);
}

TEST_F(BlurTest, ZeroIterationsGiveTheDownsampleAndTheCopyOnly) {
    RapidBlurEffect* blur = MakeBlur();
    blur->BlurIterations = 0;
    engine->RunFrames(1);
    blur->OnRenderImage(&source, &screen);
    // The downsample still runs, so the copy to the screen reads the reduced picture.
    ASSERT_EQ(backend.calls.size(), 2u);
    EXPECT_EQ(backend.calls[0].pass, 0);
    EXPECT_FALSE(backend.calls[1].material);
    EXPECT_EQ(backend.calls[1].destination, &screen);
    EXPECT_EQ(RenderTexture::temporariesInUse(), 0u);
}

TEST_F(BlurTest, AMissingShaderPassesTheImageThroughEveryFrame) {
    RapidBlurEffect* blur = MakeBlur("Camera/NoSuchBlur");
    engine->RunFrames(1);
    for (int frame = 0; frame < 3; ++frame)
        blur->OnRenderImage(&source, &screen);
    // One plain copy per call, straight from source to screen, with no temporary in between.
    ASSERT_EQ(backend.calls.size(), 3u);
    for (const auto& c : backend.calls) {
        EXPECT_FALSE(c.material);
        EXPECT_EQ(c.source, &source);
        EXPECT_EQ(c.destination, &screen);
    }
    EXPECT_EQ(blur->material(), nullptr);
}

TEST_F(BlurTest, TwoInstancesShareTheMirroredSettingsAndTheLastSetUpWins) {
    RapidBlurEffect* a = MakeBlur();
    a->BlurIterations = 1;
    RapidBlurEffect* b = MakeBlur();
    b->BlurIterations = 5;
    b->DownSampleNum = 1;
    // Both effects were given different values, but the settings go through shared static ones, so
    // the first effect's 1 iteration is replaced by the second's 5.
    engine->RunFrames(2);
    for (RapidBlurEffect* e : {a, b}) {
        EXPECT_EQ(e->BlurIterations, 5);
        EXPECT_EQ(e->DownSampleNum, 1);
    }
    // Tuning the shared values while the game runs reaches both.
    RapidBlurEffect::ChangeValue3 = 2;
    // One frame is enough for both instances to pick up the changed static value.
    engine->RunFrames(1);
    EXPECT_EQ(a->BlurIterations, 2);
    EXPECT_EQ(b->BlurIterations, 2);
}

TEST_F(BlurTest, DisablingDropsTheMaterialAndTheNextUseMakesANewOne) {
    RapidBlurEffect* blur = MakeBlur();
    engine->RunFrames(1);
    ASSERT_NE(blur->material(), nullptr);
    blur->SetEnabled(false);
    blur->SetEnabled(true);
    blur->OnRenderImage(&source, &screen);
    EXPECT_NE(blur->material(), nullptr);
    // Eight blits show that the full blur ran again; the pass-through without a material would
    // have recorded just one.
    EXPECT_EQ(backend.calls.size(), 8u);
}

// Materials, textures and scene render settings, headless.

#include "RenderTestFixture.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/ContentError.h"
#include "platform/core/Resources.h"
#include "platform/render/ImageFile.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

// Loads materials and textures from named assets, builds others in memory and parses render
// settings from JSON text, checking the values that result and the errors left behind. The
// expected values for loaded assets mirror the asset files, so both must change together. Refusals
// are read back from ContentError and the Debug log, which are static state rather than part of
// the object under test, so a check for an empty list depends on what ran before it.
TEST_F(HeadlessRenderTest, MaterialLoadsFromJson) {
    auto m = Resources::Load<Material>("Materials/Track");
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->shader());
    EXPECT_EQ(m->shader()->name(), "Lit");
    Color expected;
    ASSERT_TRUE(Color::FromHex("#88aa55", expected));
    EXPECT_EQ(m->color, expected);
    // The public field and the named shader property must give the same colour.
    EXPECT_EQ(m->GetColor("_Color"), expected);
    ASSERT_TRUE(m->mainTexture);
    EXPECT_EQ(m->mainTexture->width(), 2);
    EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(m->GetColor("_TintColor"), Color(1, 0, 0, 0.5f));
    EXPECT_EQ(m->GetVector("_Params"), Vector4(1, 2, 3, 0));
    EXPECT_EQ(m->renderQueue(), 2100);
    EXPECT_TRUE(ContentError::reported().empty());
}

TEST_F(HeadlessRenderTest, BrokenMaterialFieldsAreReportedAndKeepDefaults) {
    // The errors below are expected, so they are kept off stderr; the log still records them for
    // HasLineContaining.
    Debug::SetEchoToStderr(false);
    auto m = Resources::Load<Material>("Materials/Broken");
    ASSERT_TRUE(m); // still usable
    EXPECT_EQ(m->shader()->name(), "Unlit");
    EXPECT_EQ(m->color, Color::white);
    EXPECT_FALSE(m->mainTexture);
    // A float that can't be read leaves the property absent, not stored as zero.
    EXPECT_FALSE(m->HasProperty("_Glossiness"));
    const auto& errors = ContentError::reported();
    // Both the file name and the field must occur in the same message, so an error about another
    // file can't satisfy the check.
    auto has = [&](const char* part) {
        return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
            return e.find("Broken.json") != std::string::npos && e.find(part) != std::string::npos;
        });
    };
    EXPECT_TRUE(has(": shader:"));
    EXPECT_TRUE(has(": color:"));
    EXPECT_TRUE(has(": mainTexture:"));
    EXPECT_TRUE(has(": floats._Glossiness:"));
    // Bad fields still give a usable material, but a file that doesn't parse at all gives none.
    EXPECT_FALSE(Resources::Load<Material>("Materials/NotJson"));
    EXPECT_TRUE(Debug::HasLineContaining("NotJson.json"));
}

TEST_F(HeadlessRenderTest, UnknownShaderIsLoggedAndDrawsNothing) {
    Material m("No/Such/Shader");
    EXPECT_FALSE(m.shader());
    EXPECT_EQ(m.shaderName(), "No/Such/Shader");
    EXPECT_TRUE(Debug::HasLineContaining("no shader named 'No/Such/Shader'"));
    ASSERT_TRUE(Shader::Find("Camera/RapidBlurEffect"));
    // BlurEffect in EffectPixelTest.cpp relies on these three: pass 0 downsamples once, then
    // passes 1 and 2 run in each iteration.
    EXPECT_EQ(Shader::Find("Camera/RapidBlurEffect")->passCount(), 3);
    EXPECT_TRUE(Shader::Find("Camera/RapidBlurEffect")->isEffect());
}

TEST_F(HeadlessRenderTest, TextureFromPngKeepsRowsBottomUp) {
    auto tex = Resources::Load<Texture2D>("Textures/Checker");
    ASSERT_TRUE(tex);
    ASSERT_EQ(tex->width(), 2);
    ASSERT_EQ(tex->height(), 2);
    // The file's top row (red, green) is row 1; its bottom row (blue, white) is row 0.
    EXPECT_EQ(tex->GetPixel32(0, 1), Color32(255, 0, 0, 255));
    EXPECT_EQ(tex->GetPixel32(1, 1), Color32(0, 255, 0, 255));
    EXPECT_EQ(tex->GetPixel32(0, 0), Color32(0, 0, 255, 255));
    // The half-transparent white shows that alpha comes from the file and is not forced to 255.
    EXPECT_EQ(tex->GetPixel32(1, 0), Color32(255, 255, 255, 128));
    // Encoding and decoding again gives the same image.
    Texture2D copy;
    ASSERT_TRUE(copy.LoadImage(tex->EncodeToPNG()));
    EXPECT_EQ(copy.pixels32(), tex->pixels32());

    Debug::SetEchoToStderr(false);
    EXPECT_FALSE(Resources::Load<Texture2D>("Textures/Corrupt"));
    EXPECT_TRUE(Debug::HasLineContaining("Corrupt.png"));
}

// A picture that is damaged anywhere (cut short, one bit flipped in its pixels or a header) is
// refused with the reason, never drawn half-decoded; a picture larger than any the game has is
// refused before its pixels are made.
TEST_F(HeadlessRenderTest, DamagedOrHugePngsAreRefused) {
    Texture2D source(24, 16);
    std::vector<Color> pattern;
    // Red cycles every 7 pixels and green every 5, so pixel 8 gets red 1/7 and green 3/5.
    for (int i = 0; i < 24 * 16; ++i)
        pattern.push_back(
            Color(static_cast<float>(i % 7) / 7.0f, static_cast<float>(i % 5) / 5.0f, 0.5f, 1.0f));
    ASSERT_TRUE(source.SetPixels(pattern));
    const std::vector<unsigned char> good = source.EncodeToPNG();
    Texture2D check;
    // The undamaged bytes must decode, or the refusals below would prove nothing.
    ASSERT_TRUE(check.LoadImage(good));
    struct Case {
        const char* label;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    // Multiplying before dividing keeps the integer sum right: 1000 bytes give 600, while 6 / 10
    // alone would be 0.
    cases.push_back(
        {"cut to 60 percent", {good.begin(), good.begin() + static_cast<long>(good.size() * 6 / 10)}});
    // A PNG ends with a 12-byte IEND chunk, so cutting 14 bytes also takes the last two of the
    // four CRC bytes before it.
    cases.push_back({"cut inside its last pixel chunk's check", {good.begin(), good.end() - 14}});
    // Byte 20 is the top byte of the height in the PNG header, so the flip turns 16 into
    // 268435472. Byte 40 is the last letter of the second chunk's type, and size - 20 lies in the
    // four bytes ahead of the last pixel chunk's CRC.
    for (const size_t at : {size_t{20}, size_t{40}, good.size() / 2, good.size() - 20}) {
        std::vector<unsigned char> flipped = good;
        flipped[at] ^= 0x10;
        cases.push_back({"one bit flipped", std::move(flipped)});
    }
    // This PNG is intact and only one row high, so its width is the sole ground for refusing it.
    Texture2D wide(ImageFile::kMaxSide + 1, 1);
    cases.push_back({"wider than any picture", wide.EncodeToPNG()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // No case is 3 pixels wide, so a width of 3 afterwards shows that the failed load did not
        // resize the texture.
        Texture2D t(3, 5);
        std::string error;
        EXPECT_FALSE(t.LoadImage(c.bytes, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(t.width(), 3) << "left as it was";
    }
}

TEST_F(HeadlessRenderTest, ProceduralTexture) {
    Texture2D t(4, 2);
    const uint64_t v = t.version();
    std::vector<Color> pixels(8, Color::red);
    // Rows run bottom up, so index 7 is y * width + x = 1 * 4 + 3.
    pixels[7] = Color::green; // top right
    ASSERT_TRUE(t.SetPixels(pixels));
    t.Apply();
    EXPECT_GT(t.version(), v);
    EXPECT_EQ(t.GetPixel(3, 1), Color::green);
    // (9, 9) is pulled back to (3, 1), the green corner.
    EXPECT_EQ(t.GetPixel(9, 9), Color::green); // clamped read
    // A clamped write would land on (0, 0), which is why the next line reads that pixel.
    t.SetPixel(-1, 0, Color::blue);            // ignored write
    EXPECT_EQ(t.GetPixel(0, 0), Color::red);
    Debug::SetEchoToStderr(false);
    // Three colours can't fill eight pixels; the call is refused whole, without writing the first
    // three.
    EXPECT_FALSE(t.SetPixels(std::vector<Color>(3)));
    EXPECT_EQ(t.GetPixel(0, 0), Color::red);
    EXPECT_EQ(Texture2D(0, -5).width(), 1);
}

// An alpha image reads as white with its alpha; a colour written into it keeps every other pixel.
TEST_F(HeadlessRenderTest, AlphaTextureReadsWhiteAndTakesColour) {
    Texture2D t;
    Debug::SetEchoToStderr(false);
    EXPECT_FALSE(t.SetAlpha8(2, 2, std::vector<uint8_t>(3)));
    // Index 1 is pixel (1, 0) with alpha 64, and index 2 is (0, 1) with alpha 128.
    ASSERT_TRUE(t.SetAlpha8(2, 2, {0, 64, 128, 255}));
    EXPECT_EQ(t.width(), 2);
    // While the image is alpha only, the RGBA store stays empty, and callers must read through
    // GetPixel32 or GetPixels.
    EXPECT_TRUE(t.pixels32().empty());
    EXPECT_EQ(t.GetPixel32(1, 0), Color32(255, 255, 255, 64));
    EXPECT_EQ(t.GetPixels()[2], Color(Color32(255, 255, 255, 128)));
    t.SetPixel(0, 0, Color::red);
    // The first colour written moves the image to RGBA and drops the alpha store; the other pixels
    // become white with their old alpha.
    EXPECT_TRUE(t.alpha8().empty());
    EXPECT_EQ(t.GetPixel32(0, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(t.GetPixel32(1, 1), Color32(255, 255, 255, 255));
    EXPECT_EQ(t.GetPixel32(0, 1), Color32(255, 255, 255, 128));
}

TEST_F(HeadlessRenderTest, RenderSettingsFromSceneSettings) {
    Debug::SetEchoToStderr(false);
    struct Case {
        const char* json;
        bool fog;
        bool sky;
        // 0.4 is the red that Parse leaves when the text gives no ambient colour or an unusable
        // one.
        float ambientR;
        bool error;
    };
    const Case cases[] = {
        {R"({})", false, false, 0.4f, false},
        {R"({"ambient": [0.5, 0.6, 0.7]})", false, false, 0.5f, false}, // old scenes: top-level ambient
        {R"({"render": {"ambient": "#FF0000", "fog": {"color": "#000000", "start": 1, "end": 9}}})", true,
         false, 1, false},
        {R"({"render": {"sky": {"top": "#FFFFFF"}}})", false, true, 0.4f, false},
        {R"({"render": {"fog": {"start": 10, "end": 5}}})", false, false, 0.4f, true},
        {R"({"render": {"ambient": "grey"}})", false, false, 0.4f, true},
        {R"({"render": 3})", false, false, 0.4f, true},
    };
    for (const Case& c : cases) {
        // Reported errors pile up, so without this reset one bad case would make the later ones
        // look bad too.
        ContentError::Reset();
        const RenderSettings s = RenderSettings::Parse(c.json, "scene");
        EXPECT_EQ(s.fog, c.fog) << c.json;
        EXPECT_EQ(s.sky, c.sky) << c.json;
        EXPECT_FLOAT_EQ(s.ambientLight.r, c.ambientR) << c.json;
        EXPECT_EQ(!ContentError::reported().empty(), c.error) << c.json;
    }
    // Fog without a colour is still accepted, and its distances are kept.
    const RenderSettings fogged =
        RenderSettings::Parse(R"({"render": {"fog": {"start": 2, "end": 8}}})", "s");
    EXPECT_FLOAT_EQ(fogged.fogStartDistance, 2);
    EXPECT_FLOAT_EQ(fogged.fogEndDistance, 8);
    // The active scene's settings follow its text.
    engine->activeScene()->SetSettingsJson(R"({"render": {"ambient": "#00FF00"}})");
    EXPECT_FLOAT_EQ(RenderSettings::Active().ambientLight.g, 1.0f);
    // A second change shows that Active does not hold on to the first text's result.
    engine->activeScene()->SetSettingsJson(R"({"render": {"ambient": "#000000"}})");
    EXPECT_FLOAT_EQ(RenderSettings::Active().ambientLight.g, 0.0f);
}

TEST_F(HeadlessRenderTest, TemporaryRenderTexturesAreReusedAndFreed) {
    RenderTexture* a = RenderTexture::GetTemporary(64, 32);
    RenderTexture::ReleaseTemporary(a);
    RenderTexture* b = RenderTexture::GetTemporary(64, 32);
    EXPECT_EQ(a, b); // same size, handed out again
    RenderTexture* c = RenderTexture::GetTemporary(64, 32);
    EXPECT_NE(b, c); // b is still in use
    // a and b are the same texture, so only b and c count.
    EXPECT_EQ(RenderTexture::temporariesInUse(), 2u);
    RenderTexture::ReleaseTemporary(b);
    RenderTexture::ReleaseTemporary(c);
    // Both textures are back in the pool by now; twenty rounds of ageing must be enough to drop
    // them.
    for (int i = 0; i < 20; ++i)
        RenderTexture::AgeTemporaries();
    EXPECT_EQ(RenderTexture::temporaryCount(), 0u);
    Debug::SetEchoToStderr(false);
    // This texture lives on the stack, so the pool must not delete it.
    RenderTexture own(8, 8);
    RenderTexture::ReleaseTemporary(&own); // not pooled: logged, not freed
    EXPECT_TRUE(Debug::HasLineContaining("not a temporary"));
}

TEST_F(HeadlessRenderTest, RenderComponentsBuildFromTemplateNames) {
    GameObject* go = GameObject::Create("Thing");
    for (const char* type : {"Camera", "Light", "MeshFilter", "MeshRenderer", "Projector"})
        EXPECT_NE(go->AddComponent(type), nullptr) << type;
    const TypeInfo* cam = ComponentRegistry::Find("Camera");
    // The loop below dereferences cam, so a missing type has to stop the test here.
    ASSERT_NE(cam, nullptr);
    for (const char* field : {"orthographic", "orthographicSize", "fieldOfView", "depth", "cullingMask",
                              "clearFlags", "backgroundColor", "rect"})
        EXPECT_NE(cam->FindField(field), nullptr) << field;
    EXPECT_NE(ComponentRegistry::Find("MeshRenderer")->FindField("materials"), nullptr);
}

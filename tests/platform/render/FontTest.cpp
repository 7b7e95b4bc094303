// Font files are outside bytes: damaged ones are refused with a reason and never crash, the default
// font falls back past a damaged copy in the player's font folder, and a cached atlas is taken
// only for the very bake it was made by. Headless: no GL needed.

#include "platform/render/Font.h"
#include "platform/core/Debug.h"
#include "platform/render/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = Font::FindSystemFont("DejaVuSans.ttf");
        bold = Font::FindSystemFont("DejaVuSans-Bold.ttf");
        if (path.empty() || bold.empty())
            GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
        ttf = ReadBytes(path);
        dir = fs::temp_directory_path() / ("ghostridge-font-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        Debug::SetEchoToStderr(false);
        Debug::ClearLines();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
        Debug::SetEchoToStderr(true);
    }
    std::string path, bold;
    std::vector<unsigned char> ttf;
    fs::path dir;
};
} // namespace

// A table of damage to a real font: each is refused with a reason (a truncated font used to crash
// the start inside the old TrueType reader), or, where the damage spares what the atlas needs,
// loads with every printable ASCII glyph.
TEST_F(FontTest, DamagedFontsAreRefusedWithAReasonAndNeverCrash) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool refused;
    };
    auto cut = [&](double share) {
        return std::vector<unsigned char>(ttf.begin(), ttf.begin() + static_cast<long>(ttf.size() * share));
    };
    auto poke = [&](size_t from, size_t count, unsigned char value) {
        std::vector<unsigned char> b = ttf;
        for (size_t i = from; i < from + count && i < b.size(); ++i)
            b[i] = value;
        return b;
    };
    // Overwrites the body of the table with that tag (the font's directory gives where it is).
    auto table = [&](const char* tag, unsigned char value) {
        std::vector<unsigned char> b = ttf;
        auto u32 = [&](size_t at) {
            return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
        };
        const size_t tables = size_t{b[4]} << 8 | b[5];
        for (size_t t = 0; t < tables; ++t) {
            const size_t entry = 12 + 16 * t;
            if (std::string_view(reinterpret_cast<const char*>(&b[entry]), 4) == tag)
                for (size_t i = u32(entry + 8); i < u32(entry + 8) + u32(entry + 12) && i < b.size(); ++i)
                    b[i] = value;
        }
        return b;
    };
    const Case cases[] = {
        {"empty", {}, true},
        {"truncated to 5 %", cut(0.05), true},
        {"truncated to half", cut(0.5), true},
        {"the last byte missing", cut(1.0 - 1.0 / static_cast<double>(ttf.size())), false},
        {"the table directory zeroed", poke(12, 16 * 20, 0), true},
        {"the table directory all ones", poke(4, 16 * 20, 0xFF), true},
        {"the middle of the glyphs overwritten", poke(ttf.size() / 2, 4096, 0xFF), false},
        {"every glyph outline overwritten", table("glyf", 0xFF), true},
        {"the glyph locations overwritten", table("loca", 0xFF), true},
        // FreeType rebuilds the map from the glyph names then.
        {"the character map zeroed", table("cmap", 0), false},
        {"text, not a font",
         std::vector<unsigned char>(std::string_view("not a font at all").begin(),
                                    std::string_view("not a font at all").end()),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Font font;
        std::string error;
        const bool loaded = font.Load(c.bytes, &error);
        if (c.refused) {
            EXPECT_FALSE(loaded);
            EXPECT_FALSE(font.loaded());
            EXPECT_FALSE(error.empty());
        }
        if (loaded) {
            for (char ch = '!'; ch < '\x7f'; ++ch)
                ASSERT_TRUE(font.Glyph(static_cast<unsigned char>(ch)).visible) << ch;
        }
    }
}

// A damaged copy in the player's own font folder is passed over for the packaged one, in one line.
TEST_F(FontTest, TheDefaultFontFallsBackPastADamagedCopyInOneLine) {
    const fs::path mine = dir / "home/.local/share/fonts/DejaVuSans.ttf";
    WriteBytes(mine,
               std::vector<unsigned char>(ttf.begin(), ttf.begin() + static_cast<long>(ttf.size() / 20)));
    const char* oldHome = std::getenv("HOME");
    const std::string saved = oldHome ? oldHome : "";
    setenv("HOME", (dir / "home").c_str(), 1);
    const std::vector<std::string> found = Font::FindSystemFonts("DejaVuSans.ttf");
    if (oldHome)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
    ASSERT_GE(found.size(), 2u);
    EXPECT_EQ(fs::path(found[0]), mine) << "the player's own folder is read first";

    const std::shared_ptr<Font> font = Font::LoadFirstReadable(found);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->Glyph('A').visible);
    const std::vector<std::string> lines = Debug::Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(mine.string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("using " + found[1]), std::string::npos) << lines[0];
}

// The cache holds one bake: the same font, size and field maker read it back (the same atlas,
// byte for byte, as a bake); another font under the same name, another size or another maker's
// version is refused and baked afresh, and so is a damaged file.
TEST_F(FontTest, ACachedAtlasIsTakenOnlyForTheSameFontSizeAndVersion) {
    FontBakeOptions options;
    options.cacheFile = (dir / "Cache/Fonts/DejaVuSans.atlas").string();
    const std::shared_ptr<Font> baked = Font::LoadFile(path, nullptr, options);
    ASSERT_NE(baked, nullptr);
    EXPECT_FALSE(baked->atlasFromCache());
    ASSERT_TRUE(fs::is_regular_file(options.cacheFile));

    const std::shared_ptr<Font> again = Font::LoadFile(path, nullptr, options);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->atlasFromCache());
    EXPECT_EQ(again->atlas()->alpha8(), baked->atlas()->alpha8());
    EXPECT_EQ(again->Glyph('g').uv, baked->Glyph('g').uv);

    struct Change {
        const char* name;
        std::string file;
        FontBakeOptions options;
    };
    FontBakeOptions bigger = options, newer = options;
    bigger.size = 40;
    newer.version = options.version + 1;
    const Change changes[] = {
        {"another font", bold, options}, {"another size", path, bigger}, {"another version", path, newer}};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // Each change starts from the cache of the original bake.
        ASSERT_NE(Font::LoadFile(path, nullptr, options), nullptr);
        const std::shared_ptr<Font> changed = Font::LoadFile(c.file, nullptr, c.options);
        ASSERT_NE(changed, nullptr);
        EXPECT_FALSE(changed->atlasFromCache());
        FontBakeOptions uncached = c.options;
        uncached.cacheFile.clear();
        EXPECT_EQ(changed->atlas()->alpha8(), Font::LoadFile(c.file, nullptr, uncached)->atlas()->alpha8());
        // ... and the cache now holds the new bake.
        EXPECT_TRUE(Font::LoadFile(c.file, nullptr, c.options)->atlasFromCache());
    }

    // A flipped byte among the pixels, a short file, a folder under the name: refused.
    ASSERT_NE(Font::LoadFile(path, nullptr, options), nullptr);
    std::vector<unsigned char> stored = ReadBytes(options.cacheFile);
    std::vector<unsigned char> flipped = stored;
    flipped[flipped.size() / 2] ^= 0x40;
    const std::vector<std::vector<unsigned char>> damaged = {
        flipped, std::vector<unsigned char>(stored.begin(), stored.end() - 1)};
    for (const auto& bytes : damaged) {
        WriteBytes(options.cacheFile, bytes);
        const std::shared_ptr<Font> f = Font::LoadFile(path, nullptr, options);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->atlasFromCache());
        EXPECT_EQ(f->atlas()->alpha8(), baked->atlas()->alpha8());
    }
    fs::remove(options.cacheFile);
    fs::create_directories(options.cacheFile);
    const std::shared_ptr<Font> f = Font::LoadFile(path, nullptr, options);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->atlasFromCache());
}

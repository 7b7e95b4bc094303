#include "platform/render/Font.h"

#include "platform/core/Debug.h"
#include "platform/core/Resources.h"
#include "platform/render/Texture2D.h"

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
// Symbols the screens draw beyond Latin-1, and the typographic marks text tends to carry.
constexpr uint32_t kExtraCodepoints[] = {0x25B6, 0x25C0, 0x2302, 0x2605, 0x2606, 0x2190,
                                         0x2192, 0x2013, 0x2014, 0x2018, 0x2019, 0x201C,
                                         0x201D, 0x2022, 0x2026, 0x20AC, 0x2212};

bool ReadFile(const std::string& path, std::vector<unsigned char>& bytes) {
    // Read at its size: the bytes are kept for the font's life, and a buffer grown by doubling
    // would keep a third more (DejaVu Sans: 742 KiB in a 1 MiB buffer).
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}
} // namespace

struct Font::Impl {
    std::vector<unsigned char> ttf;
    stbtt_fontinfo info{};
    float scale = 1;
};

Font::Font() = default;
Font::~Font() = default;

std::string Font::FindSystemFont(std::string_view fileName) {
    namespace fs = std::filesystem;
    std::vector<fs::path> roots;
    if (const char* home = std::getenv("HOME"))
        roots.push_back(fs::path(home) / ".local/share/fonts");
    roots.push_back("/usr/share/fonts/truetype/dejavu");
    roots.push_back("/usr/share/fonts");
    roots.push_back("/usr/local/share/fonts");
    for (const fs::path& root : roots) {
        std::error_code ec;
        if (fs::is_regular_file(root / fileName, ec))
            return (root / fileName).string();
        if (!fs::is_directory(root, ec))
            continue;
        for (auto it =
                 fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename() == fileName && it->is_regular_file(ec))
                return it->path().string();
    }
    return {};
}

namespace {
std::atomic<unsigned> g_bakeThreads{0};

std::shared_ptr<Font> BakeDefault() {
    const std::string path = Font::FindSystemFont("DejaVuSans.ttf");
    std::string error;
    std::shared_ptr<Font> font;
    if (path.empty())
        Debug::Log("Font: DejaVuSans.ttf is not among the system fonts (install fonts-dejavu-core); "
                   "texts are not drawn");
    else if (!(font = Font::LoadFile(path, &error)))
        Debug::Log("Font: " + error + "; texts are not drawn");
    return font;
}

// Baked once per process: the atlas is the same for every engine session.
struct DefaultFont {
    std::mutex mutex;
    std::future<std::shared_ptr<Font>> pending;
    std::shared_ptr<Font> font;
    bool done = false;
};
DefaultFont& TheDefault() {
    static DefaultFont d;
    return d;
}
} // namespace

void Font::PreloadDefault() {
    DefaultFont& d = TheDefault();
    const std::lock_guard lock(d.mutex);
    if (!d.done && !d.pending.valid())
        d.pending = std::async(std::launch::async, &BakeDefault);
}

std::shared_ptr<Font> Font::Default() {
    DefaultFont& d = TheDefault();
    const std::lock_guard lock(d.mutex);
    if (!d.done) {
        d.font = d.pending.valid() ? d.pending.get() : BakeDefault();
        d.done = true;
    }
    return d.font;
}

std::shared_ptr<Font> Font::LoadFile(const std::string& path, std::string* error) {
    std::vector<unsigned char> bytes;
    if (!ReadFile(path, bytes)) {
        if (error)
            *error = path + ": cannot be read";
        return nullptr;
    }
    auto font = std::make_shared<Font>();
    std::string why;
    if (!font->Load(std::move(bytes), &why)) {
        if (error)
            *error = path + ": " + why;
        return nullptr;
    }
    return font;
}

void Font::SetBakeThreads(unsigned count) {
    g_bakeThreads = count;
}

void Font::RegisterLoader() {
    if (Resources::HasLoader(typeid(Font)))
        return;
    Resources::RegisterLoader(typeid(Font), {".ttf", ".otf"},
                              [](const std::string& file, const std::string&) -> std::shared_ptr<Asset> {
                                  std::string error;
                                  auto font = LoadFile(file, &error);
                                  if (!font)
                                      Debug::Log("Font: " + error);
                                  return font;
                              });
}

bool Font::Load(std::vector<unsigned char> ttf, std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->ttf = std::move(ttf);
    const int offset = impl->ttf.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl->ttf.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->ttf.data(), offset)) {
        if (error)
            *error = "not a TrueType font";
        return false;
    }
    stbtt_fontinfo& info = impl->info;
    impl->scale = stbtt_ScaleForPixelHeight(&info, m_bakeSize);
    const float scale = impl->scale;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    m_ascent = ascent * scale;
    m_descent = descent * scale;
    m_lineGap = gap * scale;

    // White everywhere, the distance in alpha: the Text shader reads .a, a plain sprite draw of
    // the atlas still shows the glyphs. Only the alpha is kept (a byte a pixel).
    std::vector<uint8_t> pixels(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    int penX = 1, penY = 1, rowHeight = 0; // shelves from the bottom row up
    bool full = false;
    const int pad = static_cast<int>(m_padding);
    const float distScale = 128.0f / m_padding;

    // Every glyph the atlas holds, in packing order: the missing-glyph box (and '?' in case the
    // font's .notdef is empty), Latin-1, then the extra symbols.
    std::vector<int> order;
    order.push_back(0);
    const int question = stbtt_FindGlyphIndex(&info, '?');
    order.push_back(question);
    std::vector<int> latinIndex(256, 0);
    for (uint32_t cp = 0; cp < 256; ++cp) {
        if (cp < 32 || (cp >= 127 && cp < 160))
            continue; // control characters: the layout handles line breaks and tabs itself
        latinIndex[cp] = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        if (latinIndex[cp])
            order.push_back(latinIndex[cp]);
    }
    std::vector<std::pair<uint32_t, int>> extraIndex;
    for (uint32_t cp : kExtraCodepoints)
        if (const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp))) {
            extraIndex.emplace_back(cp, index);
            order.push_back(index);
        }

    // The distance fields are most of a start-up's work: each glyph's is made on its own, on a
    // few threads, and packed afterwards in the order above, so the atlas is the same byte for
    // byte however many threads made it.
    struct Field {
        unsigned char* sdf = nullptr;
        int w = 0, h = 0, xoff = 0, yoff = 0;
    };
    std::vector<Field> fields(order.size());
    {
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next.fetch_add(1)) < order.size();) {
                Field& f = fields[i];
                if (i == 1 && !question)
                    continue;
                f.sdf = stbtt_GetGlyphSDF(&info, scale, order[i], pad, 128, distScale, &f.w, &f.h, &f.xoff,
                                          &f.yoff);
            }
        };
        const unsigned asked = g_bakeThreads.load();
        const unsigned threads = asked ? asked : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        std::vector<std::thread> helpers;
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work();
        for (std::thread& t : helpers)
            t.join();
    }

    size_t at = 0; // the next field in packing order
    auto bake = [&](int glyphIndex) {
        Field& f = fields[at++];
        FontGlyph g;
        g.glyphIndex = glyphIndex;
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, glyphIndex, &advance, &lsb);
        g.advance = advance * scale;
        const int w = f.w, h = f.h;
        unsigned char* sdf = f.sdf;
        f.sdf = nullptr;
        if (!sdf)
            return g; // a blank such as the space
        if (penX + w + 1 > kAtlasSize) {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        if (penY + h + 1 > kAtlasSize) {
            full = true;
            stbtt_FreeSDF(sdf, nullptr);
            return g;
        }
        for (int r = 0; r < h; ++r) {
            // The bitmap's first row is its top; the texture's row 0 is its bottom.
            uint8_t* dst = &pixels[static_cast<size_t>(penY + h - 1 - r) * kAtlasSize + penX];
            for (int c = 0; c < w; ++c)
                dst[c] = sdf[r * w + c];
        }
        stbtt_FreeSDF(sdf, nullptr);
        g.plane = Rect(static_cast<float>(f.xoff), static_cast<float>(-f.yoff - h), static_cast<float>(w),
                       static_cast<float>(h));
        g.uv = Rect(static_cast<float>(penX) / kAtlasSize, static_cast<float>(penY) / kAtlasSize,
                    static_cast<float>(w) / kAtlasSize, static_cast<float>(h) / kAtlasSize);
        g.visible = true;
        penX += w + 1;
        rowHeight = std::max(rowHeight, h);
        return g;
    };

    // The missing-glyph box first; a font whose .notdef is empty falls back to '?'.
    m_missing = bake(0);
    if (m_missing.visible)
        at++; // '?' is not needed as the missing glyph
    else if (question)
        m_missing = bake(question);
    else
        at++;
    m_latin.assign(256, m_missing);
    for (uint32_t cp = 0; cp < 256; ++cp)
        if (latinIndex[cp])
            m_latin[cp] = bake(latinIndex[cp]);
    m_extra.clear();
    for (const auto& [cp, index] : extraIndex)
        m_extra.emplace_back(cp, bake(index));
    for (Field& f : fields)
        if (f.sdf)
            stbtt_FreeSDF(f.sdf, nullptr);
    if (full)
        Debug::Log("Font: the glyph atlas is full; some characters draw as the missing glyph");

    // The baked pixels move into the texture (one copy on the CPU, not two). A distance field is
    // sampled near 1:1 and the Text shader smooths its edge over a pixel: bilinear, no mipmaps.
    // Clamped so glyphs at the edge do not bleed.
    auto atlas = std::make_shared<Texture2D>(1, 1);
    atlas->SetAlpha8(kAtlasSize, kAtlasSize, std::move(pixels));
    atlas->SetFilterMode(FilterMode::Bilinear);
    atlas->SetWrapMode(TextureWrapMode::Clamp);
    atlas->Apply();
    m_atlas = std::move(atlas);
    m_impl = std::move(impl);
    return true;
}

const FontGlyph& Font::Glyph(uint32_t codepoint) const {
    if (codepoint < m_latin.size())
        return m_latin[codepoint];
    for (const auto& [cp, g] : m_extra)
        if (cp == codepoint)
            return g;
    return m_missing;
}

bool Font::HasGlyph(uint32_t codepoint) const {
    if (!m_impl)
        return false;
    if (codepoint < m_latin.size())
        return m_latin[codepoint].glyphIndex != m_missing.glyphIndex || codepoint == ' ';
    for (const auto& e : m_extra)
        if (e.first == codepoint)
            return true;
    return false;
}

float Font::Kerning(const FontGlyph& left, const FontGlyph& right) const {
    if (!m_impl || !left.glyphIndex || !right.glyphIndex)
        return 0;
    return stbtt_GetGlyphKernAdvance(&m_impl->info, left.glyphIndex, right.glyphIndex) * m_impl->scale;
}

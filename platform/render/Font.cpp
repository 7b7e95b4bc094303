#include "platform/render/Font.h"

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Resources.h"
#include "platform/render/DistanceField.h"
#include "platform/render/FontAtlasCache.h"
#include "platform/render/FontFace.h"
#include "platform/render/Texture2D.h"

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {
// Symbols the screens draw beyond Latin-1, and the typographic marks text tends to carry.
constexpr uint32_t kExtraCodepoints[] = {0x25B6, 0x25C0, 0x2302, 0x2605, 0x2606, 0x2190,
                                         0x2192, 0x2013, 0x2014, 0x2018, 0x2019, 0x201C,
                                         0x201D, 0x2022, 0x2026, 0x20AC, 0x2212};
// No font file of ours is near this; a bigger one is not a font worth reading at start.
constexpr size_t kMaxFontBytes = OutsideFile::kMiB * 64;
// A glyph's field larger than this (a damaged or absurd outline) is not baked.
constexpr int kMaxFieldSide = 256;
constexpr size_t kMaxSegments = 1 << 16;

bool ReadFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& why) {
    // Through the one reader of outside files: a regular file only, never blocking on a FIFO,
    // capped (the bytes are dropped once the atlas is baked).
    std::string text, error;
    if (OutsideFile::Read(path, kMaxFontBytes, &text, &error) != OutsideFile::Status::Ok) {
        why = error;
        return false;
    }
    bytes.assign(text.begin(), text.end());
    return true;
}
} // namespace

Font::Font() = default;
Font::~Font() = default;

std::string Font::FindSystemFont(std::string_view fileName) {
    const std::vector<std::string> all = FindSystemFonts(fileName);
    return all.empty() ? std::string() : all.front();
}

std::vector<std::string> Font::FindSystemFonts(std::string_view fileName) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::vector<fs::path> roots;
    if (const char* home = std::getenv("HOME"))
        roots.push_back(fs::path(home) / ".local/share/fonts");
    roots.push_back("/usr/share/fonts/truetype/dejavu");
    roots.push_back("/usr/share/fonts");
    roots.push_back("/usr/local/share/fonts");
    // The first copy under each root; a root whose copy was found in another root's walk adds none.
    auto add = [&found](const fs::path& p) {
        std::error_code ec;
        const fs::path canonical = fs::weakly_canonical(p, ec);
        const std::string key = ec ? p.string() : canonical.string();
        for (const std::string& f : found) {
            std::error_code ec2;
            const fs::path other = fs::weakly_canonical(f, ec2);
            if ((ec2 ? f : other.string()) == key)
                return;
        }
        found.push_back(p.string());
    };
    for (const fs::path& root : roots) {
        std::error_code ec;
        if (fs::is_regular_file(root / fileName, ec)) {
            add(root / fileName);
            continue;
        }
        if (!fs::is_directory(root, ec))
            continue;
        for (auto it =
                 fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename() == fileName && it->is_regular_file(ec)) {
                add(it->path());
                break;
            }
    }
    return found;
}

namespace {
std::atomic<unsigned> g_bakeThreads{0};

// Where the default font's atlas is kept: the data folder's cache, when there is a data folder.
std::string DefaultCacheFile() {
    return Application::hasPersistentDataPath()
               ? Application::persistentDataPath() + "/Cache/Fonts/DejaVuSans.atlas"
               : std::string();
}

std::shared_ptr<Font> BakeDefault(const std::string& cacheFile) {
    const std::vector<std::string> paths = Font::FindSystemFonts("DejaVuSans.ttf");
    if (paths.empty()) {
        Debug::Log("Font: DejaVuSans.ttf is not among the system fonts (install fonts-dejavu-core); "
                   "texts are not drawn");
        return nullptr;
    }
    FontBakeOptions options;
    options.cacheFile = cacheFile;
    std::shared_ptr<Font> font = Font::LoadFirstReadable(paths, options);
    if (!font)
        Debug::Log("Font: no copy of DejaVuSans.ttf can be read; texts are not drawn");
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
        d.pending = std::async(std::launch::async, &BakeDefault, DefaultCacheFile());
}

std::shared_ptr<Font> Font::Default() {
    DefaultFont& d = TheDefault();
    const std::lock_guard lock(d.mutex);
    if (!d.done) {
        d.font = d.pending.valid() ? d.pending.get() : BakeDefault(DefaultCacheFile());
        d.done = true;
    }
    return d.font;
}

std::shared_ptr<Font> Font::LoadFile(const std::string& path, std::string* error, FontBakeOptions options) {
    std::vector<unsigned char> bytes;
    std::string why;
    if (!ReadFile(path, bytes, why)) {
        if (error)
            *error = path + ": " + why;
        return nullptr;
    }
    if (options.label.empty())
        options.label = path;
    auto font = std::make_shared<Font>();
    if (!font->Load(bytes, &why, options)) {
        if (error)
            *error = path + ": " + why;
        return nullptr;
    }
    return font;
}

std::shared_ptr<Font> Font::LoadFirstReadable(const std::vector<std::string>& paths,
                                              const FontBakeOptions& options) {
    // One line for each copy passed over, naming what was wrong and what is used instead.
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string error;
        if (std::shared_ptr<Font> font = LoadFile(paths[i], &error, options))
            return font;
        Debug::Log("Font: " + error + (i + 1 < paths.size() ? "; using " + paths[i + 1] + " instead" : ""));
    }
    return nullptr;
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

bool Font::Load(std::span<const unsigned char> ttf, std::string* error, const FontBakeOptions& options) {
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    std::string why;
    const std::unique_ptr<FontFace> face = FontFace::Open(ttf, &why);
    if (!face)
        return fail(why);
    if (!(options.size > 0 && options.size <= 256))
        return fail("a bake size of " + std::to_string(options.size) + " pixels");
    m_bakeSize = options.size;
    // Pixels per font unit: the bake size spans the highest ascender to the lowest descender.
    const float scale = m_bakeSize / static_cast<float>(face->ascender() - face->descender());
    m_ascent = static_cast<float>(face->ascender()) * scale;
    m_descent = static_cast<float>(face->descender()) * scale;
    m_lineGap = static_cast<float>(face->lineGap()) * scale;
    const int pad = static_cast<int>(m_padding);

    // Every glyph the atlas holds, in packing order: the missing-glyph box (and '?' in case the
    // font's .notdef is empty), Latin-1, then the extra symbols.
    std::vector<uint32_t> order;
    order.push_back(0);
    const uint32_t question = face->GlyphIndex('?');
    order.push_back(question);
    std::vector<uint32_t> latinIndex(256, 0);
    std::vector<size_t> latinSlot(256, 0); // where in the order, when it has a glyph
    for (uint32_t cp = 0; cp < 256; ++cp) {
        if (cp < 32 || (cp >= 127 && cp < 160))
            continue; // control characters: the layout handles line breaks and tabs itself
        latinIndex[cp] = face->GlyphIndex(cp);
        latinSlot[cp] = order.size();
        if (latinIndex[cp])
            order.push_back(latinIndex[cp]);
    }
    std::vector<std::pair<uint32_t, uint32_t>> extraIndex;
    for (uint32_t cp : kExtraCodepoints)
        if (const uint32_t index = face->GlyphIndex(cp)) {
            extraIndex.emplace_back(cp, index);
            order.push_back(index);
        }

    // Each glyph's advance and field box, from its outline's control box: the field spans the
    // glyph's pixels plus the padding on every side. A glyph that cannot be read stays blank.
    struct Field {
        int advance = 0;
        bool readable = false;
        int x0 = 0, y0 = 0, w = 0, h = 0; // box in pixels, y down from the baseline; w = 0: blank
    };
    std::vector<Field> fields(order.size());
    int unreadable = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        Field& f = fields[i];
        GlyphBox box;
        if (i == 1 && !question)
            continue;
        f.readable = face->Metrics(order[i], f.advance, box);
        if (f.readable && !box.empty()) {
            const auto px = [scale](long v) { return static_cast<double>(v) * scale; };
            const int ix0 = static_cast<int>(std::floor(px(box.xMin))),
                      ix1 = static_cast<int>(std::ceil(px(box.xMax)));
            const int iy0 = static_cast<int>(std::floor(-px(box.yMax))),
                      iy1 = static_cast<int>(std::ceil(-px(box.yMin)));
            f.x0 = ix0 - pad;
            f.y0 = iy0 - pad;
            f.w = ix1 - ix0 + 2 * pad;
            f.h = iy1 - iy0 + 2 * pad;
            if (f.w > kMaxFieldSide || f.h > kMaxFieldSide) {
                f.readable = false;
                f.w = f.h = 0;
            }
        }
        unreadable += !f.readable;
    }
    // Printable ASCII is what every screen writes: a font without all of it, each with a shape to
    // draw, is no use (a damaged location table leaves every glyph empty).
    for (uint32_t cp = 0x21; cp < 0x7F; ++cp) {
        const Field* f = latinIndex[cp] ? &fields[latinSlot[cp]] : nullptr;
        if (!f || !f->readable || !f->w)
            return fail(std::string("the font has no readable glyph for '") + static_cast<char>(cp) + "'");
    }

    // Shelves from the bottom row up, in packing order.
    std::vector<int> placeX(order.size(), -1), placeY(order.size(), -1);
    {
        int penX = 1, penY = 1, rowHeight = 0;
        bool full = false;
        for (size_t i = 0; i < order.size(); ++i) {
            const Field& f = fields[i];
            // '?' stands in for the missing glyph only when the font's own box is empty.
            if (!f.w || (i == 1 && fields[0].w))
                continue;
            if (penX + f.w + 1 > kAtlasSize) {
                penX = 1;
                penY += rowHeight + 1;
                rowHeight = 0;
            }
            if (penY + f.h + 1 > kAtlasSize) {
                full = true;
                continue;
            }
            placeX[i] = penX;
            placeY[i] = penY;
            penX += f.w + 1;
            rowHeight = std::max(rowHeight, f.h);
        }
        if (full)
            Debug::Log("Font: " + options.label +
                       ": the glyph atlas is full; some characters draw as the missing glyph");
    }

    // White everywhere, the distance in alpha: the Text shader reads .a, a plain sprite draw of the
    // atlas still shows the glyphs. Only the alpha is kept (a byte a pixel). From the cache when it
    // holds this very bake, else made now and stored there.
    uint64_t key = FontAtlasCache::Hash(ttf);
    for (const uint64_t part :
         {static_cast<uint64_t>(std::lround(m_bakeSize * 1000)), static_cast<uint64_t>(pad),
          static_cast<uint64_t>(kAtlasSize), static_cast<uint64_t>(options.version)})
        key = (key ^ part) * 1099511628211ull;
    key = FontAtlasCache::Hash(
        {reinterpret_cast<const unsigned char*>(kExtraCodepoints), sizeof kExtraCodepoints}, key);
    std::vector<uint8_t> pixels;
    m_atlasFromCache =
        !options.cacheFile.empty() && FontAtlasCache::Load(options.cacheFile, key, kAtlasSize, pixels);
    if (!m_atlasFromCache) {
        pixels.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
        // The outlines first, on this thread (a face is not for sharing), then the fields on a few
        // threads: each glyph's on its own, copied to its place afterwards, so the atlas is the
        // same byte for byte however many threads made it.
        std::vector<std::vector<OutlineSegment>> outlines(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            Field& f = fields[i];
            if (placeX[i] < 0)
                continue;
            if (!face->Outline(order[i], scale, static_cast<float>(-f.x0), static_cast<float>(-f.y0),
                               kMaxSegments, outlines[i])) {
                placeX[i] = -1;
                f.readable = false;
                ++unreadable;
            }
        }
        std::vector<std::vector<uint8_t>> made(order.size());
        std::atomic<size_t> next{0};
        auto work = [&] {
            std::vector<float> scratch;
            for (size_t i; (i = next.fetch_add(1)) < order.size();)
                if (placeX[i] >= 0) {
                    made[i].resize(static_cast<size_t>(fields[i].w) * static_cast<size_t>(fields[i].h));
                    DistanceField::Render(outlines[i], fields[i].w, fields[i].h, m_padding, made[i].data(),
                                          scratch);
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
        for (size_t i = 0; i < order.size(); ++i) {
            if (placeX[i] < 0)
                continue;
            const Field& f = fields[i];
            for (int r = 0; r < f.h; ++r) {
                // The field's first row is its top; the texture's row 0 is its bottom.
                uint8_t* dst = &pixels[static_cast<size_t>(placeY[i] + f.h - 1 - r) * kAtlasSize + placeX[i]];
                std::memcpy(dst, &made[i][static_cast<size_t>(r) * static_cast<size_t>(f.w)],
                            static_cast<size_t>(f.w));
            }
        }
    }
    // Every printable ASCII glyph has its place in the atlas (its outline read, and room left).
    for (uint32_t cp = 0x21; cp < 0x7F; ++cp) {
        if (placeX[latinSlot[cp]] < 0)
            return fail(std::string("the font's glyph for '") + static_cast<char>(cp) +
                        "' cannot be baked (its outline cannot be read or does not fit)");
    }
    if (!m_atlasFromCache && !options.cacheFile.empty())
        FontAtlasCache::Store(options.cacheFile, key, kAtlasSize, pixels);
    if (unreadable > 0)
        Debug::Log("Font: " + options.label + ": " + std::to_string(unreadable) +
                   " glyphs cannot be read; those characters draw as the missing glyph");

    auto glyph = [&](size_t i) {
        const Field& f = fields[i];
        FontGlyph g;
        g.glyphIndex = static_cast<int>(order[i]);
        g.advance = static_cast<float>(f.advance) * scale;
        if (placeX[i] < 0)
            return g; // a blank such as the space, or a glyph that did not fit or could not be read
        g.plane = Rect(static_cast<float>(f.x0), static_cast<float>(-f.y0 - f.h), static_cast<float>(f.w),
                       static_cast<float>(f.h));
        g.uv = Rect(static_cast<float>(placeX[i]) / kAtlasSize, static_cast<float>(placeY[i]) / kAtlasSize,
                    static_cast<float>(f.w) / kAtlasSize, static_cast<float>(f.h) / kAtlasSize);
        g.visible = true;
        return g;
    };
    // The missing-glyph box first; a font whose .notdef is empty falls back to '?'.
    m_missing = glyph(0);
    if (!m_missing.visible && question)
        m_missing = glyph(1);
    m_latin.assign(256, m_missing);
    size_t at = 2;
    for (uint32_t cp = 0; cp < 256; ++cp)
        if (latinIndex[cp])
            m_latin[cp] = glyph(at++);
    m_extra.clear();
    for (const auto& e : extraIndex)
        m_extra.emplace_back(e.first, glyph(at++));

    // Kerning of every pair of baked glyphs, looked up at layout time without the font file.
    m_kerning.clear();
    if (face->hasKerning()) {
        std::vector<uint32_t> indices(order.begin(), order.end());
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        indices.erase(std::remove(indices.begin(), indices.end(), 0u), indices.end());
        for (uint32_t l : indices)
            for (uint32_t r : indices)
                if (const int k = face->Kerning(l, r))
                    m_kerning.emplace_back(static_cast<uint64_t>(l) << 32 | r, static_cast<float>(k) * scale);
    }

    // A distance field is sampled near 1:1 and the Text shader smooths its edge over a pixel:
    // bilinear, no mipmaps. Clamped so glyphs at the edge do not bleed.
    auto atlas = std::make_shared<Texture2D>(1, 1);
    atlas->SetAlpha8(kAtlasSize, kAtlasSize, std::move(pixels));
    atlas->SetFilterMode(FilterMode::Bilinear);
    atlas->SetWrapMode(TextureWrapMode::Clamp);
    atlas->Apply();
    m_atlas = std::move(atlas);
    m_loaded = true;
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
    if (!m_loaded)
        return false;
    if (codepoint < m_latin.size())
        return m_latin[codepoint].glyphIndex != m_missing.glyphIndex || codepoint == ' ';
    for (const auto& e : m_extra)
        if (e.first == codepoint)
            return true;
    return false;
}

float Font::Kerning(const FontGlyph& left, const FontGlyph& right) const {
    if (!left.glyphIndex || !right.glyphIndex || m_kerning.empty())
        return 0;
    const uint64_t key =
        static_cast<uint64_t>(left.glyphIndex) << 32 | static_cast<uint32_t>(right.glyphIndex);
    const auto it = std::lower_bound(m_kerning.begin(), m_kerning.end(), key,
                                     [](const auto& e, uint64_t k) { return e.first < k; });
    return it != m_kerning.end() && it->first == key ? it->second : 0;
}

/*
 * Holds an image in one of two stores, RGBA pixels or alpha alone, and m_alpha being non-empty is
 * what tells readers which one counts. Whole-image writers fill one store and empty the other, so
 * the two never disagree; a single-pixel write first expands alpha to RGBA. Reinitialize and
 * LoadImage raise the version themselves, while after SetPixel, SetPixels, SetPixels32 or
 * SetAlpha8 the caller must call Apply() for the change to be noticed. PNG reading and writing
 * work on the same bottom-up rows.
 */
#include "platform/render/Texture2D.h"

#include "platform/core/Debug.h"
#include "platform/core/OutsideFile.h"
#include "platform/render/ImageFile.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

Texture2D::Texture2D(int width, int height) {
    Reinitialize(width, height);
}

void Texture2D::Reinitialize(int width, int height) {
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    // Must be emptied too: a leftover alpha image would still be taken for the current one by the
    // getters.
    m_alpha = {};
    m_pixels.assign(static_cast<size_t>(m_width) * m_height, Color32(0, 0, 0, 0));
    ++m_version;
}

namespace {
Color32 WhiteWithAlpha(uint8_t a) {
    return Color32(255, 255, 255, a);
}
} // namespace

// Sized from m_alpha, so a texture holding RGBA gives an empty vector and not a white image.
std::vector<Color32> Texture2D::AlphaAsPixels32() const {
    std::vector<Color32> out(m_alpha.size());
    std::transform(m_alpha.begin(), m_alpha.end(), out.begin(), WhiteWithAlpha);
    return out;
}

void Texture2D::ExpandAlpha() {
    if (m_alpha.empty())
        return;
    // Expand before clearing, since AlphaAsPixels32 reads m_alpha.
    m_pixels = AlphaAsPixels32();
    m_alpha = {};
}

bool Texture2D::SetAlpha8(int width, int height, std::vector<uint8_t>&& alpha) {
    // The sign test has to come first: -2 x -3 converted to size_t multiplies, by wrap-around, to
    // 6, and six values would pass. The product is taken in size_t because 65536 x 65536 does not
    // fit an int. A refusal happens before the move, so the caller's vector is left intact.
    if (width < 1 || height < 1 || alpha.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        Debug::Log("Texture2D::SetAlpha8: " + std::to_string(alpha.size()) + " values for a " +
                   std::to_string(width) + "x" + std::to_string(height) + " texture");
        return false;
    }
    m_width = width;
    m_height = height;
    m_alpha = std::move(alpha);
    m_pixels = {};
    return true;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    // On a 4x2 texture (9, -1) becomes (3, 0), index 3. Both sizes are at least 1, so the clamp
    // range is valid.
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    const size_t i = static_cast<size_t>(y) * m_width + x;
    return m_alpha.empty() ? m_pixels[i] : WhiteWithAlpha(m_alpha[i]);
}

Color Texture2D::GetPixel(int x, int y) const {
    return Color(GetPixel32(x, y));
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    // Comes after the range check, so an ignored write does not cost an alpha image its compact
    // form.
    ExpandAlpha();
    m_pixels[static_cast<size_t>(y) * m_width + x] = Color32(c);
}

bool Texture2D::SetPixels(const std::vector<Color>& colors) {
    if (colors.size() != static_cast<size_t>(m_width) * m_height) {
        Debug::Log("Texture2D::SetPixels: " + std::to_string(colors.size()) + " colours for a " +
                   std::to_string(m_width) + "x" + std::to_string(m_height) + " texture");
        return false;
    }
    m_alpha = {};
    // An alpha image leaves m_pixels empty, so the room has to be made before transform writes
    // into it.
    m_pixels.resize(colors.size());
    std::transform(colors.begin(), colors.end(), m_pixels.begin(), [](const Color& c) { return Color32(c); });
    return true;
}

bool Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    if (colors.size() != static_cast<size_t>(m_width) * m_height) {
        Debug::Log("Texture2D::SetPixels32: " + std::to_string(colors.size()) + " colours for a " +
                   std::to_string(m_width) + "x" + std::to_string(m_height) + " texture");
        return false;
    }
    m_alpha = {};
    m_pixels = colors;
    return true;
}

// Unlike the copying overload, the size comes from the arguments and not from the texture, so this
// one can change the dimensions.
bool Texture2D::SetPixels32(int width, int height, std::vector<Color32>&& colors) {
    if (width < 1 || height < 1 ||
        colors.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        Debug::Log("Texture2D::SetPixels32: " + std::to_string(colors.size()) + " colours for a " +
                   std::to_string(width) + "x" + std::to_string(height) + " texture");
        return false;
    }
    m_width = width;
    m_height = height;
    m_alpha = {};
    m_pixels = std::move(colors);
    return true;
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out(static_cast<size_t>(m_width) * m_height);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = Color(m_alpha.empty() ? m_pixels[i] : WhiteWithAlpha(m_alpha[i]));
    return out;
}

bool Texture2D::LoadImage(const std::vector<unsigned char>& bytes, std::string* error) {
    // Run-time pictures are outside bytes: libpng checks every chunk of them.
    ImageRGBA image;
    if (!ImageFile::DecodePNG(bytes.data(), bytes.size(), image, error))
        return false;
    m_width = image.width;
    m_height = image.height;
    m_alpha = {};
    // The copy below needs Color32 to be four bytes in the decoder's channel order, and
    // image.pixels to hold exactly four bytes a pixel.
    m_pixels.resize(static_cast<size_t>(image.width) * image.height);
    std::memcpy(m_pixels.data(), image.pixels.data(), image.pixels.size());
    ++m_version;
    return true;
}

std::shared_ptr<Texture2D> Texture2D::LoadFile(const std::string& path, std::string* error) {
    std::string text;
    std::string why;
    if (OutsideFile::Read(path, OutsideFile::kImageBytes, &text, &why) != OutsideFile::Status::Ok) {
        if (error)
            *error = "cannot be read (" + why + ")";
        return nullptr;
    }
    // The reader fills a string and the decoder wants unsigned bytes, hence the copy.
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    auto tex = std::make_shared<Texture2D>();
    if (!tex->LoadImage(bytes, error))
        return nullptr;
    return tex;
}

std::vector<unsigned char> Texture2D::EncodeToPNG() const {
    std::vector<unsigned char> out;
    const int stride = m_width * 4;
    const std::vector<Color32> expanded = AlphaAsPixels32();
    // Refers to whichever store is in use; expanded must outlive the write because last points
    // into it.
    const std::vector<Color32>& pixels = m_alpha.empty() ? m_pixels : expanded;
    // A negative stride writes our bottom-up rows top row first.
    const auto* last =
        reinterpret_cast<const unsigned char*>(pixels.data()) + static_cast<size_t>(stride) * (m_height - 1);
    // Matches stb's plain C callback, so it captures nothing and gets the output vector through
    // context.
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<unsigned char>*>(context);
        const auto* p = static_cast<const unsigned char*>(data);
        bytes->insert(bytes->end(), p, p + size);
    };
    // For a 2x3 image the stride is 8: writing starts at byte 16, the top row, then steps back to
    // 8 and 0.
    stbi_write_png_to_func(append, &out, m_width, m_height, 4, last, -stride);
    return out;
}

const std::shared_ptr<Texture2D>& Texture2D::whiteTexture() {
    // Built once, on first call, and shared by every caller, so writing to it would change it for
    // all of them.
    static const std::shared_ptr<Texture2D> white = [] {
        auto t = std::make_shared<Texture2D>(1, 1);
        t->SetPixel(0, 0, Color::white);
        t->Apply();
        return t;
    }();
    return white;
}

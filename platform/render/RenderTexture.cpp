/*
 * Holds the size, depth and format of render textures, and runs a pool of temporary ones.
 * GetTemporary hands out a free match or makes a new one, ReleaseTemporary marks it free again,
 * and AgeTemporaries destroys those left free too long. The pool owns its textures throughout;
 * callers only borrow the pointer.
 */
#include "platform/render/RenderTexture.h"

#include "platform/core/Debug.h"
#include "platform/core/StaticReset.h"

#include <algorithm>

namespace {
struct Pooled {
    std::unique_ptr<RenderTexture> texture;
    bool inUse = false;
    int idleFrames = 0;
};

std::vector<Pooled>& Pool() {
    static std::vector<Pooled> pool;
    return pool;
}

// Clearing the pool destroys buffers still in use too, so a borrowed pointer must not be kept past
// a reset.
[[maybe_unused]] const bool g_reset = (StaticReset::Register([] { Pool().clear(); }), true);

// Rounds to a supported depth: 0 or less gives 0, 1 to 16 gives 16, and anything above gives 24.
int CleanDepth(int bits) {
    return bits <= 0 ? 0 : (bits <= 16 ? 16 : 24);
}

// Frames a released buffer may sit in the pool before it is freed.
constexpr int kMaxIdleFrames = 8;
} // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_depth(CleanDepth(depthBits)),
      m_format(format) {}

// Clamping comes before the comparison, so asking for 0 by 0 on a 1 by 1 texture changes nothing
// and leaves the version alone.
void RenderTexture::SetSize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width != m_width || height != m_height) {
        m_width = width;
        m_height = height;
        ++m_layoutVersion;
    }
}

void RenderTexture::SetDepth(int depthBits) {
    if (CleanDepth(depthBits) != m_depth) {
        m_depth = CleanDepth(depthBits);
        ++m_layoutVersion;
    }
}

// The request is normalised the way the constructor does it, or it would miss its match: a depth
// of 10 has to find a buffer stored as 16. Nothing here clears a reused buffer's old picture.
RenderTexture* RenderTexture::GetTemporary(int width, int height, int depthBits, RenderTextureFormat format) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    depthBits = CleanDepth(depthBits);
    for (Pooled& p : Pool()) {
        RenderTexture& t = *p.texture;
        if (!p.inUse && t.m_width == width && t.m_height == height && t.m_depth == depthBits &&
            t.m_format == format) {
            p.inUse = true;
            p.idleFrames = 0;
            // Effects set their own filtering; a reused buffer starts from the defaults.
            t.SetFilterMode(FilterMode::Bilinear);
            t.SetWrapMode(TextureWrapMode::Clamp);
            return &t;
        }
    }
    Pooled p;
    p.texture = std::make_unique<RenderTexture>(width, height, depthBits, format);
    p.texture->SetWrapMode(TextureWrapMode::Clamp);
    p.inUse = true;
    // The vector may move its entries as it grows, but each texture sits behind a unique_ptr, so
    // pointers already handed out stay valid.
    Pool().push_back(std::move(p));
    return Pool().back().texture.get();
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
    if (!texture)
        return;
    for (Pooled& p : Pool())
        if (p.texture.get() == texture) {
            p.inUse = false;
            p.idleFrames = 0;
            return;
        }
    Debug::Log("RenderTexture::ReleaseTemporary: not a temporary render texture");
}

// Buffers in use do not age. A released one restarts at 0, survives eight calls and is freed on
// the ninth, when its count reaches 9.
void RenderTexture::AgeTemporaries() {
    auto& pool = Pool();
    for (Pooled& p : pool)
        if (!p.inUse)
            ++p.idleFrames;
    std::erase_if(pool, [](const Pooled& p) { return !p.inUse && p.idleFrames > kMaxIdleFrames; });
}

size_t RenderTexture::temporaryCount() {
    return Pool().size();
}

size_t RenderTexture::temporariesInUse() {
    return static_cast<size_t>(
        std::count_if(Pool().begin(), Pool().end(), [](const Pooled& p) { return p.inUse; }));
}

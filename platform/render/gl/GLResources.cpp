/*
 * Keeps GPU copies of textures, render textures and meshes in step with their CPU side by
 * comparing version numbers on each use. Texture state hangs on the texture itself as a
 * GLTextureObject stamped with a context generation, while mesh state lives in a map keyed by
 * address. BindTexture and Mesh are the entry points while drawing; they upload only what changed,
 * and Collect later frees meshes that died or went unused. Everything here needs the context
 * current, and the upload helpers work on whatever texture is bound to the active unit.
 */
#include "platform/render/gl/GLResources.h"

#include "platform/core/Debug.h"
#include "platform/render/MeshVertexLayout.h"
#include "platform/render/gl/GLDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>

GLTextureObject::~GLTextureObject() {
    // Ids from a replaced context may have been given to unrelated objects in the new one, so
    // deleting them could destroy those.
    if (!GLDevice::IsLive(generation))
        return; // the context and everything in it is already gone
    if (framebuffer)
        glDeleteFramebuffers(1, &framebuffer);
    if (depth)
        glDeleteRenderbuffers(1, &depth);
    if (texture)
        glDeleteTextures(1, &texture);
}

namespace {
// Acts on the texture bound to the active unit, so callers bind first. The mipmaps flag must be
// true only if the whole chain was uploaded: with a mipmapping filter and missing levels the
// texture is incomplete and does not sample properly.
void ApplySampler(const Texture& t, bool mipmaps) {
    const bool point = t.filterMode() == FilterMode::Point;
    GLint minFilter = point ? GL_NEAREST : GL_LINEAR;
    if (mipmaps && t.filterMode() == FilterMode::Trilinear)
        minFilter = GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = t.wrapMode() == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Our object on the texture, replaced when it belongs to an older context.
GLTextureObject& NativeOf(Texture& t, uint32_t generation) {
    auto* o = dynamic_cast<GLTextureObject*>(t.native.get());
    // The cast gives null both for a texture never used on the GPU and for another kind of
    // resource. A new object starts with zero ids and versions, which makes the callers create its
    // storage.
    if (!o || o->generation != generation) {
        t.native = std::make_unique<GLTextureObject>(generation);
        o = static_cast<GLTextureObject*>(t.native.get());
    }
    return *o;
}
} // namespace

GLResources::GLResources(uint32_t generation) : m_generation(generation) {
    constexpr int size = 64;
    m_particleTexture = std::make_shared<Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Maps pixel centres to -1..1, symmetric about the middle: x = 0 gives about -0.984, x
            // = 31 about -0.016 and x = 32 about 0.016.
            const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Beyond radius 1, in the corners, the clamp keeps alpha at 0 instead of negative.
            const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
            // Smoothstep flattens the falloff at the centre and the rim: 0.25 becomes about 0.156,
            // while 0.5 stays 0.5.
            m_particleTexture->SetPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
        }
    m_particleTexture->SetWrapMode(TextureWrapMode::Clamp);
    m_particleTexture->Apply();
}

GLResources::~GLResources() {
    // Mesh entries carry no generation to check, so this must run while their context is still
    // current.
    for (auto& [key, g] : m_meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    // Releases the GPU copy now, even if something else still shares the texture.
    m_particleTexture->native.reset();
}

namespace {
// An image that is white wherever it is not transparent (the font's distance field, the particle
// dot) keeps only its alpha on the GPU, read back as white through the swizzle: a quarter of
// the memory, the same samples.
bool WhiteWithAlpha(const std::vector<Color32>& pixels) {
    // Stops at the first pixel that is not pure white, so a single 254 in a colour channel keeps
    // the full RGBA upload.
    return std::all_of(pixels.begin(), pixels.end(),
                       [](const Color32& c) { return c.r == 255 && c.g == 255 && c.b == 255; });
}

void UploadLevel(int level, int width, int height, const Color32* pixels, bool alphaOnly) {
    if (!alphaOnly) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        return;
    }
    std::vector<uint8_t> alpha(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = pixels[i].a;
    glTexImage2D(GL_TEXTURE_2D, level, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
}
} // namespace

void GLResources::UploadMipmaps(int width, int height, const std::vector<Color32>& base, bool alphaOnly) {
    // Each level the 2x2 average of the one above, made here rather than by glGenerateMipmap: a
    // software driver runs that as a draw, and the first one costs it a shader compile that the
    // first frame waits for (about 100 ms on llvmpipe).
    std::vector<Color32> levels[2];
    const Color32* src = base.data();
    int w = width, h = height;
    // Runs until both sides are 1, as a complete chain needs: 8x2 gives 4x1, 2x1 and 1x1. A 1x1
    // base adds no levels.
    for (int level = 1; w > 1 || h > 1; ++level) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        std::vector<Color32>& dst = levels[level % 2];
        dst.resize(static_cast<size_t>(nw) * nh);
        for (int y = 0; y < nh; ++y) {
            // The clamp matters once a side has shrunk to 1: with h = 1 both rows are row 0, so it
            // is averaged with itself. With an odd size the last row or column is left out: a
            // width of 5 gives 2 pixels, made from columns 0 to 3.
            const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            for (int x = 0; x < nw; ++x) {
                const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const Color32 a = src[y0 * w + x0], b = src[y0 * w + x1], c = src[y1 * w + x0],
                              d = src[y1 * w + x1];
                // Adding 2 before dividing rounds to nearest: 10, 10, 11 and 12 sum to 43 and give
                // 11, where plain division would give 10.
                dst[static_cast<size_t>(y) * nw + x] =
                    Color32(static_cast<uint8_t>((a.r + b.r + c.r + d.r + 2) / 4),
                            static_cast<uint8_t>((a.g + b.g + c.g + d.g + 2) / 4),
                            static_cast<uint8_t>((a.b + b.b + c.b + d.b + 2) / 4),
                            static_cast<uint8_t>((a.a + b.a + c.a + d.a + 2) / 4));
            }
        }
        UploadLevel(level, nw, nh, dst.data(), alphaOnly);
        src = dst.data();
        w = nw;
        h = nh;
    }
}

// Leaves the texture bound to the active unit, which BindTexture relies on. Pixels and sampler
// state have separate versions, so a filter or wrap change alone does not resend the image.
void GLResources::UpdateTexture(GLTextureObject& o, Texture& texture) {
    if (!o.texture)
        glGenTextures(1, &o.texture);
    glBindTexture(GL_TEXTURE_2D, o.texture);
    if (auto* t2 = dynamic_cast<Texture2D*>(&texture)) {
        if (o.contentVersion != t2->version()) {
            const auto t0 = std::chrono::steady_clock::now();
            // Rows are tightly packed. Under the default alignment of 4, a one-byte-per-pixel
            // image 5 wide would be read as if each row took 8 bytes.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            const std::vector<uint8_t>& alpha = t2->alpha8();
            // An image already held as alpha alone skips the scan over its pixels.
            const bool alphaOnly = !alpha.empty() || WhiteWithAlpha(t2->pixels32());
            const GLint white[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            const GLint same[] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
            // Set in both cases because the swizzle stays with the texture object: new content
            // with colours must undo the white mapping of earlier alpha-only content.
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, alphaOnly ? white : same);
            if (!alpha.empty())
                glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t2->width(), t2->height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                             alpha.data());
            else
                UploadLevel(0, t2->width(), t2->height(), t2->pixels32().data(), alphaOnly);
            if (t2->filterMode() == FilterMode::Trilinear) {
                if (alpha.empty()) {
                    UploadMipmaps(t2->width(), t2->height(), t2->pixels32(), alphaOnly);
                } else {
                    // The averaging works on Color32, so the alpha is widened for it; UploadLevel
                    // narrows each level to one byte again.
                    UploadMipmaps(t2->width(), t2->height(), t2->AlphaAsPixels32(), true);
                }
            }
            o.contentVersion = t2->version();
            o.width = t2->width();
            o.height = t2->height();
            // Forgets the applied sampler state, so the check below sets it again for any sampler
            // version other than 0.
            o.samplerVersion = 0;
            ++m_textureUploads;
            m_textureUploadMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        }
        if (o.samplerVersion != texture.samplerVersion()) {
            ApplySampler(texture, t2->filterMode() == FilterMode::Trilinear);
            o.samplerVersion = texture.samplerVersion();
        }
    }
}

void GLResources::BindTexture(int unit, Texture* texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    if (!texture)
        texture = Texture2D::whiteTexture().get();
    if (auto* rt = dynamic_cast<RenderTexture*>(texture)) {
        // Called for its side effects: it creates or rebuilds the texture and makes sure native is
        // a GLTextureObject of this generation, which the static_cast below depends on.
        Framebuffer(*rt);
        auto& o = static_cast<GLTextureObject&>(*rt->native);
        glBindTexture(GL_TEXTURE_2D, o.texture);
        // Framebuffer sets the sampler only when it rebuilds, so a change of filter or wrap alone
        // is caught here.
        if (o.samplerVersion != rt->samplerVersion()) {
            ApplySampler(*rt, false);
            o.samplerVersion = rt->samplerVersion();
        }
    } else {
        UpdateTexture(NativeOf(*texture, m_generation), *texture);
    }
    // Unit 0 is made active again so that later binds which name no unit do not replace the
    // texture just bound.
    glActiveTexture(GL_TEXTURE0);
}

GLuint GLResources::Framebuffer(RenderTexture& rt) {
    GLTextureObject& o = NativeOf(rt, m_generation);
    // For render textures contentVersion holds the layout version. The framebuffer test comes
    // first because a new object has version 0 without any storage.
    if (o.framebuffer && o.contentVersion == rt.layoutVersion())
        return o.framebuffer;
    // Made in the middle of drawing (a texture bound for sampling): keep the caller's target.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // Existing ids are kept on a rebuild and only their storage is replaced, so a framebuffer id
    // stays the same when the size changes.
    if (!o.texture)
        glGenTextures(1, &o.texture);
    if (!o.framebuffer)
        glGenFramebuffers(1, &o.framebuffer);
    glBindTexture(GL_TEXTURE_2D, o.texture);
    const bool half = rt.format() == RenderTextureFormat::ARGBHalf;
    glTexImage2D(GL_TEXTURE_2D, 0, half ? GL_RGBA16F : GL_RGBA8, rt.width(), rt.height(), 0, GL_RGBA,
                 half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    ApplySampler(rt, false);
    o.samplerVersion = rt.samplerVersion();
    glBindFramebuffer(GL_FRAMEBUFFER, o.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, o.texture, 0);
    if (rt.depth() > 0) {
        if (!o.depth)
            glGenRenderbuffers(1, &o.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, o.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, rt.width(), rt.height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, o.depth);
    } else {
        // The layout may have had depth before; it is detached before its renderbuffer is deleted.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        if (o.depth) {
            glDeleteRenderbuffers(1, &o.depth);
            o.depth = 0;
        }
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Debug::Log("renderer: render texture " + std::to_string(rt.width()) + "x" +
                   std::to_string(rt.height()) + " is incomplete");
    // Render textures start out transparent black rather than with whatever memory held.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | (rt.depth() > 0 ? GL_DEPTH_BUFFER_BIT : 0));
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // Recorded even when the framebuffer is incomplete, so the message appears once per layout
    // rather than on each use.
    o.contentVersion = rt.layoutVersion();
    o.width = rt.width();
    o.height = rt.height();
    return o.framebuffer;
}

const GLResources::GLMesh* GLResources::Mesh(const std::shared_ptr<::Mesh>& mesh, uint64_t frame) {
    if (!mesh)
        return nullptr;
    // A new entry has an empty owner, which counts as expired below. The returned pointer leads
    // into this map and stays valid while other meshes are added, until Collect erases the entry.
    GLMesh& g = m_meshes[mesh.get()];
    // Same address but another mesh (the old one died): start over.
    const bool sameOwner = !g.owner.expired() && !g.owner.owner_before(mesh) && !mesh.owner_before(g.owner);
    // Neither pointer ordering before the other means both share one control block, which a reused
    // address cannot imitate. The entry's buffers and capacities are kept for the new mesh;
    // version 0 marks their contents as outdated.
    if (!sameOwner) {
        g.owner = mesh;
        g.version = 0;
    }
    if (g.version != mesh->version()) {
        const auto t0 = std::chrono::steady_clock::now();
        Upload(g, *mesh);
        ++m_uploads;
        m_uploadMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    g.lastUsed = frame;
    return g.indexCount > 0 ? &g : nullptr;
}

void GLResources::Upload(GLMesh& g, const ::Mesh& mesh) {
    // Version and count are set before the validity check, so a malformed mesh is logged once per
    // version and Mesh returns null for it.
    g.version = mesh.version();
    g.indexCount = 0;
    if (!mesh.IsValid()) {
        Debug::Log("renderer: a mesh with an index outside its " + std::to_string(mesh.vertices.size()) +
                   " vertices is not drawn");
        return;
    }
    const size_t n = mesh.vertices.size();
    // Normals are used only when there is exactly one per vertex; any other count makes them
    // computed here.
    const bool hasNormals = mesh.normals.size() == n;
    if (!hasNormals) {
        // Smooth normals for meshes made without them, so Lit still shades them.
        m_normals.assign(n, Vector3::zero);
        // One or two leftover indices at the end form no triangle and add nothing.
        for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
            const auto a = static_cast<size_t>(mesh.triangles[i]),
                       b = static_cast<size_t>(mesh.triangles[i + 1]),
                       c = static_cast<size_t>(mesh.triangles[i + 2]);
            // Left unnormalised on purpose of the sum: the cross product is twice the triangle's
            // area long, so larger faces weigh more in a shared vertex's normal.
            const Vector3 nn =
                Vector3::Cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
            m_normals[a] += nn;
            m_normals[b] += nn;
            m_normals[c] += nn;
        }
        for (Vector3& nn : m_normals)
            nn = nn.normalized();
    }
    MeshVertexLayout::Pack(mesh, m_normals, m_scratch);
    // The vertex array remembers the attribute layout and the index buffer, so this setup runs
    // once per entry. The vertex buffer must be bound before the attribute calls, which capture
    // it.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        using L = MeshVertexLayout;
        constexpr GLsizei bytes = L::kStride * sizeof(float);
        const auto attribute = [](int location, int size, size_t offset) {
            glEnableVertexAttribArray(static_cast<GLuint>(location));
            glVertexAttribPointer(static_cast<GLuint>(location), size, GL_FLOAT, GL_FALSE, bytes,
                                  reinterpret_cast<void*>(offset * sizeof(float)));
        };
        attribute(L::kPosition, 3, L::kPositionOffset);
        attribute(L::kNormal, 3, L::kNormalOffset);
        attribute(L::kUV, 2, L::kUVOffset);
        attribute(L::kColor, 4, L::kColorOffset);
        attribute(L::kUV2, 2, L::kUV2Offset);
    } else {
        // Binding the vertex array brings back its index buffer but not GL_ARRAY_BUFFER, which is
        // not part of its state.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    }
    // Meshes that change every frame (lines, particles) write into the storage they have and get
    // new storage only when they outgrow it, with room to spare; a first upload is exact.
    const bool again = g.vertexCapacity > 0;
    const auto upload = [again](GLenum target, size_t& capacity, size_t bytes, const void* data) {
        if (bytes > capacity) {
            // With 1000 bytes of storage, a later need of 1200 allocates 1800, while a first
            // upload of 1200 allocates just that. The flag is read before either call changes a
            // capacity, so both buffers follow the same rule.
            capacity = again ? bytes + bytes / 2 : bytes;
            glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
        }
        if (bytes > 0)
            glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    };
    upload(GL_ARRAY_BUFFER, g.vertexCapacity, m_scratch.size() * sizeof(float), m_scratch.data());
    upload(GL_ELEMENT_ARRAY_BUFFER, g.indexCapacity, mesh.triangles.size() * sizeof(int),
           mesh.triangles.data());
    // Unbound so that a later index buffer bind does not alter this mesh's vertex array.
    glBindVertexArray(0);
    // Set last, so a non-zero count means the buffers hold this version.
    g.indexCount = static_cast<GLsizei>(mesh.triangles.size());
}

void GLResources::Collect(uint64_t frame) {
    // Unused for about two seconds at 60 fps: the mesh is gone or off screen for good.
    constexpr uint64_t kKeepFrames = 120;
    for (auto it = m_meshes.begin(); it != m_meshes.end();) {
        GLMesh& g = it->second;
        // Last used in frame 180, a mesh is kept in frame 300 and freed in frame 301. The
        // subtraction is unsigned, so frame must not be lower than the one given to Mesh. A living
        // mesh freed here is uploaded anew when Mesh next sees it.
        if (g.owner.expired() || frame - g.lastUsed > kKeepFrames) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ibo);
            it = m_meshes.erase(it);
        } else {
            ++it;
        }
    }
}

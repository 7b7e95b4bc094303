#pragma once
// GPU copies of meshes, textures and render textures, made and refreshed on use.

#include "platform/core/Mesh.h"
#include "platform/render/GpuResource.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// A texture and, for render textures, its framebuffer.
struct GLTextureObject final : GpuResource {
    explicit GLTextureObject(uint32_t generation) : generation(generation) {}
    ~GLTextureObject() override;
    uint32_t generation;
    GLuint texture = 0;
    GLuint framebuffer = 0;
    GLuint depth = 0;
    uint64_t contentVersion = 0;
    uint32_t samplerVersion = 0;
    int width = 0;
    int height = 0;
};

class GLResources {
public:
    explicit GLResources(uint32_t generation);
    ~GLResources();

    // Binds the texture (white when null) to a unit with its sampler state up to date.
    void BindTexture(int unit, Texture* texture);
    // The framebuffer of a render texture, made or rebuilt as its layout asks.
    GLuint Framebuffer(RenderTexture& target);

    struct GLMesh {
        std::weak_ptr<const Mesh> owner;
        GLuint vao = 0;
        GLuint vbo = 0;
        GLuint ibo = 0;
        GLsizei indexCount = 0;
        size_t vertexCapacity = 0; // bytes of storage behind vbo and ibo
        size_t indexCapacity = 0;
        uint64_t version = 0;
        uint64_t lastUsed = 0;
    };
    // The mesh's vertex array, uploaded again when its version changed; null for an empty or
    // malformed mesh.
    const GLMesh* Mesh(const std::shared_ptr<::Mesh>& mesh, uint64_t frame);
    // Frees GPU copies of meshes that are gone or unused for a while.
    void Collect(uint64_t frame);
    size_t meshCount() const { return m_meshes.size(); }
    // Mesh and texture uploads since this was made and the time they took (the renderer reports
    // each frame's).
    uint64_t meshUploads() const { return m_uploads; }
    double meshUploadMs() const { return m_uploadMs; }
    uint64_t textureUploads() const { return m_textureUploads; }
    double textureUploadMs() const { return m_textureUploadMs; }

    // A soft round dot: what particles draw without a texture.
    Texture2D& defaultParticleTexture() { return *m_particleTexture; }

private:
    void Upload(GLMesh& g, const ::Mesh& mesh);
    void UpdateTexture(GLTextureObject& o, Texture& texture);
    static void UploadMipmaps(int width, int height, const std::vector<Color32>& base,
                              bool alphaOnly); // levels 1..

    uint32_t m_generation;
    std::unordered_map<const ::Mesh*, GLMesh> m_meshes;
    std::vector<float> m_scratch;
    std::vector<Vector3> m_normals;
    std::shared_ptr<Texture2D> m_particleTexture;
    uint64_t m_uploads = 0, m_textureUploads = 0;
    double m_uploadMs = 0, m_textureUploadMs = 0;
};

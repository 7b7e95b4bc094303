#include "platform/render/gl/GLProgramCache.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/OutsideFile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {
constexpr char kMagic[4] = {'G', 'R', 'P', 'B'};
// Raise it when Header or the data after it changes; Load then ignores the older files.
constexpr uint32_t kVersion = 1;
// Limits what a damaged length can make Load allocate: 67,108,864 bytes.
constexpr size_t kMaxBinary = 64u << 20; // no program binary is anywhere near this

// Written to disk as it lies in memory: 4 + 4 + 8 + 4 + 4 = 24 bytes without padding, in the
// machine's byte order.
struct Header {
    char magic[4];
    uint32_t version;
    uint64_t key;
    uint32_t format;
    uint32_t length;
};

// A null string hashes like an empty one. The cast keeps bytes above 127 from being sign-extended.
uint64_t Fnv(uint64_t h, const char* s) {
    for (; s && *s; ++s)
        h = (h ^ static_cast<unsigned char>(*s)) * 1099511628211ull;
    return (h ^ 0xff) * 1099511628211ull; // a separator, so ("ab", "c") and ("a", "bc") differ
}

const char* GLText(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}
} // namespace

GLProgramCache::GLProgramCache(std::string folder) : m_folder(std::move(folder)) {}

bool GLProgramCache::Offered() {
    if (!epoxy_has_gl_extension("GL_ARB_get_program_binary") && epoxy_gl_version() < 41)
        return false;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

uint64_t GLProgramCache::Key(const char* vertex, const char* fragment) {
    uint64_t h = 1469598103934665603ull;
    for (const char* part : {GLText(GL_VENDOR), GLText(GL_RENDERER), GLText(GL_VERSION), vertex, fragment})
        h = Fnv(h, part);
    return h;
}

std::string GLProgramCache::PathOf(uint64_t key) const {
    char name[32];
    // Sixteen hex digits, zero-filled: key 255 gives 00000000000000ff.bin, 21 bytes with the
    // terminator.
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(key));
    return m_folder + "/" + name;
}

bool GLProgramCache::Load(GLuint program, uint64_t key) const {
    // A cache file is outside bytes like any other: a FIFO or a device under its name must not
    // hang the start, and a damaged one is simply compiled over.
    std::string file;
    if (OutsideFile::Read(PathOf(key), sizeof(Header) + kMaxBinary, &file, nullptr) !=
            OutsideFile::Status::Ok ||
        file.size() < sizeof(Header))
        return false;
    Header h{};
    std::memcpy(&h, file.data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, 4) != 0 || h.version != kVersion || h.key != key || h.length == 0 ||
        h.length > kMaxBinary || file.size() != sizeof h + h.length)
        return false;
    const char* bytes = file.data() + sizeof h;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    std::vector<GLint> offered(static_cast<size_t>(formats > 0 ? formats : 0));
    if (!offered.empty())
        glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, offered.data());
    bool known = false;
    for (GLint f : offered)
        known = known || static_cast<uint32_t>(f) == h.format;
    if (!known)
        return false;
    // The driver checks the bytes itself; a binary it rejects leaves the program unlinked.
    glProgramBinary(program, h.format, bytes, static_cast<GLsizei>(h.length));
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    while (glGetError() != GL_NO_ERROR) {
    }
    return ok != 0;
}

void GLProgramCache::Store(GLuint program, uint64_t key) const {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || static_cast<size_t>(length) > kMaxBinary)
        return;
    std::vector<char> bytes(static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, bytes.data());
    if (written <= 0)
        return;
    Header h{};
    std::memcpy(h.magic, kMagic, 4);
    h.version = kVersion;
    h.key = key;
    h.format = format;
    h.length = static_cast<uint32_t>(written);
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    // Written aside and renamed (AtomicFile), so a reader never sees half a file, and a write that
    // fails (a full disk) leaves nothing behind: the cache is only ever whole files.
    std::string file(reinterpret_cast<const char*>(&h), sizeof h);
    file.append(bytes.data(), static_cast<size_t>(written));
    AtomicFile::Write(PathOf(key), file, nullptr, false);
}

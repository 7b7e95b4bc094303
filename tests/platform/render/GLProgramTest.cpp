// Programs are begun as a set and finished afterwards: each one's result, and the compiler's
// message for a broken one, still belong to that program and no other.

#include "RenderTestFixture.h"

#include "platform/render/gl/GLProgram.h"
#include "platform/render/gl/GLProgramCache.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {
const char* kVertex = "#version 330 core\nlayout(location = 0) in vec3 aPos;\nout vec3 vColor;\n"
                      "void main() { vColor = aPos; gl_Position = vec4(aPos, 1.0); }\n";
const char* kFragment = "#version 330 core\nin vec3 vColor;\nout vec4 oColor;\n"
                        "void main() { oColor = vec4(vColor, 1.0); }\n";
const char* kBroken = "#version 330 core\nout vec4 oColor;\nvoid main() { oColor = nonsense; }\n";
// Compiles, but its varying has another type than the vertex shader's.
const char* kUnlinked = "#version 330 core\nin vec4 vColor;\nout vec4 oColor;\n"
                        "void main() { oColor = vColor; }\n";
} // namespace

using GLProgramTest = GLRenderTest;

TEST_F(GLProgramTest, ProgramsBegunTogetherFinishWithTheirOwnResults) {
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        bool valid;
        const char* message; // logged for this program, or null
    };
    const Case cases[] = {
        {"good", kVertex, kFragment, true, nullptr},
        {"broken vertex", kBroken, kFragment, false,
         "renderer: shader 'broken vertex' (vertex) does not compile"},
        {"broken fragment", kVertex, kBroken, false,
         "renderer: shader 'broken fragment' (fragment) does not compile"},
        {"unlinked", kVertex, kUnlinked, false, "renderer: shader 'unlinked' does not link"},
        {"good again", kVertex, kFragment, true, nullptr},
    };
    Debug::ClearLines();
    GLProgram programs[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i)
        programs[i].Begin(cases[i].name, cases[i].vertex, cases[i].fragment);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(programs[i].Finish(), cases[i].valid);
        EXPECT_EQ(programs[i].valid(), cases[i].valid);
        if (cases[i].message) {
            EXPECT_TRUE(Debug::HasLineContaining(cases[i].message));
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // A second Finish changes nothing.
    EXPECT_TRUE(programs[0].Finish());
    EXPECT_FALSE(programs[1].Finish());
}

namespace {
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
} // namespace

TEST_F(GLProgramTest, AStoredBinaryIsUsedAndADamagedOneIsCompiledOver) {
    if (!GLProgramCache::Offered())
        GTEST_SKIP() << "this driver offers no program binary formats";
    const std::string folder = ::testing::TempDir() + "/program-cache-" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    const GLProgramCache cache(folder);
    const uint64_t key = GLProgramCache::Key(kVertex, kFragment);
    const std::string path = cache.PathOf(key);

    GLProgram first;
    first.Begin("first", kVertex, kFragment, &cache);
    ASSERT_TRUE(first.Finish());
    const std::string stored = ReadBytes(path);
    ASSERT_GT(stored.size(), 24u) << "a linked program leaves its binary behind";
    EXPECT_NE(GLProgramCache::Key(kVertex, kBroken), key) << "another source is another file";

    {
        const GLuint p = glCreateProgram();
        EXPECT_TRUE(cache.Load(p, key)) << "the stored binary links";
        glDeleteProgram(p);
    }

    std::string flipped = stored;
    flipped[stored.size() / 2] = static_cast<char>(flipped[stored.size() / 2] ^ 0x5a);
    std::string wrongMagic = stored;
    wrongMagic[0] = 'X';
    std::string otherKey = stored;
    otherKey[8] = static_cast<char>(otherKey[8] ^ 1);
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"empty", ""},
        {"header only", stored.substr(0, 24)},
        {"cut short", stored.substr(0, stored.size() - 1)},
        {"trailing bytes", stored + "x"},
        {"another file's magic", wrongMagic},
        {"another key", otherKey},
        {"a flipped byte in the driver's part", flipped},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        WriteBytes(path, d.bytes);
        GLProgram p;
        p.Begin(d.what, kVertex, kFragment, &cache);
        EXPECT_TRUE(p.Finish()) << "compiled from source instead";
        // The driver's bytes for a fresh compile need not match the first ones (Mesa names
        // shaders by number, and its own shader cache may or may not have the first compile
        // yet), so what must hold is that the damaged file was replaced by one that links.
        const std::string again = ReadBytes(path);
        EXPECT_NE(again, d.bytes) << "the damaged file was stored over";
        EXPECT_EQ(again.substr(0, 20), stored.substr(0, 20)) << "with our magic, version, key and format";
        const GLuint q = glCreateProgram();
        EXPECT_TRUE(cache.Load(q, key)) << "and the binary stored again links";
        glDeleteProgram(q);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::filesystem::remove_all(folder);
}

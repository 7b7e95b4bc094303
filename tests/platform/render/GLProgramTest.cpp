// Programs are begun as a set and finished afterwards: each one's result, and the compiler's
// message for a broken one, still belong to that program and no other.

#include "RenderTestFixture.h"

#include "platform/render/gl/GLProgram.h"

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

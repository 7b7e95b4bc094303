// Heap allocations per frame of a race, counted by replacing malloc for this program: level 1-1
// with car 6 on full throttle for 600 frames, headless and offscreen (1280x720, the HUD drawn as
// in the game), and beside them a bare SDL + GL 3.3 program drawing the same number of draw
// calls a frame from one streamed buffer: the floor of what the GL driver allocates by itself.
// Prints allocations per steady frame (after the first 5 seconds) on the game's thread and in
// the whole process, and the top call sites where that is not 0.

#include "app/components/GameComponents.h"
#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/alloc/AllocationCounter.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/render/Camera.h"
#include "platform/render/gl/GLDevice.h"
#include "platform/render/gl/RenderModule.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/GameServices.h"
#include "platform/services/OsBridge.h"
#include "platform/ui/UIModule.h"
#include "platform/ui/UIRenderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr int kFrames = 600;
constexpr int kSteadyFrom = 300; // 5 s at 60 frames a second

// Result of one measured run. The averages, worstFrame and framesWithAny cover the steady frames
// alone, and worstFrame and framesWithAny look at the measuring thread, not the process. A run
// whose setup fails returns this struct untouched, so every number is 0; main relies on draws
// being 0 in that case.
struct Counts {
    double gamePerFrame = 0;
    double processPerFrame = 0;
    uint64_t worstFrame = 0;
    int framesWithAny = 0;
    int draws = 0;
    std::vector<AllocationCounter::Site> sites;
};

// engine owns everything the race built. render is a borrowed pointer into a module the engine
// owns: null for a headless race, and dangling once the engine is reset.
struct Race {
    std::unique_ptr<Engine> engine;
    RenderModule* render = nullptr;
};

Race StartRace(bool offscreen, const std::string& dataDir) {
    Race r;
    // Starts from an empty data folder, so nothing saved by an earlier run changes what this race
    // does.
    std::filesystem::remove_all(dataDir);
    EngineOptions o;
    o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
    // Another assets folder, to compare older art on the same code.
    if (const char* other = std::getenv("GHOSTRIDGE_BENCH_ASSETS"); other && *other)
        o.assetsPath = other;
    o.dataPath = dataDir;
    o.openLogFile = false;
    o.drawsNothing = !offscreen; // headless, as the game runs it
    r.engine = std::make_unique<Engine>(o);
    std::unique_ptr<RenderModule> render;
    if (offscreen) {
        // Must be set before the device is created, because SDL reads the variable when its video
        // subsystem starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions wo;
        wo.offscreen = true;
        wo.width = 1280;
        wo.height = 720;
        std::string error;
        auto device = GLDevice::Create(wo, error);
        if (!device) {
            std::fprintf(stderr, "no GL context: %s\n", error.c_str());
            // An empty Race has a null engine, which CountRace takes as the sign to give up.
            return {};
        }
        render = std::make_unique<RenderModule>(std::move(device));
        // Taken while the unique_ptr still holds the module; further down it is moved into the
        // engine and render becomes null.
        r.render = render.get();
    }
    auto uiModule = std::make_unique<UIModule>();
    UIModule* ui = uiModule.get();
    ui->buildDrawListEachFrame = offscreen;
    // The UI gets a camera's depth through this callback, and 0 for a component that is not a
    // Camera.
    ui->SetCameraOrder([](const Component& c) {
        const auto* camera = dynamic_cast<const Camera*>(&c);
        return camera ? camera->depth : 0.0f;
    });
    r.engine->AddModule(std::make_unique<InputModule>());
    r.engine->AddModule(std::move(uiModule));
    r.engine->AddModule(std::make_unique<PhysicsModule>());
    r.engine->AddModule(AudioModule::Create(AudioModule::Mode::Null));
    // The overlay is added before the move, while render still points at the module. The lambda
    // shares ownership of uiRenderer and so keeps it alive, but ui is a plain pointer to the
    // module already handed to the engine.
    if (render) {
        auto uiRenderer = std::make_shared<UIRenderer>(*render);
        render->AddOverlay([ui, uiRenderer] { uiRenderer->Draw(ui->drawList()); });
        r.engine->AddModule(std::move(render));
    }
    RecordingAnalytics::InstallNew();
    RecordingGameServices::InstallNew();
    RecordingOsBridge::InstallNew();
    GameData& d = GameData::Instance();
    d.battleBigLv = 1;
    d.battleSmallLv = 1;
    d.SetBattleCar(6);
    r.engine->LoadSceneNow(OrnGameConfig::RaceSceneOfChapter(1));
    return r;
}

Counts CountRace(bool offscreen, const std::string& dataDir) {
    Counts c;
    Race race = StartRace(offscreen, dataDir);
    if (!race.engine)
        return c;
    // Pressed once and left down, so the throttle holds through the warm-up and the steady frames
    // alike.
    Input::PressKey(KeyCode::UpArrow);
    uint64_t game = 0, process = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        // Call sites are recorded from the first steady frame on, so allocations made while
        // loading and warming up don't fill the list.
        if (frame == kSteadyFrom) {
            AllocationCounter::ClearSites();
            AllocationCounter::RecordSites(true);
        }
        // The counters are running totals, so a frame's cost is the difference across Frame(). The
        // process figure also takes in what other threads allocate meanwhile, such as driver or
        // audio threads if there are any.
        const uint64_t g0 = AllocationCounter::thisThread();
        const uint64_t p0 = AllocationCounter::total();
        race.engine->Frame(1.0 / 60.0);
        const uint64_t g = AllocationCounter::thisThread() - g0;
        if (frame >= kSteadyFrom) {
            game += g;
            process += AllocationCounter::total() - p0;
            c.worstFrame = std::max(c.worstFrame, g);
            // The comparison adds 1 for a frame with at least one allocation and 0 otherwise,
            // however many there were.
            c.framesWithAny += g > 0;
        }
    }
    // Recording stops before the results are gathered and the engine is torn down, so neither
    // shows up among the sites.
    AllocationCounter::RecordSites(false);
    // Key state is reached through static calls, not through the engine, so the key is let go here
    // and not left down for the next race.
    Input::ReleaseKey(KeyCode::UpArrow);
    // 600 - 300 = 300 steady frames; 150 allocations spread over them would give 0.50 per frame.
    const double steady = kFrames - kSteadyFrom;
    c.gamePerFrame = static_cast<double>(game) / steady;
    c.processPerFrame = static_cast<double>(process) / steady;
    // Read before the engine is reset, since render points into it. This is the draw count of the
    // last frame alone, and a headless race reports 0.
    c.draws = race.render ? race.render->lastFrameStats().drawCalls : 0;
    c.sites = AllocationCounter::TopSites(10);
    race.engine.reset();
    std::filesystem::remove_all(dataDir);
    return c;
}

// The floor: a bare window program issuing `draws` draw calls a frame, each from vertex data
// streamed into one kept buffer with glBufferSubData, then swapping.
Counts CountBareProgram(int draws) {
    Counts c;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return c;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* w = SDL_CreateWindow("bare", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
    // Covers both a failed window and a failed context, so w may be null here.
    if (!ctx) {
        if (w)
            SDL_DestroyWindow(w);
        SDL_Quit();
        return c;
    }
    const char* vs = "#version 330 core\nlayout(location=0) in vec2 p;void main(){gl_Position=vec4(p,0,1);}";
    const char* fs = "#version 330 core\nout vec4 o;void main(){o=vec4(1,0.5,0.2,1);}";
    auto shader = [](GLenum kind, const char* src) {
        GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint program = glCreateProgram();
    glAttachShader(program, shader(GL_VERTEX_SHADER, vs));
    glAttachShader(program, shader(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(program);
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Room for one quad: 6 vertices of 2 floats, 48 bytes, the same size as the quad array below.
    // The storage is allocated once, and each draw overwrites it.
    glBufferData(GL_ARRAY_BUFFER, 6 * 2 * sizeof(float), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glUseProgram(program);
    uint64_t game = 0, process = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        const uint64_t g0 = AllocationCounter::thisThread();
        const uint64_t p0 = AllocationCounter::total();
        glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < draws; ++i) {
            // Spreads the quads from the left edge towards the right: with 3 draws the divisor is
            // 4 and x is -1, -0.5 and 0. The vertex data therefore differs from draw to draw.
            const float x = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(draws + 1);
            const float quad[12] = {x, -0.1f, x + 0.05f, -0.1f, x + 0.05f, 0.1f,
                                    x, -0.1f, x + 0.05f, 0.1f,  x,         0.1f};
            glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        // The swap falls inside the measured span, so what the driver allocates while presenting
        // counts too.
        SDL_GL_SwapWindow(w);
        if (frame >= kSteadyFrom) {
            const uint64_t g = AllocationCounter::thisThread() - g0;
            game += g;
            process += AllocationCounter::total() - p0;
            c.worstFrame = std::max(c.worstFrame, g);
            c.framesWithAny += g > 0;
        }
    }
    // Waits for the queued GL work before the context goes; it runs after the loop, so it is not
    // in the counts.
    glFinish();
    const double steady = kFrames - kSteadyFrom;
    c.gamePerFrame = static_cast<double>(game) / steady;
    c.processPerFrame = static_cast<double>(process) / steady;
    c.draws = draws;
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return c;
}

// The draw count is left out when it is 0, as for the headless race, and the site lines appear
// only for runs that recorded sites.
void Print(const char* what, const Counts& c) {
    std::printf("%-34s %8.2f game thread  %8.2f process  worst frame %3llu  frames with any %3d/%d", what,
                c.gamePerFrame, c.processPerFrame, static_cast<unsigned long long>(c.worstFrame),
                c.framesWithAny, kFrames - kSteadyFrom);
    if (c.draws)
        std::printf("  (%d draws)", c.draws);
    std::printf("\n");
    for (const AllocationCounter::Site& s : c.sites)
        std::printf("    %6llu  %s\n", static_cast<unsigned long long>(s.count), s.where.c_str());
}
} // namespace

int main() {
    Debug::SetEchoToStderr(false);
    RegisterAllComponents();
    // Both races use this folder in turn; CountRace deletes it after each one.
    const std::string dataDir = (std::filesystem::temp_directory_path() / "ghostridge-bench-alloc").string();
    std::printf("heap allocations per steady frame (frames %d-%d of a full-throttle race of 1-1, car 6)\n",
                kSteadyFrom, kFrames);
    const Counts headless = CountRace(false, dataDir);
    Print("race, headless", headless);
    const Counts offscreen = CountRace(true, dataDir);
    Print("race, offscreen 1280x720 with HUD", offscreen);
    // The bare program needs the offscreen race's draw count to match its load, so it runs last,
    // and not at all when that race got no GL context.
    if (offscreen.draws > 0) {
        const Counts bare = CountBareProgram(offscreen.draws);
        Print("bare SDL+GL program, same draws", bare);
        // Comparing with exactly 0 works because a zero integer total divided by 300 is exactly
        // 0.0. The offscreen verdict uses unrounded averages, so two figures that print alike to
        // two decimals can still read NOT met.
        std::printf("goal: 0 on the game thread headless (%s); offscreen no more than the bare program "
                    "(%.2f vs %.2f: %s)\n",
                    headless.gamePerFrame == 0 ? "met" : "NOT met", offscreen.gamePerFrame, bare.gamePerFrame,
                    offscreen.gamePerFrame <= bare.gamePerFrame ? "met" : "NOT met");
    }
    return 0;
}

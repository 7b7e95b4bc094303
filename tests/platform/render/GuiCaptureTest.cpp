// Events and the immediate-mode GUI: every SDL event reaches ImGui, and a click or wheel turn
// that ImGui takes (the pointer over one of its windows) does not reach the game.

#include "RenderTestFixture.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/input/sdl/SdlInputModule.h"

#include <SDL2/SDL.h>
#include <imgui.h>

namespace {
// Pushes made-up SDL events through the real queue and compares what ImGui saw with what Input
// reports. Panel is the ImGui side: its OnGUI adds up clicks, wheel turns and key presses, so a
// test can read totals after several frames. Pushed events take effect only once the engine runs
// another frame.
class Panel final : public Component {
public:
    int clicks = 0;
    float wheel = 0;
    int escapes = 0;
    int undos = 0;
    void OnGUI() override {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(80, 60));
        ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
        // ImGui's button fires on release with the pointer still over it, so the count rises in
        // the release frame, not the press frame.
        if (ImGui::Button("press", ImVec2(70, 50)))
            ++clicks;
        // MouseWheel holds one frame's movement, hence the sum; it is read wherever the pointer
        // is, not just over the panel.
        wheel += ImGui::GetIO().MouseWheel;
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
            ++escapes;
        if (ImGui::GetIO().KeyCtrl && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Z)))
            ++undos;
        ImGui::End();
    }
};

class GuiCaptureTest : public GLRenderTest {
protected:
    void SetUp() override {
        GLRenderTest::SetUp();
        if (!render)
            return;
        auto sdl = std::make_unique<SdlInputModule>();
        // The listener feeds events to the GUI, while a true answer from the filter below keeps an
        // event from the game.
        sdl->SetEventListener([this](const SDL_Event& e) { render->HandleEvent(e); });
        sdl->SetEventFilter([this](const SDL_Event& e) { return render->GuiCaptures(e); });
        engine->AddModule(std::move(sdl));
        engine->AddModule(std::make_unique<InputModule>());
        MakeCamera({0, 0, -5}, Color(0, 0, 0));
        panel = GameObject::Create("Panel")->AddComponent<Panel>();
    }
    void Push(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        const Uint32 window = SDL_GetWindowID(render->device().window());
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = window;
            e.motion.x = x;
            e.motion.y = y;
        } else if (type == SDL_MOUSEWHEEL) {
            // x and y go unused for a wheel turn: the last motion event decides what the pointer
            // is over, so tests push a move first.
            e.wheel.windowID = window;
            e.wheel.y = 1;
        } else {
            e.button.windowID = window;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    // A whole click at a point: move there, press, release, one frame each.
    bool ClickReachesGame(int x, int y) {
        // ImGui works out the window under the pointer as a frame begins, so the move needs its
        // own frame before the press.
        Push(SDL_MOUSEMOTION, x, y);
        engine->RunFrames(1);
        Push(SDL_MOUSEBUTTONDOWN, x, y);
        engine->RunFrames(1);
        // Read before the release frame runs, since the down state lasts for the frame of the
        // press.
        const bool down = Input::GetMouseButtonDown(0);
        Push(SDL_MOUSEBUTTONUP, x, y);
        engine->RunFrames(1);
        return down;
    }
    void PushKey(Uint32 type, SDL_Scancode code, Uint16 mod) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(render->device().window());
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        // SDL_PushEvent leaves SDL's own keyboard state alone, so the modifiers have to travel in
        // the event.
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    Panel* panel = nullptr;
};
} // namespace

TEST_F(GuiCaptureTest, AClickOnAPanelStaysWithTheGui) {
    // The panel must be laid out once before the pointer can be found over it.
    engine->RunFrames(1);
    EXPECT_FALSE(ClickReachesGame(30, 20)); // on the panel's button (top left, window pixels)
    EXPECT_EQ(panel->clicks, 1);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(ClickReachesGame(140, 100)); // beside it
    EXPECT_EQ(panel->clicks, 1);
}

TEST_F(GuiCaptureTest, TheWheelOverAPanelScrollsTheGuiNotTheGame) {
    engine->RunFrames(1);
    Push(SDL_MOUSEMOTION, 30, 20);
    engine->RunFrames(1);
    Push(SDL_MOUSEWHEEL, 30, 20);
    engine->RunFrames(1);
    EXPECT_EQ(Input::mouseScrollDelta(), 0.0f);
    EXPECT_GT(panel->wheel, 0.0f);
    Push(SDL_MOUSEMOTION, 140, 100);
    engine->RunFrames(1);
    Push(SDL_MOUSEWHEEL, 140, 100);
    engine->RunFrames(1);
    EXPECT_EQ(Input::mouseScrollDelta(), 1.0f);
}

TEST_F(GuiCaptureTest, KeysTappedInsideOneFrameReachThePanels) {
    engine->RunFrames(1);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, KMOD_NONE);
    // Both events wait for the same frame; applied together they would leave the key up and the
    // press unseen.
    PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE, KMOD_NONE);
    engine->RunFrames(1);
    EXPECT_EQ(panel->escapes, 1) << "Escape pressed and released between two frames";
    engine->RunFrames(2);
    EXPECT_EQ(panel->escapes, 1) << "one tap, one press";
    EXPECT_FALSE(ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Escape))) << "and let go the frame after";

    // Ctrl+Z with a quick Ctrl: the modifier as it was when Z went down.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_Z, KMOD_LCTRL);
    PushKey(SDL_KEYUP, SDL_SCANCODE_Z, KMOD_LCTRL);
    // Ctrl is up again before the frame starts, so going by the final modifier state would miss
    // the undo.
    PushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL, KMOD_NONE);
    engine->RunFrames(1);
    EXPECT_EQ(panel->undos, 1);
    engine->RunFrames(1);
    EXPECT_FALSE(ImGui::GetIO().KeyCtrl);
    // The game's side keeps the same taps for a frame too.
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Z));
}

// The SDL input backend, fed synthetic SDL events.

#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/input/sdl/SdlInputModule.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {
// Value-initialising the event zeroes the fields not set here, and a nonzero repeat marks the
// key-down as auto-repeat from a key already held.
SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// Takes the raw signed 16-bit reading SDL reports, so scaling and sign are left to the module
// under test. Every pad event here comes from the same controller, instance 0.
SDL_Event PadAxis(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 0;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

SDL_Event PadButton(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = 0;
    e.cbutton.button = button;
    return e;
}

// Tests hand events straight to HandleEvent and read the result through Input's static calls, with
// a Publish in between to start the frame in which they show. No window or real device takes part.
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override { engine = std::make_unique<Engine>(); }
    // Begins one input frame of a sixtieth of a second. Down and up edges last for a single frame,
    // so each further call also ends the edges of the frame before.
    void Publish() { Input::BeginFrame(1.0f / 60.0f); }
    std::unique_ptr<Engine> engine;
    SdlInputModule sdl;
};
} // namespace

TEST_F(SdlInputTest, KeyMap) {
    struct Case {
        SDL_Keycode sdl;
        KeyCode key;
    };
    // Two SDL keys may share one KeyCode, as both Enter keys do. Caps Lock stands for the keys
    // without a mapping, which give None.
    for (const Case& c :
         {Case{SDLK_a, KeyCode::A}, Case{SDLK_w, KeyCode::W}, Case{SDLK_x, KeyCode::X},
          Case{SDLK_z, KeyCode::Z}, Case{SDLK_0, KeyCode::Alpha0}, Case{SDLK_9, KeyCode::Alpha9},
          Case{SDLK_LEFT, KeyCode::LeftArrow}, Case{SDLK_UP, KeyCode::UpArrow},
          Case{SDLK_ESCAPE, KeyCode::Escape}, Case{SDLK_SPACE, KeyCode::Space},
          Case{SDLK_RETURN, KeyCode::Return}, Case{SDLK_KP_ENTER, KeyCode::Return},
          Case{SDLK_F1, KeyCode::F1}, Case{SDLK_F12, KeyCode::F12}, Case{SDLK_CAPSLOCK, KeyCode::None}})
        EXPECT_EQ(SdlInputModule::MapKey(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

TEST_F(SdlInputTest, KeysDriveTheInputStateAndRepeatsAreIgnored) {
    sdl.HandleEvent(Key(SDL_KEYDOWN, SDLK_RIGHT));
    Publish();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::RightArrow));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    // The key is still held, so the new frame must keep GetKey true without reporting a second
    // press.
    sdl.HandleEvent(Key(SDL_KEYDOWN, SDLK_RIGHT, 1));
    Publish();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::RightArrow));
    EXPECT_TRUE(Input::GetKey(KeyCode::RightArrow));
    sdl.HandleEvent(Key(SDL_KEYUP, SDLK_RIGHT));
    Publish();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::RightArrow));

    // Losing focus lets go of everything held.
    sdl.HandleEvent(Key(SDL_KEYDOWN, SDLK_x));
    // X gets no key-up event, so only the focus loss can release it.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    sdl.HandleEvent(focus);
    Publish();
    EXPECT_FALSE(Input::GetKey(KeyCode::X));
}

TEST_F(SdlInputTest, GamepadSticksTriggersAndButtons) {
    // Both ends of the range must come out as exactly 1: dividing -32768 by 32767 gives about
    // 1.00003, too far off for EXPECT_FLOAT_EQ. SDL's Y axis grows downwards, hence the change of
    // sign for Vertical.
    sdl.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    sdl.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768)); // stick pushed up
    Publish();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    // The stick is centred first so that the -1 comes from the trigger alone.
    sdl.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0));
    sdl.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767)); // reverse
    Publish();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
    sdl.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767)); // both triggers cancel out
    Publish();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);

    // One pad button can drive several key codes: A reads as both X and JoystickButton0, while
    // Start reads as Escape.
    sdl.HandleEvent(PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
    sdl.HandleEvent(PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START));
    Publish();
    EXPECT_TRUE(Input::GetKey(KeyCode::X));
    EXPECT_TRUE(Input::GetKey(KeyCode::JoystickButton0));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    sdl.HandleEvent(PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A));
    Publish();
    EXPECT_FALSE(Input::GetKey(KeyCode::X));
}

TEST_F(SdlInputTest, FingersBecomeTouchesInPixelsFromTheBottomLeft) {
    // SDL gives finger positions as fractions of the window from the top left. At this size x is
    // 0.25 * 1000 = 250, and y flips to (1 - 0.2) * 500 = 400.
    Screen::SetSize(1000, 500);
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 123456789;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.2f; // near the top
    sdl.HandleEvent(e);
    Publish();
    ASSERT_EQ(Input::touchCount(), 1);
    const Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0); // small ids, as on phones
    EXPECT_FLOAT_EQ(t.position.x, 250);
    EXPECT_FLOAT_EQ(t.position.y, 400);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    e.type = SDL_FINGERUP;
    sdl.HandleEvent(e);
    Publish();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // A lifted finger's slot is free again.
    e.type = SDL_FINGERDOWN;
    // A different SDL finger, yet it must get id 0 again.
    e.tfinger.fingerId = 42;
    sdl.HandleEvent(e);
    Publish();
    // A second frame without events: the finger is still down, so its touch stays listed under the
    // same id.
    Publish();
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
}

TEST_F(SdlInputTest, MouseButtonsAndQuit) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // SDL numbers the right button 3, while Input counts it as 1.
    e.button.button = SDL_BUTTON_RIGHT;
    sdl.HandleEvent(e);
    Publish();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    // Mouse events SDL makes up from touches are not a second pointer.
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = SDL_TOUCH_MOUSEID;
    sdl.HandleEvent(e);
    Publish();
    EXPECT_FALSE(Input::GetMouseButton(0));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(sdl.HandleEvent(quit));
    // Through the module: a queued quit ends the frame loop.
    SDL_PushEvent(&quit);
    // SDL_PushEvent copied the event into SDL's queue, so this call has to drain the queue itself
    // and pass on the false that HandleEvent returns for a quit.
    EXPECT_FALSE(sdl.OnBeginFrame(0.016f));
}

TEST_F(SdlInputTest, AFileDroppedOnTheWindowIsReportedForOneFrame) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    // A writable array because drop.file is a plain char pointer. It lives on the stack, so
    // HandleEvent must not free it.
    char name[] = "/some/folder/My Hill.json";
    e.drop.file = name;
    EXPECT_TRUE(sdl.HandleEvent(e));
    EXPECT_TRUE(Input::droppedFiles().empty()) << "not before the frame";
    Publish();
    ASSERT_EQ(Input::droppedFiles().size(), 1u);
    EXPECT_EQ(Input::droppedFiles()[0], name);
    // Nothing new was dropped, so the next frame starts with an empty list.
    Publish();
    EXPECT_TRUE(Input::droppedFiles().empty());
}

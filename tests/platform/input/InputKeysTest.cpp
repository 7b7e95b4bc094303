/*
 * Checks how key and mouse button events turn into the held, down and up flags that a frame reads.
 * Events are posted between frames and BeginFrame publishes them; until the next BeginFrame the
 * flags stay as they are, whatever is posted meanwhile. Reset is the exception, as it clears the
 * flags at once. The state is static and shared by the tests, so the fixture clears it before each
 * one.
 */
#include "platform/input/Input.h"

#include <gtest/gtest.h>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class InputKeys : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
};

// The tests fill this by position, as in {true, false, false}, so the order of the fields must
// stay held, down, up.
struct KeyFlags {
    bool held;
    bool down;
    bool up;
};

// Failures are reported at the lines in here, not at the caller, so `when` is what tells which
// step went wrong. EXPECT rather than ASSERT lets all three flags be compared even after a
// mismatch.
void ExpectFlags(KeyCode key, KeyFlags expected, const char* when) {
    EXPECT_EQ(Input::GetKey(key), expected.held) << when;
    EXPECT_EQ(Input::GetKeyDown(key), expected.down) << when;
    EXPECT_EQ(Input::GetKeyUp(key), expected.up) << when;
}

TEST_F(InputKeys, DownAndUpLastExactlyOneFrame) {
    Input::PressKey(KeyCode::Space);
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::Space, {true, true, false}, "frame of the press");
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::Space, {true, false, false}, "held");
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::Space, {true, false, false}, "still held");
    // Posted after the third frame, so the up edge belongs to the fourth. The fifth must clear it
    // without any new event.
    Input::ReleaseKey(KeyCode::Space);
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::Space, {false, false, true}, "frame of the release");
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::Space, {false, false, false}, "after the release");
}

TEST_F(InputKeys, EventsStayInvisibleUntilTheNextFrame) {
    Input::PressKey(KeyCode::W);
    ExpectFlags(KeyCode::W, {false, false, false}, "pressed, no frame yet");
    Input::BeginFrame(kFrame);
    Input::ReleaseKey(KeyCode::W);
    // The flags still describe the frame of the press, so code running later in a frame sees the
    // same state as code that ran earlier.
    ExpectFlags(KeyCode::W, {true, true, false}, "released, no frame yet");
}

TEST_F(InputKeys, ATapInsideOneFrameIsHeldForThatFrameAndReleasedInTheNext) {
    Input::PressKey(KeyCode::Return);
    Input::ReleaseKey(KeyCode::Return);
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::Return, {true, true, false}, "frame of the tap");
    EXPECT_TRUE(Input::anyKeyDown());
    Input::BeginFrame(kFrame);
    // Nothing was posted since the last frame: the release was put off by one frame, so the tap
    // gets its down and up edges in separate frames.
    ExpectFlags(KeyCode::Return, {false, false, true}, "frame after the tap");
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::Return, {false, false, false}, "after the tap");

    // Ctrl and Z both tapped between two frames: the frame sees Ctrl held as Z goes down.
    Input::PressKey(KeyCode::LeftControl);
    // Z is released before Ctrl, but both releases wait for the following frame, so the shortcut
    // is still seen whole.
    Input::PressKey(KeyCode::Z);
    Input::ReleaseKey(KeyCode::Z);
    Input::ReleaseKey(KeyCode::LeftControl);
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::LeftControl, {true, true, false}, "quick Ctrl");
    ExpectFlags(KeyCode::Z, {true, true, false}, "quick Z");
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::LeftControl, {false, false, true}, "Ctrl let go");

    // Pressed, released and pressed again before a frame: one press, still held afterwards.
    Input::PressKey(KeyCode::X);
    Input::ReleaseKey(KeyCode::X);
    // The last press calls off the waiting release. Otherwise the second frame below would report
    // X as let go while it is still down.
    Input::PressKey(KeyCode::X);
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::X, {true, true, false}, "double tap, finger down");
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::X, {true, false, false}, "still down");

    // Focus lost right after a tap lets it go with everything else.
    Input::PressKey(KeyCode::Y);
    Input::ReleaseKey(KeyCode::Y);
    // Cancels the frame of holding that a tap would normally get, so Y reads as not held in the
    // very next frame.
    Input::ReleaseAll();
    Input::BeginFrame(kFrame);
    EXPECT_FALSE(Input::GetKey(KeyCode::Y));
    Input::BeginFrame(kFrame);
    EXPECT_FALSE(Input::GetKey(KeyCode::Y));
}

TEST_F(InputKeys, ReleaseAndPressOfAHeldKeyInOneFrameReportsBothEdgesAndHeld) {
    Input::PressKey(KeyCode::Return);
    Input::BeginFrame(kFrame);
    // Unlike a tap, the key was already held in an earlier frame, so the release is a real up edge
    // and isn't put off. Both edges fall in one frame, and the key ends it held.
    Input::ReleaseKey(KeyCode::Return);
    Input::PressKey(KeyCode::Return);
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::Return, {true, true, true}, "frame of the re-press");
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::Return, {true, false, false}, "after the re-press");
}

TEST_F(InputKeys, RepeatedPressesAndStrayReleasesAreIgnored) {
    // An up edge needs a key that was held; this one never was.
    Input::ReleaseKey(KeyCode::A);
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::A, {false, false, false}, "release of a key that is up");

    Input::PressKey(KeyCode::A);
    Input::BeginFrame(kFrame);
    // If repeats counted as presses, code that acts on the down edge would fire again and again
    // while the key is held.
    Input::PressKey(KeyCode::A); // OS key repeat
    Input::PressKey(KeyCode::A);
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::A, {true, false, false}, "repeat of a held key");
}

TEST_F(InputKeys, KeysAreIndependent) {
    Input::PressKey(KeyCode::LeftShift);
    Input::BeginFrame(kFrame);
    // Posted one frame after LeftShift, so one key's down edge has passed just as the other's
    // begins; edges are kept per key.
    Input::PressKey(KeyCode::F5);
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::LeftShift, {true, false, false}, "earlier key");
    ExpectFlags(KeyCode::F5, {true, true, false}, "later key");
    ExpectFlags(KeyCode::RightShift, {false, false, false}, "untouched key");
}

TEST_F(InputKeys, NoneAndValuesOutsideTheEnumAreNeverHeld) {
    // Besides None, these lie just outside both ends of the range: kKeyCodeCount above and -1
    // below.
    const KeyCode invalid[] = {KeyCode::None, static_cast<KeyCode>(kKeyCodeCount), static_cast<KeyCode>(-1)};
    for (const KeyCode key : invalid) {
        Input::PressKey(key);
    }
    Input::BeginFrame(kFrame);
    for (const KeyCode key : invalid) {
        ExpectFlags(key, {false, false, false}, "invalid key");
        Input::ReleaseKey(key);
    }
    EXPECT_FALSE(Input::anyKey());
    EXPECT_FALSE(Input::anyKeyDown());
}

TEST_F(InputKeys, AnyKeyCoversKeysMouseAndGamepadButtons) {
    const KeyCode keys[] = {KeyCode::Z, KeyCode::Mouse2, KeyCode::JoystickButton9, KeyCode::Escape};
    for (const KeyCode key : keys) {
        // Each key starts from nothing held, so anyKey and anyKeyDown can be true only because of
        // the key under test.
        Input::Reset();
        Input::PressKey(key);
        Input::BeginFrame(kFrame);
        EXPECT_TRUE(Input::anyKeyDown()) << KeyCodeName(key);
        EXPECT_TRUE(Input::anyKey()) << KeyCodeName(key);
        Input::BeginFrame(kFrame);
        // The down form lasts for the frame of the press, while anyKey stays true for as long as
        // the key is held.
        EXPECT_FALSE(Input::anyKeyDown()) << KeyCodeName(key);
        EXPECT_TRUE(Input::anyKey()) << KeyCodeName(key);
        Input::ReleaseKey(key);
        Input::BeginFrame(kFrame);
        EXPECT_FALSE(Input::anyKey()) << KeyCodeName(key);
    }
}

TEST_F(InputKeys, MouseButtonsShareStateWithTheirKeyCodes) {
    // The position in the array is the button number, so keys[1] is the key code for button 1.
    const KeyCode keys[] = {KeyCode::Mouse0, KeyCode::Mouse1, KeyCode::Mouse2};
    for (int button = 0; button < 3; ++button) {
        Input::Reset();
        Input::PressMouseButton(button);
        Input::BeginFrame(kFrame);
        // Checks the other two buttons as well, so a press that set more than its own button would
        // fail here.
        for (int other = 0; other < 3; ++other) {
            const bool same = other == button;
            EXPECT_EQ(Input::GetMouseButton(other), same) << button << " " << other;
            EXPECT_EQ(Input::GetMouseButtonDown(other), same) << button << " " << other;
            EXPECT_EQ(Input::GetKey(keys[other]), same) << button << " " << other;
        }
        // Pressed by button number but released by key code. The release only works if both ways
        // of naming the button reach the same state.
        Input::ReleaseKey(keys[button]);
        Input::BeginFrame(kFrame);
        EXPECT_FALSE(Input::GetMouseButton(button));
        EXPECT_TRUE(Input::GetMouseButtonUp(button));
    }
}

TEST_F(InputKeys, MouseButtonsOutsideZeroToTwoDoNothing) {
    for (const int button : {-1, 3, 100}) {
        Input::PressMouseButton(button);
    }
    Input::BeginFrame(kFrame);
    EXPECT_FALSE(Input::anyKey());
    for (const int button : {-1, 3, 100}) {
        EXPECT_FALSE(Input::GetMouseButton(button));
        EXPECT_FALSE(Input::GetMouseButtonDown(button));
    }
    // Must not release a real key through the button numbering.
    Input::PressKey(KeyCode::JoystickButton0);
    Input::BeginFrame(kFrame);
    // Button 3 is the first number past the valid ones, and a gamepad button is held at this point
    // to show that it stays untouched.
    Input::ReleaseMouseButton(3);
    Input::BeginFrame(kFrame);
    EXPECT_TRUE(Input::GetKey(KeyCode::JoystickButton0));
}

TEST_F(InputKeys, ReleaseAllLetsGoOfEverythingWithUpEdges) {
    Input::PressKey(KeyCode::RightArrow);
    Input::PressKey(KeyCode::LeftControl);
    Input::PressMouseButton(0);
    Input::BeginFrame(kFrame);
    // Works as if each held key had been released: the change waits for the next frame, which then
    // shows the up edges.
    Input::ReleaseAll();
    Input::BeginFrame(kFrame);
    for (const KeyCode key : {KeyCode::RightArrow, KeyCode::LeftControl, KeyCode::Mouse0}) {
        ExpectFlags(key, {false, false, true}, KeyCodeName(key));
    }
    EXPECT_FALSE(Input::anyKey());
    // Only keys that were held get an up edge; Tab was never pressed.
    ExpectFlags(KeyCode::Tab, {false, false, false}, "key that was up");
}

TEST_F(InputKeys, ResetForgetsKeysWithoutUpEdges) {
    Input::PressKey(KeyCode::B);
    Input::BeginFrame(kFrame);
    // No frame has seen C yet, so Reset has to drop waiting events as well as held keys.
    Input::PressKey(KeyCode::C);
    Input::Reset();
    ExpectFlags(KeyCode::B, {false, false, false}, "right after Reset");
    Input::BeginFrame(kFrame);
    // This is the difference from ReleaseAll, after which the next frame would report an up edge
    // for B.
    ExpectFlags(KeyCode::B, {false, false, false}, "held before Reset");
    ExpectFlags(KeyCode::C, {false, false, false}, "pressed before Reset");
    // B is up again, so a new press is a new edge.
    Input::PressKey(KeyCode::B);
    Input::BeginFrame(kFrame);
    ExpectFlags(KeyCode::B, {true, true, false}, "pressed after Reset");
}

} // namespace

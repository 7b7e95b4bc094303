#include "visual/DebugOverlays.h"

#include "platform/core/StaticReset.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace {
// A new engine (a new run, a new test) starts with the overlays hidden.
[[maybe_unused]] const bool g_reset = (StaticReset::Register([] {
                                           DebugOverlays::SetVisible(false);
                                           DebugOverlays::ForgetPolledFrame();
                                       }),
                                       true);
} // namespace

void DebugOverlays::PollToggleKey() {
    const int frame = Time::frameCount();
    if (frame == s_polledFrame)
        return;
    s_polledFrame = frame;
    if (Input::GetKeyDown(KeyCode::F3))
        s_visible = !s_visible;
}

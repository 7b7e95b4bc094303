/*
 * Claims the keyboard from FocusPanel at once but returns it late: Set only notes the frame it
 * went down in, and a Tick in a later frame releases it.
 */
#include "services/KeyboardHold.h"

#include "platform/core/Time.h"
#include "platform/ui/FocusPanel.h"

void KeyboardHold::Set(const void* owner, bool up) {
    // Repeating a state changes nothing, so a call every frame does not push the release back.
    if (up == m_up)
        return;
    m_up = up;
    if (up) {
        m_releaseFrame = -1;
        FocusPanel::SetKeyboardTakenBy(owner, true);
    } else {
        m_releaseFrame = Time::frameCount();
    }
}

void KeyboardHold::Tick(const void* owner) {
    if (!m_up && m_releaseFrame >= 0 && Time::frameCount() > m_releaseFrame) {
        m_releaseFrame = -1;
        FocusPanel::SetKeyboardTakenBy(owner, false);
    }
}

void KeyboardHold::Release(const void* owner) {
    m_up = false;
    m_releaseFrame = -1;
    FocusPanel::SetKeyboardTakenBy(owner, false);
}

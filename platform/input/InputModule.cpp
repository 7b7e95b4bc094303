/*
 * Resets the shared input state at construction, then publishes posted events every frame.
 */
#include "platform/input/InputModule.h"

#include "platform/input/Input.h"

InputModule::InputModule() { Input::Reset(); }

bool InputModule::OnBeginFrame(float unscaledDeltaTime) {
    Input::BeginFrame(unscaledDeltaTime);
    return true;
}

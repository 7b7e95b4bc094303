#pragma once
// Plugs the input state into the frame loop: the events a backend or script posted during the
// last frame become this frame's key, axis and pointer state.

#include "platform/core/EngineModule.h"

class InputModule final : public EngineModule {
public:
    InputModule();
    bool OnBeginFrame(float unscaledDeltaTime) override;
};

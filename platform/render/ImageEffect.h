#pragma once
// Base of the image effects a camera runs after drawing: every enabled ImageEffect on the
// camera's object gets OnRenderImage(source, destination) in component order, each one's output
// feeding the next. An effect that draws nothing into destination passes its source on
// unchanged. A null destination is the screen.

#include "platform/core/Component.h"

class ImageEffect : public Component {
public:
    static void Reflect(Reflector& /*r*/) {}

protected:
    ImageEffect() = default;
};

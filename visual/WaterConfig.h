#pragma once
// Picks the water shader's variant before the first frame: with depth ("DEPTH_ON", the water
// fades where it is shallow, reading the camera's depth texture, which it switches on) where
// the device can render depth into textures, else the flat one ("DEPTH_OFF").

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Camera;
class Reflector;

class WaterConfig : public Component {
public:
    Ref<Camera> cam;

    void Start() override;
    static void Reflect(Reflector& r);
};

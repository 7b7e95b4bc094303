#pragma once
// The scene's sun: one directional light shining along its transform's +z. When several are
// enabled, the first enabled one lights the scene.

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

#include <vector>

enum class LightType { Directional = 1 };

class Light final : public Component {
public:
    ~Light() override;

    LightType type = LightType::Directional;
    Color color = Color::white;
    float intensity = 1.0f;

    // Unit vector the light travels along.
    Vector3 direction() const;

    // The light the renderer uses; null when none is enabled.
    static Light* main();

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);
};

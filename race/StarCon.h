#pragma once
// A star of the level: shown as a spinning star, collected once by the player's car.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <memory>

class GameObject;
class Reflector;
class Template;

class StarCon : public Component {
public:
    bool isDestroy = false;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;

    static void Reflect(Reflector& r);

private:
    // The burst is built, asleep, when the star appears: a pick-up only wakes it, so the race
    // loads and builds nothing mid-run.
    std::shared_ptr<Template> m_boomTemplate;
    Ref<GameObject> m_boom;
};

#pragma once
// Points a new player at the throttle pedal on their very first race with touch controls: the
// screen dims except for a hole over the pedal (an OrnHoleMask over an OrnHoleImage, so only the
// pedal can be pressed) until the race starts. Shown on level 1-1 before it was ever completed.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Reflector;

class FirstRaceHint : public Component {
public:
    Ref<GameObject> overlay;

    void Start() override;
    static void Reflect(Reflector& r);

    // Whether the hint belongs on this race: touch play of 1-1 never completed.
    static bool Wanted(bool touch, int chapter, int level, bool levelCompleted);

private:
    void OnStartGame();
};

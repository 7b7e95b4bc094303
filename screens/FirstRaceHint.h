#pragma once
// Tells a new player how to drive on their very first race, until it starts: with touch controls
// the screen dims except for a hole over the throttle pedal (an OrnHoleMask over an OrnHoleImage,
// so only the pedal can be pressed); with keys and the pad a line names the keys. Shown on level
// 1-1 before it was ever completed.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Reflector;

class FirstRaceHint : public Component {
public:
    Ref<GameObject> overlay;
    // Inside the overlay: the touch screen's hint and the keys' one; the other is hidden.
    Ref<GameObject> touchHint;
    Ref<GameObject> keysHint;

    void Start() override;
    static void Reflect(Reflector& r);

    // Whether the hint belongs on this race: 1-1 never completed.
    static bool Wanted(int chapter, int level, bool levelCompleted);

private:
    void OnStartGame();
};

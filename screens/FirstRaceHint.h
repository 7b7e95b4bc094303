#pragma once
// First-race hints on the HUD, on a level's first race (before it was ever completed):
// - on 1-1, how to drive, until the race starts: with touch controls the screen dims except for a
//   hole over the throttle pedal (an OrnHoleMask over an OrnHoleImage, so only the pedal can be
//   pressed, the overlay's "Touch" part); with keys and the pad a line names the keys ("Keys");
// - on a level whose map names a hint (MapInfo::firstRaceHint: the first level of each chapter
//   explains what the chapter brings), the hint's text shows in the "Keys" panel, nothing dimmed,
//   from the start until a few seconds into the race. A touch player gets the "{key}Touch" text
//   when the string table has one.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

class Reflector;

class FirstRaceHint : public Component {
public:
    static constexpr float kTipSeconds = 7.0f; // a map's hint stays this long into the race

    Ref<GameObject> overlay;
    // Inside the overlay: the touch screen's hint and the keys' one; the other is hidden.
    Ref<GameObject> touchHint;
    Ref<GameObject> keysHint;

    // What a race shows.
    struct Plan {
        bool intro = false; // 1-1's how to drive, gone when the race starts
        bool touch = false; // shown in the touch part (the dimmed screen with the hole)
        std::string tip;    // key of the text shown; "" shows nothing
    };

    void Start() override;
    static void Reflect(Reflector& r);

    // Whether how to drive belongs on this race: 1-1 never completed.
    static bool Wanted(int chapter, int level, bool levelCompleted);
    // What a race of this level shows; mapHint is its map's hint key, touchTip whether the
    // string table has the touch player's variant of it.
    static Plan PlanFor(bool touch, int chapter, int level, bool levelCompleted, const std::string& mapHint,
                        bool touchTip);

private:
    void OnStartGame();
    void Hide();

    bool m_intro = false;
};

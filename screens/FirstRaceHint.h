#pragma once
// First-race hints on the HUD, on a level's first race (before it was ever completed):
// - with touch controls on 1-1, the screen dims except for a hole over the throttle pedal (an
//   OrnHoleMask over an OrnHoleImage, so only the pedal can be pressed) until the race starts;
// - on a level whose map names a hint (MapInfo::firstRaceHint: the first level of each chapter
//   explains what the chapter brings), the hint's text shows, nothing dimmed, from the start
//   until a few seconds into the race. A touch player gets the "{key}Touch" text when the
//   string table has one.
// Both use the overlay's "Tip" text; "Hole" and "Ring" belong to the pedal hint.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

class Reflector;

class FirstRaceHint : public Component {
public:
    static constexpr float kTipSeconds = 7.0f; // a map's hint stays this long into the race

    Ref<GameObject> overlay;

    // What a race shows.
    struct Plan {
        bool pedal = false; // the dimmed screen with the hole over the pedal
        std::string tip;    // key of the text shown; "" shows nothing
    };

    void Start() override;
    static void Reflect(Reflector& r);

    // Whether the pedal hint belongs on this race: touch play of 1-1 never completed.
    static bool Wanted(bool touch, int chapter, int level, bool levelCompleted);
    // What a race of this level shows; mapHint is its map's hint key, touchTip whether the
    // string table has the touch player's variant of it.
    static Plan PlanFor(bool touch, int chapter, int level, bool levelCompleted, const std::string& mapHint,
                        bool touchTip);

private:
    void OnStartGame();
    void Hide();

    bool m_pedal = false;
};

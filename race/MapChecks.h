#pragma once
// What makes a level map unplayable, checked on the built map the way the race builds it: a
// missing MapInfo or finish, a map that holds copies of itself, a start outside the level, a
// track piece whose line link finds no line or whose line has fewer than two points (the race
// builds no road for it), no road at all, a finish or start beside the road or buried in it.
// And what only spoils it: a star count other than three, stars no car can reach (off the road's
// length, under its top, or too high above it), a finish floating out of reach.
//
// The level editor shows all of them; a map of the player's own that has an unplayable problem is
// not copied into Levels/ and not raced.

#include <string>
#include <vector>

class GameObject;

struct MapProblem {
    std::string message;
    bool unplayable = false; // the race cannot be run or finished, rather than spoilt
    std::string brief;       // an unplayable one's reason in a few words, for a player's toast
};

class MapChecks {
public:
    MapChecks() = delete;

    // Highest a star (or the finish's gate) may sit above the road's top and still be reached by
    // a jump.
    static constexpr float kStarReach = 10.0f;

    // One problem each, unplayable ones first, in map order; empty when the map is playable.
    static std::vector<MapProblem> Run(const GameObject& mapRoot);
    // A map's text built as the race builds it, under an inactive holder in the active scene so
    // nothing of it wakes, checked, and thrown away. A text that is not a map gives one
    // unplayable problem saying why (where its JSON breaks off). `file` names it in the log.
    static std::vector<MapProblem> CheckText(const std::string& text, const std::string& file);
    // The first unplayable problem's message (its brief reason), "" when there is none.
    static std::string FirstUnplayable(const std::vector<MapProblem>& problems);
    static std::string FirstUnplayableBrief(const std::vector<MapProblem>& problems);
};

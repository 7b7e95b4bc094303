#pragma once
// What makes a level map unplayable, checked on the built map: a missing MapInfo or finish, a
// track piece whose line has fewer than two points, a star count other than three, and stars
// no car can reach (off the road's length, under its top, or too high above it).

#include <string>
#include <vector>

class GameObject;

class MapChecks {
public:
    MapChecks() = delete;

    // Highest a star may sit above the road's top and still be collected by a jump.
    static constexpr float kStarReach = 10.0f;

    // One message per problem, in map order; empty when the map is playable.
    static std::vector<std::string> Run(const GameObject& mapRoot);
};

#pragma once
// The bake list: the scene lighting of each theme and the props to bake under it.
//
//   {"sunRotation": [50, -60, 0],
//    "themes": {"meadow": {"sun": "#fff2dc", "sky": "#8a98a8"}},
//    "props": [{"name": "MeadowRock", "mesh": "Meshes/Props/MeadowRock", "theme": "meadow", "size": 64},
//              {"name": "LampPost", ..., "glow": ["#ffe9a0"]}]}
//
// sunRotation is the race scenes' "Sun" object (its +z is the light's way); sun and sky are the
// light's colour and the scene's ambient; faces of a "glow" vertex colour bake to full light. Props are
// placed unrotated, so light baked in the prop's own space is the scene's.

#include <iosfwd>
#include <string>

class PropBake {
public:
    PropBake() = delete;
    static bool Run(const std::string& listFile, const std::string& assetsDir, std::ostream& log,
                    std::string& error);
};

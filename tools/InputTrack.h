#pragma once
// A driver's inputs for a whole race, one throttle and one pitch value per frame, stored as runs
// of equal frames. The autopilot writes one beside each level map ("MapObject/Map/Map2_3.inputs")
// and the tests play them back: the same inputs give the same race, so a level whose proven run
// stops finishing with three stars has been broken by a change to the game.
//
// Text form, one run a line after a header line:
//   ghostridge-inputs 1
//   car 6
//   FRAMES THROTTLE PITCH
// Values are multiples of 1/8 in [-1, 1], so they survive the text exactly. '#' starts a comment.

#include <string>
#include <string_view>
#include <vector>

struct InputRun {
    int frames = 0;
    float throttle = 0; // the "Vertical" axis
    float pitch = 0;    // the "Horizontal" axis
};

class InputTrack {
public:
    int carId = 6;
    std::vector<InputRun> runs;

    // Rounds a value to the nearest multiple of 1/8 inside [-1, 1].
    static float Quantize(float value);

    // Appends one frame, joining it to the last run when the values are equal.
    void Add(float throttle, float pitch);
    int FrameCount() const;
    // The values of frame `frame` (counted from 0); past the end, both 0.
    InputRun At(int frame) const;

    std::string ToText(const std::string& comment = "") const;
    // False and a message naming the line on bad text; the track is left empty then.
    bool Parse(std::string_view text, std::string& error);
    bool LoadFile(const std::string& path, std::string& error);
    bool SaveFile(const std::string& path, const std::string& comment, std::string& error) const;
};

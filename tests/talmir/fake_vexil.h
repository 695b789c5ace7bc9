// A recording stand-in for the plotting library, linked by the unit tests in
// place of the real one: every pen call and text is kept in order. Also the
// map set-up that every table of cases starts from.
#pragma once
#include <string>
#include <vector>

struct FakeVexilCall {
    std::string what;   // "move", "draw", "color", "line", "text", "fill", "end", ...
    float x, y;
    int value;          // pen code, colour, line type, mode; text: character count (negative: centred)
    float height;       // text height
    float angle;        // text angle
    std::string text;
};

extern std::vector<FakeVexilCall> fake_vexil_calls;

// Default settings with the map centre at lat0, lon0 and the extent given,
// the geometry set up from them, and no calls recorded yet.
void set_map(double lat0, double lon0, double extent);

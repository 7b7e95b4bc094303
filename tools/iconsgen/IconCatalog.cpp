/*
 * Paints the UI's pictures with distance functions and writes them into an assets folder as PNGs,
 * with small JSON descriptors beside them. Drawings() maps an icon's name to the function that
 * paints it, and the name list and the writing loops all walk that one table, so a new entry
 * reaches all of them. Coordinates run from -1 to 1 on both axes with y up, and later fills lie
 * over earlier ones, so the order of Fill calls is part of a picture. WriteAll makes the folders
 * before saving, and a failed save ends it with `error` set.
 */
#include "tools/iconsgen/IconCatalog.h"

#include "tools/iconsgen/IconCanvas.h"
#include "tools/iconsgen/Lettering.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace iconsgen {
namespace {

// Icons are drawn white (the UI tints them) unless their colour is the point: stars and medals.
const Rgba kWhite{1, 1, 1, 1};
const Rgba kGold = Hex("#ffc83d");
const Rgba kGoldDeep = Hex("#e8942a");
constexpr int kIconSize = 256;
// In icon units, where the whole picture is 2 wide: a line is 0.22 across, about 28 of an icon's
// 256 pixels.
constexpr float kStroke = 0.11f; // half width of line icons

using Draw = std::function<void(IconCanvas&)>;

void Star(IconCanvas& c, bool filled) {
    // Taking 0.05 off a distance moves the outline out by that much and rounds the star's points;
    // adding to it, as the fills below do, moves the outline in.
    const auto star = [](P2 p) { return Star(p, {0, -0.06f}, 0.92f, 0.42f, 5) - 0.05f; };
    if (filled) {
        c.Fill(star, kGoldDeep);
        // Inset by 0.08, so the deep gold painted first stays visible as a rim of that width.
        c.Fill([&](P2 p) { return star(p) + 0.08f; },
               [](P2 p) {
                   // Lighter towards the top: a little volume.
                   const float k = std::clamp((p.y + 1) * 0.5f, 0.0f, 1.0f);
                   return Rgba{1.0f, 0.70f + 0.18f * k, 0.16f + 0.30f * k, 1};
               });
        // A faint gloss: the star inset by 0.2, keeping only what lies above the slanted line y =
        // 0.05 + 0.4x.
        c.Fill([&](P2 p) { return Cut(star(p) + 0.2f, p.y - 0.05f - p.x * 0.4f); }, Rgba{1, 1, 1, 0.28f});
    } else {
        c.Fill(star, Rgba{0, 0, 0, 0.35f});
        // Negative only where star(p) lies between -0.08 and 0, which makes a band 0.08 wide just
        // inside the outline. Centring it on the outline itself would make the empty star larger
        // than the filled one.
        c.Fill([&](P2 p) { return std::fabs(star(p) + 0.04f) - 0.04f; }, Rgba{1, 1, 1, 0.55f});
    }
}

// `grade` must be 0 to 3, because it indexes the colour table directly. Grade 0 is the medal not
// won: a faint ring from radius 0.65 to 0.79, with no ribbon or disc.
void Medal(IconCanvas& c, int grade) {
    if (grade == 0) {
        c.Fill([](P2 p) { return std::fabs(Circle(p, {0, -0.12f}, 0.72f)) - 0.07f; }, Rgba{1, 1, 1, 0.45f});
        return;
    }
    // Rows are dark rim, middle and highlight colours. The first row is never read, as grade 0 has
    // returned by now; it keeps the grade usable as an index without subtracting one.
    static const std::array<std::array<const char*, 3>, 4> kMetal{{
        {"#000000", "#000000", "#000000"},
        {"#9c5a2c", "#d08a4e", "#f1b684"}, // bronze
        {"#7f8a99", "#c9d1dc", "#f4f7fb"}, // silver
        {"#c97a12", "#ffc83d", "#fff0a8"}, // gold
    }};
    const Rgba deep = Hex(kMetal[grade][0]), mid = Hex(kMetal[grade][1]), light = Hex(kMetal[grade][2]);
    // The ribbon: two tails from the top edge to the disc.
    const std::array<P2, 4> left{{{-0.62f, 1.0f}, {-0.22f, 1.0f}, {0.12f, 0.2f}, {-0.28f, 0.2f}}};
    // Mirror image of the left tail. Near the disc the two overlap between x = -0.12 and 0.12, and
    // this one is painted second, so it passes in front.
    const std::array<P2, 4> right{{{0.62f, 1.0f}, {0.22f, 1.0f}, {-0.12f, 0.2f}, {0.28f, 0.2f}}};
    c.Fill([&](P2 p) { return Polygon(p, left); }, Hex("#2f6fd6"));
    c.Fill([&](P2 p) { return Polygon(p, right); }, Hex("#e5484d"));
    const P2 centre{0, -0.3f};
    // The disc has to follow the ribbon: its top edge is at y = 0.36, above the tails' ends at
    // 0.2, so it hides where they stop.
    c.Fill([&](P2 p) { return Circle(p, centre, 0.66f); }, deep);
    c.Fill([&](P2 p) { return Circle(p, centre, 0.56f); },
           [&](P2 p) {
               // Runs from 0 at the bottom of the inner disc to 1 at its top: 0.56 / 1.1 + 0.5 is
               // about 1.01, and the clamp removes the small excess. The colour then blends from
               // mid to light.
               const float k = std::clamp((p.y - centre.y) / 1.1f + 0.5f, 0.0f, 1.0f);
               return Rgba{mid.r + (light.r - mid.r) * k, mid.g + (light.g - mid.g) * k,
                           mid.b + (light.b - mid.b) * k, 1};
           });
    c.Fill([&](P2 p) { return Star(p, centre + P2{0, -0.02f}, 0.36f, 0.16f, 5) - 0.02f; }, deep);
}

// A slash across a picture for the "off" icons: the picture is cut along it first.
void Slashed(IconCanvas& c, const IconCanvas::Shape& shape) {
    // The cut below uses this same line widened by 0.1, which leaves a clear gap of 0.1 on both
    // sides of the slash. Without it the white slash would merge with the white picture.
    const auto slash = [](P2 p) { return Segment(p, {-0.8f, 0.8f}, {0.8f, -0.8f}, kStroke); };
    c.Fill([&](P2 p) { return Cut(shape(p), slash(p) - 0.1f); }, kWhite);
    c.Fill(slash, kWhite);
}

// Two note heads, two stems and a slanted beam. The stems start at the height of the head centres,
// and the beam's ends at x = -0.31 and 0.73 are flush with the stems' outer sides, so moving a
// stem means moving the beam's corners too.
float Note(P2 p) {
    float d = Circle(p, {-0.42f, -0.5f}, 0.24f);
    d = Union(d, Circle(p, {0.48f, -0.34f}, 0.24f));
    d = Union(d, RoundBox(p, {-0.24f, 0.08f}, 0.07f, 0.58f, 0.03f));
    d = Union(d, RoundBox(p, {0.66f, 0.24f}, 0.07f, 0.58f, 0.03f));
    const std::array<P2, 4> beam{{{-0.31f, 0.5f}, {0.73f, 0.74f}, {0.73f, 0.92f}, {-0.31f, 0.68f}}};
    return Union(d, Polygon(p, beam));
}

float Sparkle(P2 p) {
    // A four-pointed glint and a small one: the "effects" look of post-processing.
    const std::array<P2, 8> big{{{0, 0.85f},
                                 {0.16f, 0.16f},
                                 {0.85f, 0},
                                 {0.16f, -0.16f},
                                 {0, -0.85f},
                                 {-0.16f, -0.16f},
                                 {-0.85f, 0},
                                 {-0.16f, 0.16f}}};
    // The small glint is built around this point, and its upper and right tips reach 0.87. The big
    // one is moved down and left by 0.15 in the return below, by adding to p, to make room for it.
    const P2 o{0.55f, 0.55f};
    const std::array<P2, 8> small{{o + P2{0, 0.32f}, o + P2{0.07f, 0.07f}, o + P2{0.32f, 0},
                                   o + P2{0.07f, -0.07f}, o + P2{0, -0.32f}, o + P2{-0.07f, -0.07f},
                                   o + P2{-0.32f, 0}, o + P2{-0.07f, 0.07f}}};
    return Union(Polygon(p + P2{0.15f, 0.15f}, big), Polygon(p, small));
}

// The handle starts about 0.61 from the lens centre, inside the ring's stroke (0.44 to 0.66), so
// the two join without a gap. The zoom icons centre their signs on the same point, (-0.15, 0.15);
// move them together with the lens.
float Magnifier(P2 p) {
    return Union(std::fabs(Circle(p, {-0.15f, 0.15f}, 0.55f)) - kStroke,
                 Segment(p, {0.28f, -0.28f}, {0.78f, -0.78f}, kStroke * 1.3f));
}

float Chevron(P2 p, bool right) {
    // Mirrors the x coordinates, so one set of numbers serves both directions. The tip is at x =
    // 0.3 for right and -0.3 for left.
    const float s = right ? 1.0f : -1.0f;
    return Union(Segment(p, {-0.2f * s, 0.6f}, {0.3f * s, 0}, kStroke * 1.2f),
                 Segment(p, {0.3f * s, 0}, {-0.2f * s, -0.6f}, kStroke * 1.2f));
}

// The sample point is turned in steps of 45 degrees rather than the tooth, so one box describes
// all eight. A tooth spans radius 0.48 to 0.92 and is therefore rooted in the disc of radius 0.6.
float Gear(P2 p) {
    float d = Circle(p, {0, 0}, 0.6f);
    for (int i = 0; i < 8; ++i)
        d = Union(d, RoundBox(Rotate(p, static_cast<float>(i) * 45.0f), {0, 0.7f}, 0.15f, 0.22f, 0.05f));
    return Cut(d, Circle(p, {0, 0}, 0.26f));
}

// The keys double as file names under UI/Icons and TextPicture. Being a std::map, the table is
// walked in alphabetical order, whatever the order of the entries here. It is built on the first
// call and kept, so the returned reference stays valid.
const std::map<std::string, Draw>& Drawings() {
    static const std::map<std::string, Draw> kDraw = {
        {"star", [](IconCanvas& c) { Star(c, true); }},
        {"star_empty", [](IconCanvas& c) { Star(c, false); }},
        {"medal_0", [](IconCanvas& c) { Medal(c, 0); }},
        {"medal_1", [](IconCanvas& c) { Medal(c, 1); }},
        {"medal_2", [](IconCanvas& c) { Medal(c, 2); }},
        {"medal_3", [](IconCanvas& c) { Medal(c, 3); }},
        {"lock",
         [](IconCanvas& c) {
             // The upper half of a ring is the shackle. Its ends at y = 0.12 lie under the body's
             // top edge at 0.16, so no seam shows between them.
             c.Fill([](P2 p) { return Arc(p, {0, 0.12f}, 0.38f, kStroke, 0, 180); }, kWhite);
             c.Fill(
                 [](P2 p) {
                     const float body = RoundBox(p, {0, -0.34f}, 0.62f, 0.5f, 0.12f);
                     // The keyhole is a circle joined to a slot, cut out rather than painted, so
                     // whatever is behind the icon shows through and tinting cannot fill it.
                     const float hole =
                         Union(Circle(p, {0, -0.24f}, 0.13f), RoundBox(p, {0, -0.46f}, 0.06f, 0.2f, 0.04f));
                     return Cut(Union(body, Overlap(Segment(p, {-0.38f, 0.12f}, {-0.38f, -0.1f}, kStroke),
                                                    Segment(p, {0.38f, 0.12f}, {0.38f, -0.1f}, kStroke))),
                                hole);
                 },
                 kWhite);
         }},
        {"home",
         [](IconCanvas& c) {
             c.Fill(
                 [](P2 p) {
                     const std::array<P2, 3> roof{{{-0.85f, 0.05f}, {0, 0.85f}, {0.85f, 0.05f}}};
                     const float house =
                         Union(Polygon(p, roof) - 0.04f, RoundBox(p, {0, -0.35f}, 0.58f, 0.48f, 0.06f));
                     // The doorway reaches down to y = -0.84, just past the walls' foot at -0.83,
                     // so it opens at the bottom instead of leaving a thin sill.
                     return Cut(house, RoundBox(p, {0, -0.52f}, 0.16f, 0.32f, 0.06f));
                 },
                 kWhite);
         }},
        {"pause",
         [](IconCanvas& c) {
             c.Fill(
                 [](P2 p) {
                     return Union(RoundBox(p, {-0.3f, 0}, 0.16f, 0.66f, 0.08f),
                                  RoundBox(p, {0.3f, 0}, 0.16f, 0.66f, 0.08f));
                 },
                 kWhite);
         }},
        {"play",
         [](IconCanvas& c) {
             // The triangle sits right of centre in its box, but its corners average x = -0.05,
             // which puts its weight near the middle.
             const std::array<P2, 3> tri{{{-0.42f, 0.66f}, {0.68f, 0}, {-0.42f, -0.66f}}};
             c.Fill([&](P2 p) { return Polygon(p, tri) - 0.08f; }, kWhite);
         }},
        {"retry",
         [](IconCanvas& c) {
             c.Fill(
                 [](P2 p) {
                     const std::array<P2, 3> head{{{0.18f, 0.92f}, {0.62f, 0.62f}, {0.18f, 0.32f}}};
                     // The end angle is written 80 + 360 to keep it above the start: the arc
                     // sweeps 320 degrees from 120 and leaves a gap of 40 near the top. The
                     // arrowhead's base lies at the arc's 80-degree end.
                     return Union(Arc(p, {0, 0}, 0.62f, kStroke, 120, 80 + 360), Polygon(p, head) - 0.03f);
                 },
                 kWhite);
         }},
        {"next",
         [](IconCanvas& c) {
             const std::array<P2, 3> tri{{{-0.6f, 0.6f}, {0.3f, 0}, {-0.6f, -0.6f}}};
             c.Fill(
                 [&](P2 p) {
                     // Rounding brings the triangle's tip to x = 0.36 and the bar begins at 0.39.
                     // That leaves a gap of about 4 pixels at 256, so growing either shape can
                     // close it.
                     return Union(Polygon(p, tri) - 0.06f, RoundBox(p, {0.5f, 0}, 0.11f, 0.64f, 0.05f));
                 },
                 kWhite);
         }},
        {"zoom_in",
         [](IconCanvas& c) {
             c.Fill(
                 [](P2 p) {
                     const float plus = Union(Segment(p, {-0.42f, 0.15f}, {0.12f, 0.15f}, kStroke * 0.8f),
                                              Segment(p, {-0.15f, -0.12f}, {-0.15f, 0.42f}, kStroke * 0.8f));
                     return Union(Magnifier(p), plus);
                 },
                 kWhite);
         }},
        {"zoom_out",
         [](IconCanvas& c) {
             c.Fill(
                 [](P2 p) {
                     return Union(Magnifier(p), Segment(p, {-0.42f, 0.15f}, {0.12f, 0.15f}, kStroke * 0.8f));
                 },
                 kWhite);
         }},
        {"gear", [](IconCanvas& c) { c.Fill(Gear, kWhite); }},
        // The garage: a wide shed with its door open and a car inside.
        {"garage",
         [](IconCanvas& c) {
             c.Fill(
                 [](P2 p) {
                     const std::array<P2, 3> roof{{{-0.95f, 0.22f}, {0, 0.86f}, {0.95f, 0.22f}}};
                     const float shed =
                         Union(Polygon(p, roof) - 0.03f, RoundBox(p, {0, -0.3f}, 0.78f, 0.56f, 0.05f));
                     const float door = RoundBox(p, {0, -0.42f}, 0.56f, 0.48f, 0.04f);
                     const float car =
                         Union(Union(RoundBox(p, {0, -0.5f}, 0.44f, 0.11f, 0.06f),
                                     RoundBox(p, {-0.02f, -0.32f}, 0.24f, 0.1f, 0.06f)),
                               Union(Circle(p, {-0.27f, -0.66f}, 0.1f), Circle(p, {0.27f, -0.66f}, 0.1f)));
                     // The car is added after the door has been cut. Cutting last would remove it,
                     // since it stands wholly inside the doorway.
                     return Union(Cut(shed, door), car);
                 },
                 kWhite);
         }},
        {"music_on", [](IconCanvas& c) { c.Fill(Note, kWhite); }},
        {"music_off", [](IconCanvas& c) { Slashed(c, Note); }},
        {"pp_on", [](IconCanvas& c) { c.Fill(Sparkle, kWhite); }},
        {"pp_off", [](IconCanvas& c) { Slashed(c, Sparkle); }},
        {"help",
         [](IconCanvas& c) {
             c.Fill(
                 [](P2 p) {
                     // Three quarters of a ring, from the bottom round the right side to the left.
                     // Its lower end is at y = 0.32 - 0.36 = -0.04, exactly where the stem begins.
                     float d = Arc(p, {0, 0.32f}, 0.36f, kStroke, -90, 180);
                     d = Union(d, Segment(p, {0, -0.04f}, {0, -0.22f}, kStroke));
                     return Union(d, Circle(p, {0, -0.62f}, 0.14f));
                 },
                 kWhite);
         }},
        {"share",
         [](IconCanvas& c) {
             c.Fill(
                 [](P2 p) {
                     const P2 a{-0.5f, 0}, b{0.5f, 0.55f}, d{0.5f, -0.55f};
                     float s = Union(Circle(p, a, 0.22f), Union(Circle(p, b, 0.22f), Circle(p, d, 0.22f)));
                     s = Union(s, Segment(p, a, b, kStroke * 0.7f));
                     return Union(s, Segment(p, a, d, kStroke * 0.7f));
                 },
                 kWhite);
         }},
        {"rate",
         [](IconCanvas& c) {
             c.Fill(
                 [](P2 p) {
                     const std::array<P2, 3> tail{{{-0.45f, -0.4f}, {-0.55f, -0.85f}, {-0.05f, -0.4f}}};
                     const float bubble =
                         Union(RoundBox(p, {0, 0.12f}, 0.85f, 0.6f, 0.22f), Polygon(p, tail));
                     // The star is a hole in the bubble. The tail's top at y = -0.4 is inside the
                     // bubble, whose foot is at -0.48, so they read as one shape.
                     return Cut(bubble, Star(p, {0, 0.1f}, 0.4f, 0.18f, 5));
                 },
                 kWhite);
         }},
        {"leaderboard",
         [](IconCanvas& c) {
             c.Fill(
                 [](P2 p) {
                     // The three steps share a foot at y = -0.8: centre minus half height is -0.2
                     // - 0.6, -0.4 - 0.4 and -0.5 - 0.3. Changing a step's height means moving its
                     // centre by half as much.
                     float d = RoundBox(p, {0, -0.2f}, 0.26f, 0.6f, 0.05f);
                     d = Union(d, RoundBox(p, {-0.58f, -0.4f}, 0.26f, 0.4f, 0.05f));
                     d = Union(d, RoundBox(p, {0.58f, -0.5f}, 0.26f, 0.3f, 0.05f));
                     return Union(d, Star(p, {0, 0.62f}, 0.24f, 0.11f, 5));
                 },
                 kWhite);
         }},
        {"arrow_left", [](IconCanvas& c) { c.Fill([](P2 p) { return Chevron(p, false); }, kWhite); }},
        {"arrow_right", [](IconCanvas& c) { c.Fill([](P2 p) { return Chevron(p, true); }, kWhite); }},
        {"quit",
         [](IconCanvas& c) {
             // The power sign: a ring open at the top and the bar through its gap.
             c.Fill(
                 [](P2 p) {
                     // From 125 to 415 degrees, which is 55 after a full turn, leaving a gap of 70
                     // degrees centred on the top.
                     return Union(Arc(p, {0, -0.08f}, 0.56f, kStroke, 125, 415),
                                  Segment(p, {0, 0.02f}, {0, 0.68f}, kStroke));
                 },
                 kWhite);
         }},
        {"close",
         [](IconCanvas& c) {
             c.Fill(
                 [](P2 p) {
                     return Union(Segment(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, kStroke * 1.2f),
                                  Segment(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, kStroke * 1.2f));
                 },
                 kWhite);
         }},
        {"loading",
         [](IconCanvas& c) {
             // A ring whose arc fades towards its tail; the clearing scene turns it.
             for (int i = 0; i < 12; ++i) {
                 // Pieces start 22 degrees apart but are 24 long, so neighbours overlap by 2 and
                 // no hairline shows between them. Together they cover 90 to 356 degrees, with
                 // opacity falling from 1 to 1/12.
                 const float from = 90.0f + static_cast<float>(i) * 22.0f;
                 const float a = 1.0f - static_cast<float>(i) / 12.0f;
                 c.Fill(
                     [from](P2 p) {
                         return Arc(p, {0, 0}, 0.7f, kStroke, from, from + 24.0f);
                     },
                     Rgba{1, 1, 1, a});
             }
         }},
    };
    return kDraw;
}

void AppIcon(IconCanvas& c) {
    const auto tile = [](P2 p) { return RoundBox(p, {0, 0}, 0.96f, 0.96f, 0.28f); };
    c.Fill(tile, [](P2 p) {
        // Blends from a warm tone at the bottom to blue at the top.
        const float k = std::clamp((p.y + 1) * 0.5f, 0.0f, 1.0f);
        return Rgba{0.98f - 0.62f * k, 0.80f - 0.22f * k, 0.56f + 0.32f * k, 1};
    });
    // The ridge and its road, cut to the tile.
    const auto ridge = [&](P2 p) {
        // Negative below the sine curve and inside the tile, so the hill fills everything under
        // its crest without spilling over the rounded corners.
        return Overlap(tile(p), p.y - (-0.3f + 0.22f * std::sin(p.x * 2.2f + 0.6f)));
    };
    c.Fill(ridge, Hex("#3f8f46"));
    c.Fill(
        [&](P2 p) {
            // The same sine as the ridge, lowered by 0.04 and made a band 0.05 to either side. The
            // road's top thus lies 0.01 above the crest all along; change both curves together or
            // the road leaves the hill.
            return Overlap(tile(p), std::fabs(p.y - (-0.34f + 0.22f * std::sin(p.x * 2.2f + 0.6f))) - 0.05f);
        },
        Hex("#5a4636"));
    // The player's car and, behind it, its ghost.
    const auto car = [](P2 p, P2 o) {
        // Moves the sample point into the car's own frame, so body, cabin and wheels are placed
        // around the origin and tilt as one.
        const P2 q = Rotate(p - o, -8.0f);
        float d = RoundBox(q, {0, 0}, 0.36f, 0.1f, 0.06f);
        d = Union(d, RoundBox(q, {-0.05f, 0.14f}, 0.18f, 0.1f, 0.06f));
        d = Union(d, Circle(q, {-0.22f, -0.12f}, 0.11f));
        return Union(d, Circle(q, {0.22f, -0.12f}, 0.11f));
    };
    c.Fill([&](P2 p) { return car(p, {-0.42f, 0.02f}); }, Rgba{1, 1, 1, 0.45f});
    c.Fill([&](P2 p) { return car(p, {0.32f, 0.0f}); }, Hex("#e5484d"));
    c.Fill([&](P2 p) { return Circle(p, {0.55f, 0.55f}, 0.16f); }, Hex("#fff3c4"));
}

// A white rounded square to cut panels and buttons from with a 9-slice border.
void RoundRect(IconCanvas& c, float radius) {
    // The box fills the canvas, so `radius` is a fraction of half the side: 0.5 gives 32-pixel
    // corners on a 128-pixel picture.
    c.Fill([radius](P2 p) { return RoundBox(p, {0, 0}, 1, 1, radius); }, kWhite);
}

// The edge of that rounded square alone, `width` in from it: laid over a HUD badge, it sets the
// badge off from a sky as dark as its body (the night's).
void RoundRim(IconCanvas& c, float radius, float width) {
    c.Fill(
        [radius, width](P2 p) {
            // The inner corner radius shrinks by the same `width`, which keeps the rim equally
            // thick around the corners. `width` therefore has to stay below `radius`: the panel's
            // 0.5 and 0.09375 leave 0.40625.
            return Cut(RoundBox(p, {0, 0}, 1, 1, radius),
                       RoundBox(p, {0, 0}, 1 - width, 1 - width, radius - width));
        },
        kWhite);
}

// A soft dark rounded square: the shadow under a panel, sliced like the panel.
void Shadow(IconCanvas& c) {
    // The outline lies at 0.55, which leaves 0.45 on each side of the canvas for the wide soft
    // edge to fade in.
    c.Fill([](P2 p) { return RoundBox(p, {0, 0}, 0.6f, 0.6f, 0.3f) + 0.05f; }, Rgba{0, 0, 0, 1}, 0.5f);
}

// A keyboard key cap with a symbol on it, for help texts' inline pictures.
void KeyCap(IconCanvas& c, const IconCanvas::Shape& symbol) {
    // The dark cap shows 0.06 beside the light face and 0.16 below it, which gives the key its
    // thickness. The face is centred on y = 0.04, the height the lettered symbols are centred on
    // too.
    c.Fill([](P2 p) { return RoundBox(p, {0, -0.06f}, 0.9f, 0.86f, 0.22f); }, Hex("#0c101a"));
    c.Fill([](P2 p) { return RoundBox(p, {0, 0.04f}, 0.84f, 0.8f, 0.18f); }, Hex("#f5f7fa"));
    c.Fill(symbol, Hex("#27314a"));
}

float Arrow(P2 p, float degrees) {
    // Turning the point back by `degrees` turns the arrow forward by it: 0 points right, 90 up,
    // 180 left.
    const P2 q = Rotate(p, -degrees);
    const std::array<P2, 3> head{{{0.5f, 0.04f}, {0.0f, 0.5f}, {0.0f, -0.42f}}};
    return Union(Polygon(q, head) - 0.03f, Segment(q, {-0.45f, 0.04f}, {0.1f, 0.04f}, 0.1f));
}

// Describes a texture cut into nine parts, with the same border in pixels on all four sides.
// `texture` goes into the JSON as it is, so it must need no escaping; callers pass an asset path
// without its extension.
bool WriteSprite(const std::filesystem::path& file, const std::string& texture, int border,
                 std::string& error) {
    std::ofstream out(file);
    out << "{\"texture\": \"" << texture << "\", \"border\": [" << border << ", " << border << ", " << border
        << ", " << border << "], \"pixelsPerUnit\": 100}\n";
    // A stream that failed to open stays failed through the writes, so this one test covers
    // opening as well.
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

} // namespace

// Taken from the drawing table once and kept, so names come out alphabetically and the reference
// stays valid between calls.
const std::vector<std::string>& IconCatalog::IconNames() {
    static const std::vector<std::string> kNames = [] {
        std::vector<std::string> names;
        for (const auto& [name, draw] : Drawings())
            names.push_back(name);
        return names;
    }();
    return kNames;
}

bool IconCatalog::WriteAll(const std::string& assetsDir, std::ostream& log, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path root(assetsDir);
    std::error_code ec;
    // Existing folders are not an error here, so the tool can run again over its own output.
    fs::create_directories(root / "UI" / "Icons", ec);
    fs::create_directories(root / "UI" / "Shapes", ec);
    if (ec) {
        error = "cannot create " + (root / "UI").string() + ": " + ec.message();
        return false;
    }
    // Every PNG goes through here, so `error` names the file that failed and the log lists only
    // files that were written. Files saved before a failure stay on disk.
    const auto save = [&](const IconCanvas& c, const fs::path& file) {
        if (!c.WritePng(file.string())) {
            error = "cannot write " + file.string();
            return false;
        }
        log << "wrote " << file.lexically_relative(root).string() << '\n';
        return true;
    };
    for (const auto& [name, draw] : Drawings()) {
        // A new canvas for each icon, because Fill paints over what is already there.
        IconCanvas c(kIconSize);
        draw(c);
        if (!save(c, root / "UI" / "Icons" / (name + ".png")))
            return false;
    }
    IconCanvas app(256);
    AppIcon(app);
    if (!save(app, root / "UI" / "AppIcon.png"))
        return false;
    // Panels: a 128-pixel square with 32-pixel corners, sliced 40 in; buttons: rounder.
    IconCanvas panel(128);
    RoundRect(panel, 0.5f);
    IconCanvas pill(128);
    // 0.9 of 64 pixels makes corners of about 58, which is why the button is sliced 60 in where
    // the panel needs only 40.
    RoundRect(pill, 0.9f);
    IconCanvas shadow(128);
    Shadow(shadow);
    IconCanvas circle(128);
    // Radius 0.98 keeps the edge a little over one pixel from the border, so its smoothing is not
    // clipped.
    circle.Fill([](P2 p) { return Circle(p, {0, 0}, 0.98f); }, kWhite);
    // Their rims: 6 pixels of the panel's 128 (sliced, 6 units on screen), a tenth of the circle's radius.
    IconCanvas rim(128);
    RoundRim(rim, 0.5f, 6.0f / 64.0f);
    IconCanvas ring(128);
    // The band runs from 0.88 to 0.98, so its outer edge matches the circle picture's and the two
    // line up when stacked.
    ring.Fill([](P2 p) { return std::fabs(Circle(p, {0, 0}, 0.93f)) - 0.05f; }, kWhite);
    if (!save(panel, root / "UI" / "Shapes" / "RoundRect.png") ||
        !save(pill, root / "UI" / "Shapes" / "Pill.png") ||
        !save(shadow, root / "UI" / "Shapes" / "Shadow.png") ||
        !save(circle, root / "UI" / "Shapes" / "Circle.png") ||
        !save(rim, root / "UI" / "Shapes" / "RoundRim.png") ||
        !save(ring, root / "UI" / "Shapes" / "Ring.png"))
        return false;
    // Inline pictures of texts ("TextPicture/<name>"): every icon, and key caps.
    fs::create_directories(root / "TextPicture", ec);
    // These descriptors point at the icons saved above, so an icon is stored once and used both in
    // the UI and in texts.
    for (const auto& [name, draw] : Drawings()) {
        std::ofstream out(root / "TextPicture" / (name + ".sprite.json"));
        out << "{\"texture\": \"UI/Icons/" << name << "\"}\n";
    }
    // The key caps name their keys as the keyboard does: arrows for the arrows, the letters for
    // Esc and X (a cross or two bars would read as close and pause).
    std::string fontError;
    // A missing font does not fail the run: the symbols then cover nothing, and the two lettered
    // caps are saved blank.
    const Lettering letters(fontError);
    if (!letters.loaded())
        log << "no letters on the Esc and X key caps: " << fontError << '\n';
    // The 128 given to the letters must equal the canvas size in the loop below, because their
    // coverage is looked up pixel for pixel.
    const std::pair<const char*, IconCanvas::Shape> keys[] = {
        {"key_left", [](P2 p) { return Arrow(p, 180); }},
        {"key_right", [](P2 p) { return Arrow(p, 0); }},
        {"key_up", [](P2 p) { return Arrow(p, 90); }},
        {"key_down", [](P2 p) { return Arrow(p, -90); }},
        {"key_x", letters.Shape("X", {0, 0.04f}, 0.9f, 0.62f, 128)},
        {"key_esc", letters.Shape("Esc", {0, 0.04f}, 1.36f, 0.5f, 128)},
    };
    for (const auto& [name, symbol] : keys) {
        IconCanvas key(128);
        KeyCap(key, symbol);
        if (!save(key, root / "TextPicture" / (std::string(name) + ".png")))
            return false;
    }
    // Borders must reach past the rounded corners, or stretching would distort them. At 60 on both
    // sides of 128 pixels, 8 are left to stretch. The rim takes the panel's 40 so that both
    // stretch alike. The first failed write skips the rest.
    return WriteSprite(root / "UI" / "Panel.sprite.json", "UI/Shapes/RoundRect", 40, error) &&
           WriteSprite(root / "UI" / "Button.sprite.json", "UI/Shapes/Pill", 60, error) &&
           WriteSprite(root / "UI" / "PanelShadow.sprite.json", "UI/Shapes/Shadow", 60, error) &&
           WriteSprite(root / "UI" / "PanelRim.sprite.json", "UI/Shapes/RoundRim", 40, error);
}

} // namespace iconsgen

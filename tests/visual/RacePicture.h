#pragma once
// Checks of a race frame by regions, as a player would look at it: the picture is not blank,
// sky fills the top, the track runs across below the car, and the car is where the camera keeps
// it (left of centre, just above the track).

#include "platform/render/ImageFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

struct RgbPixel {
    int r, g, b;
};

inline RgbPixel PictureAt(const ImageRGBA& img, int x, int y) {
    const uint32_t p = img.At(x, y);
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255)};
}

// The share (0..1) of pixels matching pred in a box given as fractions of the picture, with y
// measured from the top as one looks at it.
inline double Share(const ImageRGBA& img, double x0, double x1, double top0, double top1,
                    const std::function<bool(const RgbPixel&)>& pred) {
    int hits = 0, total = 0;
    for (int row = static_cast<int>(top0 * img.height); row < static_cast<int>(top1 * img.height); ++row)
        for (int x = static_cast<int>(x0 * img.width); x < static_cast<int>(x1 * img.width); ++x) {
            ++total;
            hits += pred(PictureAt(img, x, img.height - 1 - row)) ? 1 : 0;
        }
    return total ? static_cast<double>(hits) / total : 0;
}

inline bool IsSky(const RgbPixel& p) {
    return p.b > 150 && p.b > p.r + 30 && p.b >= p.g;
}
inline bool IsGrass(const RgbPixel& p) {
    return p.g > p.r + 25 && p.g > p.b + 25;
}
// The meadow's ground under the road: layered brown earth.
inline bool IsEarth(const RgbPixel& p) {
    return p.r > p.g + 12 && p.g > p.b + 8 && p.r < 200;
}
inline bool IsCarRed(const RgbPixel& p) {
    return p.r > 170 && p.g < 90 && p.b < 90;
}

inline ::testing::AssertionResult NotBlank(const ImageRGBA& img) {
    std::set<uint32_t> colours;
    for (int y = 0; y < img.height; y += 4)
        for (int x = 0; x < img.width; x += 4)
            colours.insert(img.At(x, y) >> 8);
    if (colours.size() < 50)
        return ::testing::AssertionFailure() << "only " << colours.size() << " colours: a blank frame";
    return ::testing::AssertionSuccess();
}

// The follow view of the green race scene.
inline void ExpectFollowView(const ImageRGBA& img) {
    EXPECT_TRUE(NotBlank(img));
    // The HUD's badges and buttons (and the house banner over the clock) sit in the top band: the
    // sky shows between them.
    EXPECT_GT(Share(img, 0.25, 0.31, 0.0, 0.12, IsSky), 0.6) << "sky across the top, left of the clock";
    EXPECT_GT(Share(img, 0.69, 0.79, 0.0, 0.12, IsSky), 0.6) << "sky across the top, right of the clock";
    EXPECT_GT(Share(img, 0.0, 1.0, 0.60, 0.68, [](const RgbPixel& p) { return IsGrass(p) || IsEarth(p); }),
              0.9)
        << "the track and the ground under it across the picture";
    EXPECT_GT(Share(img, 0.25, 0.5, 0.48, 0.60, IsCarRed), 0.06) << "the car left of centre above the track";
    EXPECT_LT(Share(img, 0.6, 1.0, 0.35, 0.6, IsCarRed), 0.01) << "nothing red elsewhere";
}

#pragma once
// The chapter cards' pictures: each race scene as a player first sees it, rendered by the game
// itself (offscreen GL), so a card shows its chapter's own sky, hills, road, ground and props.
// The pictures are small and committed (assets/UI/Chapters/); the tool writes them again after
// the scenery changes, and a test renders them again and compares.

#include "platform/render/ImageFile.h"

#include <string>

namespace chapterpics {

// The picture's size: the card's picture area (360 × 200 on a 720-pixel screen) at 1.5 times,
// rendered at twice that and halved, so its edges are smooth.
constexpr int kWidth = 540;
constexpr int kHeight = 300;
constexpr int kScenes = 4;

// "UI/Chapters/Chapter{scene}": the sprite of race scene 1 to 4.
std::string SpritePath(int scene);

// Renders race scene `scene` (1 to 4) with the assets under assetsRoot: level 1 of its chapter,
// the default car a second and a half after the start at full throttle, no ghost, no screens.
// False with the reason when there is no GL context or the scene cannot be raced.
bool Render(int scene, const std::string& assetsRoot, ImageRGBA& out, std::string& error);

// Halves an image: every pixel the mean of a 2 × 2 block.
ImageRGBA Halve(const ImageRGBA& image);

} // namespace chapterpics

#pragma once
// A text label with inline pictures: each <quad name=NAME size=N width=W /> of its text shows
// the sprite NAME (see LoadSprite), N units square, in the gap the text leaves for it. The
// pictures do not catch touches.

#include "visual/InlinePictureText.h"

class Reflector;

class TextPic : public InlinePictureText {
public:
    static void Reflect(Reflector& r);
};

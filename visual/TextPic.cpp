/*
 * Adds no fields of its own, only the base named Text.
 */
#include "visual/TextPic.h"

#include "platform/core/Reflector.h"

void TextPic::Reflect(Reflector& r) {
    r.Base("Text");
}

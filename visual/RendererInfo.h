#pragma once
// One renderer of a template with baked light: which of the template's lightmaps it uses and
// where its second uv set lands in it (scale x, y, offset x, y).

#include "platform/core/Ref.h"
#include "platform/math/Vector4.h"

class Renderer;

struct RendererInfo {
    Ref<Renderer> renderer;
    int lightmapIndex = 0;
    Vector4 lightmapOffsetScale{1, 1, 0, 0};
};

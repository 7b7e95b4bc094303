#pragma once
// Grows a background picture uniformly about its pivot on screens wider than the picture, so it
// still covers them; as wide or narrower, it keeps its scale.

#include "platform/core/Component.h"

class AdaptBgImage : public Component {
public:
    void Start() override;
};

#pragma once
// On screens narrower than the 16:9 design, makes its canvas scaler match the width so nothing
// is cut off at the sides; wider screens keep the scene's match.

#include "platform/core/Component.h"

class AdaptCanvas : public Component {
public:
    void Awake() override;
};

#pragma once
// A UI animation clip, loaded from JSON under assets/ (e.g. "UIAnim/PanelIn"):
//   {"loop": false, "duration": 0.4,
//    "curves": [
//      {"path": "Panel", "property": "anchoredPosition",
//       "keys": [{"time": 0, "value": [0, -600]}, {"time": 0.4, "value": [0, 0], "ease": "easeOut"}]},
//      {"path": "Panel/Title", "property": "alpha", "keys": [{"time": 0, "value": 0}, {"time": 0.2, "value":
//      1}]},
//      {"path": "Hint", "property": "active", "keys": [{"time": 0, "value": false}, {"time": 0.3, "value":
//      true}]}]}
// path is below the animated object ("" or "." for itself). Properties: anchoredPosition,
// sizeDelta ([x, y]), localScale ([x, y, z] or a number), color ([r, g, b, a] or "#RRGGBBAA") and
// alpha of the object's graphic, groupAlpha of its CanvasGroup, active (true/false, switched at
// each key). A key's ease shapes the stretch that ends at it: linear (default), easeIn, easeOut,
// easeInOut or step. duration defaults to the last key's time.

#include "platform/core/Asset.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class UIAnimProperty { AnchoredPosition, SizeDelta, LocalScale, Color, Alpha, GroupAlpha, Active };
enum class UIAnimEase { Linear, EaseIn, EaseOut, EaseInOut, Step };

class UIAnimationClip final : public Asset {
public:
    struct Key {
        float time = 0;
        float value[4] = {0, 0, 0, 0};
        UIAnimEase ease = UIAnimEase::Linear;
    };
    struct Curve {
        std::string path;
        UIAnimProperty property = UIAnimProperty::Alpha;
        std::vector<Key> keys; // sorted by time
    };

    std::string name; // the file name, or "name" in the file
    float duration = 0;
    bool loop = false;
    std::vector<Curve> curves;

    // The curve's value at time t (held before the first and after the last key).
    static void Evaluate(const Curve& curve, float t, float out[4]);
    static float Ease(UIAnimEase ease, float t);

    // Parses a clip; content errors are reported against fileForMessages. Null when unusable.
    static std::shared_ptr<UIAnimationClip> Parse(std::string_view text, const std::string& fileForMessages);
    static void RegisterLoader();
};

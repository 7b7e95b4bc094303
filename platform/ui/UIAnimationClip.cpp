/*
 * Turns JSON into animation clips and works out a curve's values between its keys. RegisterLoader
 * gives the resource system a loader that reads the file and hands it to Parse. Parse reports a
 * bad curve or key and skips it, so one mistake does not cost the whole clip. It also sorts keys
 * by time, the order Evaluate depends on. Each property, whatever its JSON form, is held as up to
 * four floats, which lets one interpolation serve them all.
 */
#include "platform/ui/UIAnimationClip.h"

#include "platform/core/ContentError.h"
#include "platform/core/ContentJson.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Resources.h"
#include "platform/math/Color.h"
#include "platform/math/Mathf.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using json = nlohmann::json;

// Each ease starts at 0 and ends at 1, so a segment meets both its keys. At t = 0.25, EaseIn gives
// 0.0625, EaseOut 0.4375 and EaseInOut 0.15625, while Step stays at 0 until t reaches 1.
float UIAnimationClip::Ease(UIAnimEase ease, float t) {
    t = Mathf::Clamp01(t);
    switch (ease) {
    case UIAnimEase::Linear:
        return t;
    case UIAnimEase::EaseIn:
        return t * t;
    case UIAnimEase::EaseOut:
        return 1 - (1 - t) * (1 - t);
    case UIAnimEase::EaseInOut:
        return t * t * (3 - 2 * t);
    case UIAnimEase::Step:
        return t >= 1 ? 1.0f : 0.0f;
    }
    return t;
}

// Holds the first value before the first key and the last one after the last key. With no keys it
// leaves out untouched, so the caller must have filled it. The keys must be in time order.
void UIAnimationClip::Evaluate(const Curve& curve, float t, float out[4]) {
    const auto& k = curve.keys;
    if (k.empty())
        return;
    if (t <= k.front().time) {
        std::copy(k.front().value, k.front().value + 4, out);
        return;
    }
    if (t >= k.back().time) {
        std::copy(k.back().value, k.back().value + 4, out);
        return;
    }
    // Finds the first key at or after t, which lies strictly between the end keys here. With keys
    // at 0, 1 and 3, t = 2 picks the pair 1 and 3, halfway. Two inner keys at the same time make a
    // jump: the first one's value at that time, then a start from the second.
    size_t i = 1;
    while (i < k.size() && k[i].time < t)
        ++i;
    const Key& a = k[i - 1];
    const Key& b = k[i];
    const float span = b.time - a.time;
    // The ease belongs to the key being approached. Active ignores it and steps, so it stays 0 or
    // 1 instead of passing through fractions.
    const UIAnimEase ease = curve.property == UIAnimProperty::Active ? UIAnimEase::Step : b.ease;
    const float s = Ease(ease, span > 0 ? (t - a.time) / span : 1.0f);
    for (int j = 0; j < 4; ++j)
        out[j] = a.value[j] + (b.value[j] - a.value[j]) * s;
}

namespace {

struct PropertyName {
    const char* name;
    UIAnimProperty property;
};
// A new property also needs a case in ReadValue, or its keys are refused, and a place in the list
// Parse prints for an unknown name.
constexpr PropertyName kProperties[] = {{"anchoredPosition", UIAnimProperty::AnchoredPosition},
                                        {"sizeDelta", UIAnimProperty::SizeDelta},
                                        {"localScale", UIAnimProperty::LocalScale},
                                        {"color", UIAnimProperty::Color},
                                        {"alpha", UIAnimProperty::Alpha},
                                        {"groupAlpha", UIAnimProperty::GroupAlpha},
                                        {"active", UIAnimProperty::Active}};

// The count must match exactly. A failure partway can leave the first numbers written, so out
// counts only when this returns true.
bool ReadNumbers(const json& v, float* out, size_t n) {
    if (!v.is_array() || v.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!ContentJson::Float(v[i], &out[i]))
            return false;
    return true;
}

// Reads a key's value for the property; what it expected when it cannot.
const char* ReadValue(UIAnimProperty p, const json& v, float out[4]) {
    switch (p) {
    case UIAnimProperty::AnchoredPosition:
    case UIAnimProperty::SizeDelta:
        return ReadNumbers(v, out, 2) ? nullptr : "[x, y]";
    case UIAnimProperty::LocalScale:
        // One number scales all three axes: 1.5 is read as [1.5, 1.5, 1.5].
        if (v.is_number()) {
            out[0] = out[1] = out[2] = v.get<float>();
            return nullptr;
        }
        return ReadNumbers(v, out, 3) ? nullptr : "[x, y, z] or a number";
    case UIAnimProperty::Color: {
        Color c;
        // A string that is not a hex colour falls through to the array reads, which refuse it.
        if (v.is_string() && Color::FromHex(v.get<std::string>(), c)) {
            out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
            return nullptr;
        }
        if (ReadNumbers(v, out, 4))
            return nullptr;
        // Three numbers mean an opaque colour.
        if (ReadNumbers(v, out, 3)) {
            out[3] = 1;
            return nullptr;
        }
        return "[r, g, b, a] or \"#RRGGBBAA\"";
    }
    case UIAnimProperty::Alpha:
    case UIAnimProperty::GroupAlpha:
        if (!ContentJson::Float(v, &out[0]))
            return "a number within \u00b11e9";
        return nullptr;
    case UIAnimProperty::Active:
        if (!v.is_boolean())
            return "true or false";
        out[0] = v.get<bool>() ? 1.0f : 0.0f;
        return nullptr;
    }
    return "a value";
}

// An unknown name leaves out alone, so the key keeps the ease it had.
bool ReadEase(const json& v, UIAnimEase& out) {
    if (!v.is_string())
        return false;
    const std::string s = v.get<std::string>();
    if (s == "linear")
        out = UIAnimEase::Linear;
    else if (s == "easeIn")
        out = UIAnimEase::EaseIn;
    else if (s == "easeOut")
        out = UIAnimEase::EaseOut;
    else if (s == "easeInOut")
        out = UIAnimEase::EaseInOut;
    else if (s == "step")
        out = UIAnimEase::Step;
    else
        return false;
    return true;
}

} // namespace

// Returns null when the root is not an object or "curves" is not an array; an empty array still
// makes a clip. The file name serves only the error messages.
std::shared_ptr<UIAnimationClip> UIAnimationClip::Parse(std::string_view text, const std::string& file) {
    std::string syntax;
    const json tree = ContentJson::Parse(text, &syntax);
    if (tree.is_discarded() || !tree.is_object()) {
        ContentError::ReportMessage(file,
                                    "is not a JSON object" + (syntax.empty() ? "" : " (" + syntax + ")"));
        return nullptr;
    }
    auto clip = std::make_shared<UIAnimationClip>();
    if (auto n = tree.find("name"); n != tree.end() && n->is_string())
        clip->name = n->get<std::string>();
    if (auto l = tree.find("loop"); l != tree.end()) {
        if (l->is_boolean())
            clip->loop = l->get<bool>();
        else
            ContentError::Report(file, ".loop", "true or false", ContentJson::Describe(*l));
    }
    auto curves = tree.find("curves");
    if (curves == tree.end() || !curves->is_array()) {
        ContentError::Report(file, ".curves", "an array of curves",
                             curves == tree.end() ? "nothing" : ContentJson::Describe(*curves));
        return nullptr;
    }
    float lastKey = 0;
    for (size_t i = 0; i < curves->size(); ++i) {
        const json& c = (*curves)[i];
        const std::string at = ".curves[" + std::to_string(i) + "]";
        Curve curve;
        // The test for the key comes before the indexing because a const json object must not be
        // indexed by a key it lacks.
        if (!c.is_object() || !c.contains("property") || !c["property"].is_string()) {
            ContentError::Report(file, at + ".property", "a property name", ContentJson::Describe(c));
            continue;
        }
        const std::string prop = c["property"].get<std::string>();
        const auto found = std::find_if(std::begin(kProperties), std::end(kProperties),
                                        [&](const PropertyName& p) { return prop == p.name; });
        if (found == std::end(kProperties)) {
            ContentError::Report(
                file, at + ".property",
                "anchoredPosition, sizeDelta, localScale, color, alpha, groupAlpha or active",
                "\"" + prop + "\"");
            continue;
        }
        curve.property = found->property;
        // A path of the wrong type is reported but the curve stays, with an empty path, the same
        // as "." or none.
        if (auto p = c.find("path"); p != c.end()) {
            if (p->is_string())
                curve.path = p->get<std::string>();
            else
                ContentError::Report(file, at + ".path", "a child path", ContentJson::Describe(*p));
        }
        if (curve.path == ".")
            curve.path.clear();
        const auto keys = c.find("keys");
        if (keys == c.end() || !keys->is_array() || keys->empty()) {
            ContentError::Report(file, at + ".keys", "an array of keys",
                                 keys == c.end() ? "nothing" : ContentJson::Describe(*keys));
            continue;
        }
        for (size_t k = 0; k < keys->size(); ++k) {
            const json& kj = (*keys)[k];
            const std::string kat = at + ".keys[" + std::to_string(k) + "]";
            Key key;
            double time = 0;
            if (!kj.is_object() || !kj.contains("time") ||
                !ContentJson::NumberWithin(kj["time"], 0, 1e6, &time)) {
                ContentError::Report(file, kat + ".time", "a time in seconds, 0 to 1e6",
                                     ContentJson::Describe(kj));
                continue;
            }
            key.time = static_cast<float>(time);
            const char* expected =
                kj.contains("value") ? ReadValue(curve.property, kj["value"], key.value) : "a value";
            if (expected) {
                ContentError::Report(file, kat + ".value", expected,
                                     kj.contains("value") ? ContentJson::Describe(kj["value"]) : "nothing");
                continue;
            }
            // A bad ease costs only the ease; the key is still added.
            if (auto e = kj.find("ease"); e != kj.end() && !ReadEase(*e, key.ease))
                ContentError::Report(file, kat + ".ease", "linear, easeIn, easeOut, easeInOut or step",
                                     ContentJson::Describe(*e));
            curve.keys.push_back(key);
        }
        // Dropping a curve whose keys were all refused keeps back() below valid.
        if (curve.keys.empty())
            continue;
        // Stable, so keys with equal times keep their file order, which decides the two sides of a
        // jump.
        std::stable_sort(curve.keys.begin(), curve.keys.end(),
                         [](const Key& a, const Key& b) { return a.time < b.time; });
        lastKey = std::max(lastKey, curve.keys.back().time);
        clip->curves.push_back(std::move(curve));
    }
    // The last key of the longest curve sets the length unless the file gives a valid one. With
    // keys up to 2 and a duration of 3, the final values hold from 2 to 3.
    clip->duration = lastKey;
    if (auto d = tree.find("duration"); d != tree.end()) {
        if (double duration = 0; ContentJson::NumberWithin(*d, 0, 1e6, &duration))
            clip->duration = static_cast<float>(duration);
        else
            ContentError::Report(file, ".duration", "a time in seconds, 0 to 1e6", ContentJson::Describe(*d));
    }
    return clip;
}

// Later calls do nothing once a loader is registered.
void UIAnimationClip::RegisterLoader() {
    if (Resources::HasLoader(typeid(UIAnimationClip)))
        return;
    Resources::RegisterLoader(
        typeid(UIAnimationClip), {".json"},
        [](const std::string& file, const std::string& path) -> std::shared_ptr<Asset> {
            std::string text;
            if (!OutsideFile::ReadContent(file, path + ".json", OutsideFile::kContentBytes, &text))
                return nullptr;
            auto clip = Parse(text, path + ".json");
            // A clip without a name takes the last part of its path, so "ui/clips/FadeIn" becomes
            // "FadeIn". Parse called directly leaves the name empty.
            if (clip && clip->name.empty()) {
                const size_t slash = path.find_last_of('/');
                clip->name = slash == std::string::npos ? path : path.substr(slash + 1);
            }
            return clip;
        });
}

/*
 * Plays one clip at a time by evaluating its curves and writing the values into the target
 * objects' components. PlayClip resolves the curve paths into m_targets, one entry per curve in
 * curve order, and shows time 0; Update then advances the clock and samples until the clip ends.
 * Stop clears clip, targets and time together and also runs from OnDisable, so a curve that hides
 * this object can end playback in the middle of a call.
 */
#include "platform/ui/UIAnimation.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace {

// An empty path means this object itself; a path that finds nothing gives null.
GameObject* TargetOf(const Component& self, const std::string& path) {
    if (path.empty())
        return self.gameObject();
    Transform* t = self.transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

// A target that lacks the component a property needs is left unchanged without a message.
void Apply(GameObject& go, UIAnimProperty property, const float v[4]) {
    switch (property) {
    case UIAnimProperty::AnchoredPosition:
        if (auto* rt = go.GetComponent<RectTransform>())
            rt->anchoredPosition = Vector2(v[0], v[1]);
        break;
    case UIAnimProperty::SizeDelta:
        if (auto* rt = go.GetComponent<RectTransform>())
            rt->sizeDelta = Vector2(v[0], v[1]);
        break;
    case UIAnimProperty::LocalScale:
        go.transform()->SetLocalScale(Vector3(v[0], v[1], v[2]));
        break;
    case UIAnimProperty::Color:
        if (auto* g = go.GetComponent<Graphic>())
            g->color = Color(v[0], v[1], v[2], v[3]);
        break;
    case UIAnimProperty::Alpha:
        if (auto* g = go.GetComponent<Graphic>())
            g->color.a = v[0];
        break;
    case UIAnimProperty::GroupAlpha:
        if (auto* g = go.GetComponent<CanvasGroup>())
            g->alpha = v[0];
        break;
    case UIAnimProperty::Active:
        // Values above 0.5 mean active, so exactly 0.5 is inactive. SetActive is called only when
        // the state differs, not on every sample.
        if (go.activeSelf() != (v[0] > 0.5f))
            go.SetActive(v[0] > 0.5f);
        break;
    }
}

} // namespace

void UIAnimation::Awake() {
    // Room for the longest clip's targets now, so that a clip played mid-race takes no memory.
    size_t most = 0;
    for (const auto& c : clips)
        if (c)
            most = std::max(most, c->curves.size());
    m_targets.reserve(most);
}

bool UIAnimation::Play(const std::string& clipName) {
    // The first clip with a matching name wins. When none matches, whatever is playing carries on.
    for (const auto& c : clips)
        if (c && c->name == clipName) {
            PlayClip(c);
            return true;
        }
    Debug::Log("UIAnimation on '" + gameObject()->name() + "': no clip named '" + clipName + "'");
    return false;
}

void UIAnimation::PlayClip(std::shared_ptr<UIAnimationClip> clip) {
    m_clip = std::move(clip);
    m_time = 0;
    m_targets.clear();
    // A null clip therefore leaves the component idle.
    if (!m_clip)
        return;
    m_targets.reserve(m_clip->curves.size());
    // Unresolved paths are stored too, as null, to keep the target indexes in step with the
    // curves.
    for (const auto& curve : m_clip->curves)
        m_targets.emplace_back(TargetOf(*this, curve.path));
    // The first values show at once, not a frame late. Hold the clip: a curve may deactivate
    // this object, which stops the animation.
    const std::shared_ptr<UIAnimationClip> playing = m_clip;
    Sample(*playing, 0);
}

void UIAnimation::Stop() {
    m_clip.reset();
    m_targets.clear();
    m_time = 0;
}

void UIAnimation::Sample(const UIAnimationClip& clip, float t) {
    // The cached targets belong to the playing clip; for another clip each path is looked up
    // afresh.
    const bool cached = m_clip.get() == &clip && m_targets.size() == clip.curves.size();
    for (size_t i = 0; i < clip.curves.size(); ++i) {
        const auto& curve = clip.curves[i];
        // A curve that deactivates this object stops the animation and empties the cache.
        GameObject* go = !cached                ? TargetOf(*this, curve.path)
                         : i < m_targets.size() ? m_targets[i].Get()
                                                : nullptr;
        if (!go)
            continue;
        float v[4] = {0, 0, 0, 0};
        UIAnimationClip::Evaluate(curve, t, v);
        Apply(*go, curve.property, v);
    }
}

void UIAnimation::OnEnable() {
    // OnDisable has cleared any earlier playback, so each enabling starts this clip from time 0.
    if (!playOnEnable.empty())
        Play(playOnEnable);
}

void UIAnimation::OnDisable() {
    Stop();
}

void UIAnimation::Update() {
    if (!m_clip)
        return;
    // Keeps the clip alive through this call, as sampling may reset m_clip.
    const std::shared_ptr<UIAnimationClip> playing = m_clip;
    m_time += unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    const float duration = playing->duration;
    if (playing->loop && duration > 0) {
        // Keeps the overshoot so that loops do not drift: with a duration of 2, a time of 4.5
        // becomes 0.5. A looping clip whose duration is not positive skips this branch and ends at
        // once.
        m_time = std::fmod(m_time, duration);
        Sample(*playing, m_time);
        return;
    }
    if (m_time < duration) {
        Sample(*playing, m_time);
        return;
    }
    // The end: land exactly on the last values, then tell whoever waits for it.
    const std::shared_ptr<UIAnimationClip> finished = playing;
    Sample(*finished, duration);
    if (m_clip && m_clip != finished)
        return; // the last values started another clip
    // Finished even when its last key hid this object (which already stopped it).
    Stop();
    // Playback is already stopped here, so a clip started by a callback is not cleared afterwards.
    // The list is copied because a callback may change it.
    const std::vector<MethodBinding> bindings = onFinished;
    for (const MethodBinding& b : bindings)
        b.Invoke();
    // Copied after the bindings ran, so listeners they added are called as well.
    const auto listeners = m_listeners;
    for (const auto& l : listeners)
        if (l)
            l(finished->name);
}

void UIAnimation::Reflect(Reflector& r) {
    r.Field("clips", &UIAnimation::clips);
    r.Field("playOnEnable", &UIAnimation::playOnEnable);
    r.Field("unscaledTime", &UIAnimation::unscaledTime);
    r.Field("onFinished", &UIAnimation::onFinished);
    r.Method("Play", &UIAnimation::PlayByName);
    r.Method("Stop", &UIAnimation::Stop);
}

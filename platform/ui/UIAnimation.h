#pragma once
// Plays UI animation clips on its object and the children the clips name. One clip plays at a
// time; playing another replaces it. A clip that does not loop stops on its last values and then
// runs onFinished (template bindings) and the code listeners. Runs on unscaled time by default,
// so pause screens animate while the game is paused.

#include "platform/core/Component.h"
#include "platform/core/MethodBinding.h"
#include "platform/core/Ref.h"
#include "platform/ui/UIAnimationClip.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIAnimation final : public Component {
public:
    std::vector<std::shared_ptr<UIAnimationClip>> clips;
    // A clip to play whenever the object becomes active; "" plays nothing.
    std::string playOnEnable;
    bool unscaledTime = true;
    std::vector<MethodBinding> onFinished;

    // By clip name; false (and a log line) when there is no such clip.
    bool Play(const std::string& clipName);
    void PlayClip(std::shared_ptr<UIAnimationClip> clip);
    void Stop();
    // Registered for bindings: a button can start a clip.
    void PlayByName(const std::string& clipName) { Play(clipName); }
    bool isPlaying() const { return m_clip != nullptr; }
    bool IsPlaying(const std::string& clipName) const { return m_clip && m_clip->name == clipName; }
    float time() const { return m_time; }
    // Applies the clip's values at time t without playing it.
    void Sample(const UIAnimationClip& clip, float t);

    void AddFinishedListener(std::function<void(const std::string& clipName)> listener) {
        m_listeners.push_back(std::move(listener));
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    static void Reflect(Reflector& r);

private:
    std::shared_ptr<UIAnimationClip> m_clip;
    std::vector<Ref<GameObject>> m_targets; // one per curve of m_clip
    float m_time = 0;
    std::vector<std::function<void(const std::string&)>> m_listeners;
};

#pragma once
// A fresh engine per test on the core fixture assets (tests/fixtures/core/assets), with probe
// components that write every hook they receive into one shared log.

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/TextAsset.h"
#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#define CORE_ASSETS GHOSTRIDGE_TEST_FIXTURES "/core/assets"

// Records each hook as "Hook@frame" under its label; FixedUpdate and Update also run an
// optional action so a test can act from inside a given point of the frame.
class CoreProbe : public Component {
public:
    struct Entry {
        std::string label;
        std::string what;
    };
    static inline std::vector<Entry> log;
    static std::vector<std::string> Events(const std::string& label) {
        std::vector<std::string> out;
        for (const Entry& e : log)
            if (e.label == label)
                out.push_back(e.what);
        return out;
    }

    // AddComponent wakes the probe at once, so the label has to be known before that.
    static inline std::string nextLabel = "probe";
    CoreProbe() : label(nextLabel) {}

    std::string label;
    int value = 0;
    std::function<void()> onUpdate;
    std::function<void()> onFixedUpdate;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override {
        Note("FixedUpdate");
        if (onFixedUpdate)
            onFixedUpdate();
    }
    void Update() override {
        Note("Update");
        if (onUpdate)
            onUpdate();
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    void Bump() { ++value; }
    void Add(int n) { value += n; }
    void SetLabel(const std::string& s) { label = s; }

    static void Reflect(Reflector& r) {
        r.Field("label", &CoreProbe::label);
        r.Field("value", &CoreProbe::value);
        r.Method("Bump", &CoreProbe::Bump);
        r.Method("Add", &CoreProbe::Add);
        r.Method("SetLabel", &CoreProbe::SetLabel);
    }

private:
    void Note(const char* hook) {
        log.push_back({label, std::string(hook) + "@" + std::to_string(Time::frameCount())});
    }
};

// References as templates and scenes set them.
class RefHolder : public Component {
public:
    Ref<GameObject> self;
    Ref<CoreProbe> other;
    Ref<GameObject> object;
    std::vector<Ref<Component>> list;
    static void Reflect(Reflector& r) {
        r.Field("self", &RefHolder::self);
        r.Field("other", &RefHolder::other);
        r.Field("object", &RefHolder::object);
        r.Field("list", &RefHolder::list);
    }
};

// Method bindings as buttons hold them.
class Binder : public Component {
public:
    MethodBinding click;
    std::vector<MethodBinding> clicks;
    static void Reflect(Reflector& r) {
        r.Field("click", &Binder::click);
        r.Field("clicks", &Binder::clicks);
    }
};

inline void RegisterCoreProbes() {
    ComponentRegistry::Register<CoreProbe>("CoreProbe");
    ComponentRegistry::Register<RefHolder>("RefHolder");
    ComponentRegistry::Register<Binder>("Binder");
}

inline EngineOptions CoreOptions(const std::string& assets = CORE_ASSETS) {
    EngineOptions o;
    o.assetsPath = assets;
    o.openLogFile = false;
    return o;
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        Debug::ClearLines();
        CoreProbe::log.clear();
        RegisterCoreProbes();
        engine = std::make_unique<Engine>(CoreOptions());
    }
    void TearDown() override {
        engine.reset();
        Debug::SetEchoToStderr(true);
    }

    // A probe on a new root object of the active scene.
    static CoreProbe* NewProbe(const std::string& label, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(label, parent);
        CoreProbe::nextLabel = label;
        auto* p = go->AddComponent<CoreProbe>();
        CoreProbe::nextLabel = "probe";
        return p;
    }
    static size_t LinesContaining(const std::string& part) {
        const auto lines = Debug::Lines();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        }));
    }

    std::unique_ptr<Engine> engine;
};

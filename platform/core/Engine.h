#pragma once
// The engine: owns the scenes, drives the frame loop and keeps the per-frame dispatch lists.
// One engine exists at a time; the static front ends (Time, SceneManager, Resources, ...) reach
// it through Engine::Current(). Tests make one per test and drive it with a virtual clock.

#include "platform/core/Coroutine.h"
#include "platform/core/EngineModule.h"
#include "platform/core/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AsyncOperation;
class Component;
class GameObject;
class Scene;
class SceneLoad;

struct EngineOptions {
    std::string assetsPath; // "" picks GHOSTRIDGE_ASSETS, then the installed or source assets
    // Searched after assetsPath. Empty picks GHOSTRIDGE_GENERATED_ASSETS, then the build's own
    // generated folder when running from the build tree.
    std::vector<std::string> generatedAssetsPaths;
    std::string dataPath;                  // player data folder; "" keeps preferences in memory only
    bool openLogFile = true;               // write ghostridge.log into dataPath
    float virtualFrameTime = 1.0f / 60.0f; // frame length of RunFrames/RunSeconds
    // A background scene load still reads and parses on a loading thread, but the frame in which
    // it was started waits for it at its end, so headless runs and tests are the same every time.
    // The windowed game turns this off and lets the load finish over as many frames as it takes.
    bool waitForBackgroundLoads = true;
    // No renderer will ever draw (headless runs): components that only feed the picture (the
    // visible wheels, the shadow's fit, particle motion, the ghost's springs) skip that work.
    // Nothing the game, the physics or the clock sees may depend on it.
    bool drawsNothing = false;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current() { return s_current; }

    // Modules are called in the order they were added.
    void AddModule(std::unique_ptr<EngineModule> module);
    template <class T> T* FindModule() const {
        for (const auto& m : m_modules)
            if (auto* t = dynamic_cast<T*>(m.get()))
                return t;
        return nullptr;
    }

    // One whole frame of the given real length (scaled by the time scale for game time).
    void Frame(double deltaSeconds);
    void RunFrames(int frames);
    void RunSeconds(double seconds);
    void RequestQuit() { m_quit = true; }
    // Off: frames run without the draw step (the renderer and the UI's draw list), so a script can
    // race to a finish on a software rasteriser quickly and draw only the frame it photographs.
    void SetDrawing(bool drawing) { m_drawing = drawing; }
    bool drawing() const { return m_drawing; }
    // Asked when the OS or the window asks to quit (not for RequestQuit): false keeps running,
    // so a tool can ask about unsaved work first and quit itself with RequestQuit.
    void SetQuitGuard(std::function<bool()> guard) { m_quitGuard = std::move(guard); }
    bool quitRequested() const;

    // Called on the main thread by a driver each frame before Frame (scripts, tools).
    void AddFrameHook(std::function<void()> hook) { m_frameHooks.push_back(std::move(hook)); }

    const EngineOptions& options() const { return m_options; }

    // Where the last frame's time went on the game thread, in milliseconds, by step of the frame
    // order; the components' Starts (wherever in the frame they ran) and the end of frame's scene
    // switch (a scene's objects built and woken) on their own. Kept while SetFrameTiming is on
    // (benchmarks); off, a frame reads no clock for it (a headless race step is a few microseconds).
    void SetFrameTiming(bool on) { m_timeFrames = on; }
    struct FrameTimes {
        double begin = 0, fixed = 0, starts = 0, update = 0, draw = 0, end = 0, sceneInstall = 0;
    };
    const FrameTimes& lastFrameTimes() const { return m_frameTimes; }
    // Called after each Start with the time it took (benchmarks split a heavy frame by component).
    void SetStartTimer(std::function<void(const Component&, double ms)> timer) {
        m_startTimer = std::move(timer);
    }
    // True when the current engine draws nothing; see EngineOptions::drawsNothing.
    static bool DrawsNothing() { return s_current && s_current->m_options.drawsNothing; }

    // --- scenes
    Scene* activeScene() const { return m_active; }
    Scene* dontDestroyScene() const { return m_dontDestroy.get(); }
    std::vector<Scene*> loadedScenes() const;
    void RequestSceneLoad(int buildIndex);
    std::shared_ptr<AsyncOperation> RequestSceneLoadAsync(int buildIndex);
    // Builds the scene now (tests and the first scene at start-up).
    bool LoadSceneNow(int buildIndex);
    void DontDestroyOnLoad(GameObject* root);

    // --- object bookkeeping, used by GameObject and Component
    void OnComponentAdded(Component* c);
    // Brings Awake/OnEnable/OnDisable in line with the effective activity of a component, or
    // of every component in an object's subtree.
    void SyncComponent(Component* c);
    void SyncActivation(GameObject* go);
    void Destroy(Object* object, float delay = 0);
    void DestroyImmediate(Object* object);

    // --- coroutines and timed calls
    CoroutineId StartCoroutine(Component* owner, Coroutine routine);
    void StopCoroutine(CoroutineId id);
    void StopCoroutines(const Component* owner);
    bool IsRoutineRunning(CoroutineId id) const;
    void Invoke(Component* owner, std::string key, std::function<void()> call, float delay, float repeat);
    void CancelInvoke(const Component* owner, std::string_view key, bool all);
    bool IsInvoking(const Component* owner, std::string_view key) const;

    // Components in creation order (destroyed ones already removed); for finders.
    template <class F> void ForEachComponent(F&& f) const {
        for (Component* c : m_components)
            if (c)
                f(c);
    }

private:
    struct Routine;
    struct Timer;
    struct PendingDestroy {
        ObjectHandle handle;
        double at; // game time; 0 = end of this frame
    };

    void FixedStep();
    void RunStarts();
    void ResumeRoutines(WaitKind phase);
    bool Resume(Routine& r);
    void RunTimers();
    void EndFrame();
    void ProcessDestroys();
    void DestroyNow(Object* object);
    void DestroyGameObjectNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void CompactLists();
    void ForgetComponent(Component* c);
    void FinishSceneSwitch();
    void UnloadScene(Scene& scene);
    bool InstallScene(int buildIndex, std::shared_ptr<class Template> source);

    static inline Engine* s_current = nullptr;

    EngineOptions m_options;
    std::vector<std::unique_ptr<EngineModule>> m_modules;
    std::vector<std::function<void()>> m_frameHooks;
    std::function<bool()> m_quitGuard;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    std::unique_ptr<Scene> m_dontDestroy;
    Scene* m_active = nullptr;

    std::vector<Component*> m_components; // creation order; null where destroyed
    // The same order, only the components whose type overrides FixedUpdate, Update, LateUpdate.
    std::vector<Component*> m_hookLists[3];
    struct ActivationScratch {
        std::vector<Ref<GameObject>> objects;
        std::vector<Ref<Component>> components;
    };
    // One per nesting depth of SyncActivation, each kept where it is while deeper ones are added.
    std::vector<std::unique_ptr<ActivationScratch>> m_activationScratch;
    size_t m_activationDepth = 0;
    std::vector<Ref<Component>> m_pendingStart;
    std::vector<std::unique_ptr<Routine>> m_routines;
    std::vector<std::unique_ptr<Timer>> m_timers;
    // Timers that have fired or been cancelled, kept for the next Invoke: a star's effect
    // starting its self-destruct timer mid-race allocates nothing.
    std::vector<std::unique_ptr<Timer>> m_spareTimers;
    static constexpr size_t kSpareTimers = 32;
    std::vector<PendingDestroy> m_destroyQueue;
    std::vector<GameObject*> m_destroyMarks;
    std::vector<std::unique_ptr<std::vector<Ref<GameObject>>>> m_destroyScratch; // one per depth
    size_t m_destroyDepth = 0;
    uint64_t m_nextRoutineId = 1;
    double m_fixedAccumulator = 0;
    bool m_componentsDirty = false;
    size_t m_startsCheckedSize = 0;      // what RunStarts saw last: the waiting list's size
    uint64_t m_startsCheckedVersion = 0; // and the hierarchy version
    bool m_quit = false;
    bool m_drawing = true;
    FrameTimes m_frameTimes;
    FrameTimes m_building; // the frame under way's
    bool m_timeFrames = false;
    std::function<void(const Component&, double)> m_startTimer;

    int m_requestedScene = -1;
    std::shared_ptr<SceneLoad> m_asyncLoad;
    std::vector<std::shared_ptr<SceneLoad>> m_queuedLoads; // asked for while another was loading
};

// Global helpers in the classic engine style.
void Destroy(Object* object, float delay = 0);
void DestroyImmediate(Object* object);
void DontDestroyOnLoad(GameObject* root);

#include "platform/core/GameObject.h"

// The first component of type T in creation order, on an active object unless includeInactive.
template <class T> T* FindObjectOfType(bool includeInactive = false) {
    T* found = nullptr;
    if (Engine* e = Engine::Current())
        e->ForEachComponent([&](Component* c) {
            if (found || c->isDestroying())
                return;
            if (auto* t = dynamic_cast<T*>(c); t && (includeInactive || c->gameObject()->activeInHierarchy()))
                found = t;
        });
    return found;
}
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    if (Engine* e = Engine::Current())
        e->ForEachComponent([&](Component* c) {
            if (auto* t = dynamic_cast<T*>(c);
                t && !c->isDestroying() && (includeInactive || c->gameObject()->activeInHierarchy()))
                out.push_back(t);
        });
    return out;
}

/*
 * Drives the game frame by frame: each Frame advances the clocks, then runs fixed steps, Starts,
 * Updates, routines, timers, LateUpdates, drawing and the end-of-frame work. Components enter the
 * dispatch lists through OnComponentAdded and get Awake, OnEnable and OnDisable from
 * SyncComponent. Hooks may create or destroy objects in the middle of a pass, so lists are walked
 * by index, leaving components are nulled in place, and the gaps are closed in EndFrame. Ordinary
 * destroys and scene switches wait for EndFrame too, in that order. The global functions at the
 * end forward to the current engine.
 */
#include "platform/core/Engine.h"

#include "platform/core/AtomicFile.h"

#include "platform/core/Application.h"
#include "platform/core/AsyncOperation.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/ContentError.h"
#include "platform/core/Debug.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Resources.h"
#include "platform/core/SaveWriter.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoad.h"
#include "platform/core/SceneManager.h"
#include "platform/core/StaticReset.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/UrlLauncher.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>

// A started coroutine, whose frame belongs to the engine through the handle. The handle is set to
// null once the frame is destroyed. Stopping a routine only sets finished; the entry stays until
// ResumeRoutines drops it, because that list may be in the middle of a walk.
struct Engine::Routine {
    CoroutineId id;
    Ref<Component> owner;
    Coroutine::Handle handle;
    int waitFrame = 0; // the frame of its last step: NextFrame means a later one
    bool finished = false;
};

// A pending Invoke. RunTimers puts spent timers aside for reuse, so Invoke has to set each field
// again; one it forgot would carry over from the previous use.
struct Engine::Timer {
    Ref<Component> owner;
    std::string key;
    std::function<void()> call;
    // Scaled game time in seconds, so timers stand still while the time scale is 0.
    double at = 0;
    float repeat = -1; // below 0: once
    bool cancelled = false;
};

namespace {
// The environment variable wins, then the installed folder, then the folder named at build time or
// a relative one. An empty variable counts as unset, and only the installed folder is checked for
// existence.
std::string DefaultAssetsPath() {
    if (const char* env = std::getenv("GHOSTRIDGE_ASSETS"); env && *env)
        return env;
    // Installed layout: <prefix>/bin/ghostridge and <prefix>/share/ghostridge/assets.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Going up twice takes off the program name and its bin folder: /usr/bin/ghostridge gives
        // /usr/share/ghostridge/assets.
        const auto installed = exe.parent_path().parent_path() / "share" / "ghostridge" / "assets";
        if (std::filesystem::is_directory(installed, ec))
            return installed.string();
    }
#ifdef GHOSTRIDGE_SOURCE_ASSETS
    return GHOSTRIDGE_SOURCE_ASSETS;
#else
    return "assets";
#endif
}

bool IsSourceAssets(const std::string& path) {
#ifdef GHOSTRIDGE_SOURCE_ASSETS
    std::error_code ec;
    // Compares what the paths lead to and not their spelling, so a symbolic link to the source
    // folder matches as well. A path that does not exist sets ec and gives false.
    return std::filesystem::equivalent(path, GHOSTRIDGE_SOURCE_ASSETS, ec);
#else
    (void)path;
    return false;
#endif
}

// A folder from the environment is taken unchecked, while the one fixed at build time counts only
// if it exists. The result may be empty.
std::vector<std::string> DefaultGeneratedAssetsPaths() {
    if (const char* env = std::getenv("GHOSTRIDGE_GENERATED_ASSETS"); env && *env)
        return {env};
#ifdef GHOSTRIDGE_GENERATED_ASSETS
    std::error_code ec;
    if (std::filesystem::is_directory(GHOSTRIDGE_GENERATED_ASSETS, ec))
        return {GHOSTRIDGE_GENERATED_ASSETS};
#endif
    return {};
}
} // namespace

// The resets run before the asset roots, the log and the preferences are set up, so that they do
// not undo what this constructor puts in place. The scenes come last.
Engine::Engine(EngineOptions options) : m_options(std::move(options)) {
    s_current = this;
    // A write past the file-size limit (ulimit -f) then fails with EFBIG and goes through each
    // writer's own error path, instead of killing the game in the middle of a line.
    ::signal(SIGXFSZ, SIG_IGN);
    // A new engine starts like a new process: every static piece of engine and game state
    // goes back to its first-start value.
    StaticReset::RunAll();
    Time::Reset();
    ContentError::Reset();
    Resources::Reset();
    SceneManager::Reset();

    // Generated content belongs to the game's own assets: a test's fixture folder gets none
    // unless it asks for it.
    const bool gameAssets = m_options.assetsPath.empty() || IsSourceAssets(m_options.assetsPath);
    // gameAssets is worked out before this line, because once the default is filled in, an omitted
    // path can no longer be told from a given one.
    if (m_options.assetsPath.empty())
        m_options.assetsPath = DefaultAssetsPath();
    Resources::SetRoot(m_options.assetsPath);
    if (m_options.generatedAssetsPaths.empty() && gameAssets)
        m_options.generatedAssetsPaths = DefaultGeneratedAssetsPaths();
    Resources::SetExtraRoots(m_options.generatedAssetsPaths);
    Application::SetDataPath(m_options.assetsPath);
    // The folder is created first because the log and the preferences are opened inside it.
    // Without a data path no log file is opened here.
    if (!m_options.dataPath.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(m_options.dataPath, ec);
        Application::SetPersistentDataPath(m_options.dataPath);
        if (m_options.openLogFile)
            Debug::OpenLogFile((std::filesystem::path(m_options.dataPath) / "ghostridge.log").string());
        // Saves killed part way (prefs, replays) leave temporaries; their writers are gone now.
        if (const int swept = AtomicFile::RemoveStaleTempsUnder(m_options.dataPath); swept > 0)
            Debug::LogDeveloper("Data folder: removed " + std::to_string(swept) +
                                " temporary file(s) of unfinished saves");
        PlayerPrefs::Open((std::filesystem::path(m_options.dataPath) / "prefs.json").string());
    } else {
        PlayerPrefs::Open("");
    }
    const std::string settings =
        (std::filesystem::path(m_options.assetsPath) / "ProjectSettings.json").string();
    ProjectSettings::Reset();
    // Missing is allowed (test folders have none); anything else that stands in its way (a folder, a
    // symlink loop, no permission) is one content error from the reader, not an exception.
    std::error_code settingsError;
    // The status of the link itself is asked for, so a dangling symbolic link counts as present
    // and is reported by the reader. A failed lookup for another reason gives a type other than
    // not_found and goes to the reader as well.
    if (std::filesystem::symlink_status(settings, settingsError).type() !=
        std::filesystem::file_type::not_found)
        ProjectSettings::Load(settings);

    // This scene is held apart from m_scenes, so InstallScene can unload and clear that whole list
    // without touching the objects that are to survive.
    m_dontDestroy = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    m_scenes.push_back(std::make_unique<Scene>("Untitled", -1));
    m_active = m_scenes.back().get();

    // RunTimers refills the spare list only up to kSpareTimers, so this reservation covers it for
    // good.
    m_timers.reserve(kSpareTimers);
    m_spareTimers.reserve(kSpareTimers);
    for (size_t i = 0; i < 8; ++i)
        m_spareTimers.push_back(std::make_unique<Timer>());
}

// Objects are torn down while the modules, the preferences and the log still exist, because
// OnDisable and OnDestroy run here and may use them. s_current is cleared last, so global Destroy
// calls from those hooks still find an engine.
Engine::~Engine() {
    // Shut-down: the loaded scenes first, then the objects that survive scene loads.
    for (auto& s : m_scenes)
        UnloadScene(*s);
    m_scenes.clear();
    m_active = nullptr;
    UnloadScene(*m_dontDestroy);
    m_dontDestroy.reset();
    // Unloading only marked the routines as finished. No further ResumeRoutines pass will come to
    // free their frames, so it is done here.
    for (auto& r : m_routines)
        if (r->handle)
            r->handle.destroy();
    m_routines.clear();
    m_modules.clear();
    PlayerPrefs::Close();
    // Replays and leaderboards still on their way to the disk get the same little while.
    SaveWriter::FlushForExit(SaveWriter::kExitWait);
    Debug::CloseLogFile();
    Resources::Reset();
    // If another engine has become current in the meantime, it stays current.
    if (s_current == this)
        s_current = nullptr;
}

// Modules are called in the order they were added, in each phase of the frame.
void Engine::AddModule(std::unique_ptr<EngineModule> module) {
    m_modules.push_back(std::move(module));
}

bool Engine::quitRequested() const {
    return m_quit || Application::quitRequested();
}

// The scene of surviving objects comes last. The engine owns the scenes, so the pointers must not
// be kept across a scene switch.
std::vector<Scene*> Engine::loadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : m_scenes)
        out.push_back(s.get());
    out.push_back(m_dontDestroy.get());
    return out;
}

// ---------------------------------------------------------------- frame loop

void Engine::Frame(double deltaSeconds) {
    // With more than one engine alive, the global functions reach the one whose frame is running.
    s_current = this;
    // A negative step becomes zero, so no clock runs backwards.
    deltaSeconds = std::max(0.0, deltaSeconds);
    ++Time::s_frameCount;
    Time::s_realTime += deltaSeconds;
    Time::s_unscaledDeltaTime = static_cast<float>(deltaSeconds);
    Time::s_unscaledTime += deltaSeconds;
    // Only the scaled clocks follow the time scale: at scale 0.5 a frame of 0.02 s moves the real
    // and unscaled time by 0.02 and the game time by 0.01.
    const double scaled = deltaSeconds * Time::s_timeScale;
    Time::s_deltaTime = static_cast<float>(scaled);
    Time::s_time += scaled;

    using Clock = std::chrono::steady_clock;
    const bool timed = m_timeFrames;
    // Returns the milliseconds since t and moves t to now, so successive calls measure adjoining
    // sections. With timing off it does not read the clock and returns 0.
    const auto since = [timed](Clock::time_point& t) {
        if (!timed)
            return 0.0;
        const auto now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - t).count();
        t = now;
        return ms;
    };
    // RunStarts and InstallScene add their own times to m_building during the frame. It is copied
    // to m_frameTimes at the very end, so readers get the figures of a whole frame.
    m_building = {};
    FrameTimes& times = m_building;
    auto t = timed ? Clock::now() : Clock::time_point{};

    // 1. the OS and the drivers
    UrlLauncher::DispatchOutcomes();
    for (auto& hook : m_frameHooks)
        hook();
    // A module returning false asks to quit. The guard, when there is one, can refuse by returning
    // false; the remaining modules are called either way.
    for (auto& m : m_modules)
        if (!m->OnBeginFrame(static_cast<float>(deltaSeconds)) && (!m_quitGuard || m_quitGuard()))
            m_quit = true;

    times.begin = since(t);

    // 2. fixed steps. A small tolerance keeps a 60 Hz frame on a 60 Hz step from missing a
    // step to rounding; past the cap the backlog is dropped rather than chased.
    if (Time::s_timeScale > 0) {
        // The accumulator carries game time not yet used up by fixed steps. With a step of 0.02, a
        // frame of 0.05 runs two steps and leaves about 0.01, so the next such frame has 0.06 and
        // runs three.
        m_fixedAccumulator += scaled;
        const double step = Time::s_fixedDeltaTime;
        int steps = 0;
        while (m_fixedAccumulator >= step - 1e-7 && steps < Time::maxFixedStepsPerFrame) {
            m_fixedAccumulator -= step;
            FixedStep();
            ++steps;
        }
        // Dropped entirely: a remainder just short of a step would give the next
        // ordinary frame two steps.
        if (steps == Time::maxFixedStepsPerFrame && m_fixedAccumulator >= step - 1e-7)
            m_fixedAccumulator = 0;
        // The tolerance can let a step run up to 1e-7 s early, which leaves a tiny negative
        // remainder.
        if (m_fixedAccumulator < 0)
            m_fixedAccumulator = 0;
    }

    times.fixed = since(t) - times.starts; // the Starts run before the first step are apart

    // 3. the frame's own work
    const double startsBefore = times.starts;
    RunStarts();
    since(t);
    // A component made or enabled during this pass has not had its Start yet; its first
    // frame calls come after it, next pass.
    std::vector<Component*>& updates = m_hookLists[1];
    // The count is taken before the loop, so components added by an Update wait for the next
    // frame. Indexing keeps working when the list grows, and a component destroyed on the way
    // leaves a null entry that is skipped.
    for (size_t i = 0, n = updates.size(); i < n; ++i)
        if (Component* c = updates[i]; c && c->m_started && c->isActiveAndEnabled())
            c->Update();
    // Routines and timers run between Update and LateUpdate, so LateUpdate sees what they changed
    // this frame.
    ResumeRoutines(WaitKind::NextFrame);
    RunTimers();
    std::vector<Component*>& lateUpdates = m_hookLists[2];
    for (size_t i = 0, n = lateUpdates.size(); i < n; ++i)
        if (Component* c = lateUpdates[i]; c && c->m_started && c->isActiveAndEnabled())
            c->LateUpdate();

    times.update = since(t) - (times.starts - startsBefore);

    // 4. draw
    if (m_drawing)
        for (auto& m : m_modules)
            m->OnRender();
    times.draw = since(t);

    // 5. end of frame
    EndFrame();
    times.end = since(t);
    m_frameTimes = times;
}

// The quit request is looked at before each frame, so fewer frames than asked for may run.
void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames && !quitRequested(); ++i)
        Frame(m_options.virtualFrameTime);
}

void Engine::RunSeconds(double seconds) {
    // Rounds up to cover the whole time: with frames of 0.25 s, 1 s takes 4 frames and 1.1 s takes
    // 5. The small subtraction keeps a rounding error in the division from adding a frame.
    const int frames = static_cast<int>(std::ceil(seconds / m_options.virtualFrameTime - 1e-6));
    RunFrames(frames);
}

// Starts come first so that no FixedUpdate runs before its component's Start, and the modules step
// last, after the components and routines have had their say. s_fixedTime moves on only
// afterwards, so during a step it still holds the time at which the step began.
void Engine::FixedStep() {
    Time::s_inFixedStep = true;
    RunStarts();
    std::vector<Component*>& fixedUpdates = m_hookLists[0];
    for (size_t i = 0, n = fixedUpdates.size(); i < n; ++i)
        if (Component* c = fixedUpdates[i]; c && c->m_started && c->isActiveAndEnabled())
            c->FixedUpdate();
    ResumeRoutines(WaitKind::FixedUpdate);
    for (auto& m : m_modules)
        m->OnFixedStep(Time::s_fixedDeltaTime);
    Time::s_fixedTime += Time::s_fixedDeltaTime;
    Time::s_inFixedStep = false;
}

void Engine::RunStarts() {
    // The waiting list holds components of inactive objects too (hidden screens, say): with no
    // new component and no change of activity since the last pass, none of them is due.
    if (m_pendingStart.size() == m_startsCheckedSize &&
        GameObject::hierarchyVersion() == m_startsCheckedVersion)
        return;
    // Taken before the pass: activity changed by a Start must be looked at again next time.
    const uint64_t version = GameObject::hierarchyVersion();
    const auto t0 = m_timeFrames ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    // Start may create components; they join the same pass.
    size_t kept = 0;
    // The size is read again on each round, which is how components added by a Start join the
    // pass. Entries that are gone or already started are dropped.
    for (size_t i = 0; i < m_pendingStart.size(); ++i) {
        Component* c = m_pendingStart[i].Get();
        if (!c || c->m_started)
            continue;
        if (!c->isActiveAndEnabled()) {
            // kept never passes i, so moving waiting entries to the front overwrites only entries
            // already handled.
            m_pendingStart[kept++] = m_pendingStart[i];
            continue;
        }
        // Set before the call, so the component already counts as started while its own Start
        // runs.
        c->m_started = true;
        if (!m_startTimer) {
            c->Start();
            continue;
        }
        const auto s0 = std::chrono::steady_clock::now();
        // Start may destroy its own component; the handle tells whether there is still something
        // to report to the timer callback.
        const Ref<Component> ref(c);
        c->Start();
        if (Component* still = ref.Get())
            m_startTimer(
                *still,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s0).count());
    }
    m_pendingStart.resize(std::min(kept, m_pendingStart.size()));
    // A component added later makes the list longer than this, which forces a new pass even if no
    // activity has changed.
    m_startsCheckedSize = m_pendingStart.size();
    m_startsCheckedVersion = version;
    if (m_timeFrames)
        m_building.starts +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The order matters: routines resumed here may still destroy objects or ask for a scene, and both
// are then handled in this same frame. The lists are compacted after the two steps that leave gaps
// in them, and the preferences are saved once those hooks have made their changes.
void Engine::EndFrame() {
    ResumeRoutines(WaitKind::EndOfFrame);
    ProcessDestroys();
    FinishSceneSwitch();
    CompactLists();
    PlayerPrefs::SaveIfDirty();
    for (auto& m : m_modules)
        m->OnEndFrame();
}

// ---------------------------------------------------------------- lifecycle

void Engine::OnComponentAdded(Component* c) {
    // The component remembers its place in each list, so ForgetComponent can clear the entries
    // without searching. Awake is not called here; that is left to SyncComponent.
    if (c->receivesFrameCalls()) {
        c->m_dispatchIndex = m_components.size();
        m_components.push_back(c);
        // Types never registered keep every hook.
        const unsigned hooks = c->m_type ? c->m_type->hooks : HookAll;
        // Bit k of the mask stands for list k: 0 is FixedUpdate, 1 Update and 2 LateUpdate. A
        // component is listed only for hooks its type overrides, so the others cost nothing per
        // frame.
        for (int k = 0; k < 3; ++k)
            if (hooks & (1u << k)) {
                c->m_hookIndex[k] = m_hookLists[k].size();
                m_hookLists[k].push_back(c);
            }
        m_pendingStart.emplace_back(c);
    }
}

// Brings a component in line with the activity of its object. The flags record which hooks have
// run, so calling this again without a change does nothing: Awake runs once, when the object is
// first active and even if the component is disabled, and OnEnable and OnDisable alternate.
void Engine::SyncComponent(Component* c) {
    if (!c || c->isDestroying() || !c->receivesFrameCalls())
        return;
    GameObject* go = c->gameObject();
    const bool active = go->activeInHierarchy();
    if (active && !c->m_awoken) {
        c->m_awoken = true;
        c->Awake();
        // Awake may have destroyed the component or its object, and then OnEnable must not follow.
        if (c->isDestroying() || go->isDestroying())
            return;
    }
    const bool shouldBeEnabled = active && c->m_enabled;
    if (shouldBeEnabled && !c->m_enabledCalled) {
        // The flag changes before the hook runs, so a hook that leads back here does not set off
        // the same hook again.
        c->m_enabledCalled = true;
        c->OnEnable();
    } else if (!shouldBeEnabled && c->m_enabledCalled) {
        c->m_enabledCalled = false;
        c->OnDisable();
    }
    // Only an inactive object stops the routines; disabling just the component leaves them
    // running.
    if (!active)
        StopCoroutines(c);
}

void Engine::SyncActivation(GameObject* go) {
    // A hook may change activity again: each nesting depth keeps its own lists, which keep
    // their capacity, so switching objects on and off in play allocates nothing.
    if (m_activationDepth == m_activationScratch.size())
        m_activationScratch.push_back(std::make_unique<ActivationScratch>());
    // Each scratch sits behind its own pointer, so this reference stays valid when a nested call
    // makes the outer vector grow.
    ActivationScratch& scratch = *m_activationScratch[m_activationDepth++];
    // Walk the subtree by handles: a hook may destroy or re-parent objects under us.
    std::vector<Ref<GameObject>>& order = scratch.objects;
    order.clear();
    order.emplace_back(go);
    // The list grows while it is walked, which gives parents before children: a root with children
    // A and B, where A has a child C, comes out as root, A, B, C.
    for (size_t i = 0; i < order.size(); ++i) {
        GameObject* g = order[i].Get();
        if (!g)
            continue;
        for (Transform* child : g->transform()->children())
            order.emplace_back(child->gameObject());
    }
    std::vector<Ref<Component>>& comps = scratch.components;
    for (const Ref<GameObject>& ref : order) {
        GameObject* g = ref.Get();
        if (!g || g->isDestroying())
            continue;
        // The components are copied as handles first, because a hook may add or remove components
        // of this very object.
        comps.clear();
        for (const auto& c : g->m_components)
            comps.emplace_back(c.get());
        for (const Ref<Component>& c : comps)
            SyncComponent(c.Get());
    }
    --m_activationDepth;
}

// Marks the object at once and frees it in ProcessDestroys, so pointers to it stay good until
// then. An object already marked is ignored.
void Engine::Destroy(Object* object, float delay) {
    if (!object || object->m_destroying)
        return;
    if (dynamic_cast<Transform*>(object)) {
        Debug::Log("Destroy: a transform cannot be destroyed on its own; destroy its game object");
        return;
    }
    if (delay > 0) {
        // A delayed object is not marked yet, so it goes on working and can still be destroyed
        // sooner. The queue holds a handle, which resolves to nothing if that happens.
        m_destroyQueue.push_back({object->handle(), Time::timeAsDouble() + delay});
        return;
    }
    object->m_destroying = true;
    GameObject::ComponentsChanged(); // finders skip it from now on
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        // the whole subtree is going: mark it so finders and GetComponent skip it now
        std::vector<GameObject*>& stack = m_destroyMarks; // kept: marking calls nothing back
        stack.clear();
        stack.push_back(go);
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            g->m_destroying = true;
            for (const auto& c : g->m_components)
                c->m_destroying = true;
            for (Transform* t : g->transform()->children())
                stack.push_back(t->gameObject());
        }
    }
    // A time of 0 means due at the next ProcessDestroys.
    m_destroyQueue.push_back({object->handle(), 0});
}

// Works at once, even on an object that Destroy has already marked; its queue entry then finds
// nothing. The pointer is dead when this returns.
void Engine::DestroyImmediate(Object* object) {
    if (!object)
        return;
    if (dynamic_cast<Transform*>(object))
        return;
    DestroyNow(object);
}

void Engine::ProcessDestroys() {
    const double now = Time::timeAsDouble();
    // OnDestroy may destroy more; those join this pass. What waits for later moves to the front,
    // in place, so the queue keeps its buffer.
    size_t kept = 0;
    for (size_t i = 0; i < m_destroyQueue.size(); ++i) {
        const PendingDestroy p = m_destroyQueue[i];
        Object* o = Object::Resolve(p.handle);
        if (!o)
            continue;
        // Delays run on scaled time: a destroy asked for at 5 s with a delay of 2 is kept until
        // the clock reaches 7.
        if (p.at > 0 && p.at > now) {
            m_destroyQueue[kept++] = p;
            continue;
        }
        DestroyNow(o);
    }
    m_destroyQueue.resize(kept);
}

void Engine::DestroyNow(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object))
        DestroyGameObjectNow(go);
    else if (auto* c = dynamic_cast<Component*>(object))
        DestroyComponentNow(c);
}

// OnDisable comes before OnDestroy, and OnDestroy is called only if Awake has run. Routines,
// timers and list entries are dropped while the component still exists, since RemoveComponent
// deletes it.
void Engine::DestroyComponentNow(Component* c) {
    c->m_destroying = true;
    if (c->m_enabledCalled) {
        c->m_enabledCalled = false;
        c->OnDisable();
    }
    if (c->m_awoken)
        c->OnDestroy();
    StopCoroutines(c);
    CancelInvoke(c, {}, true);
    ForgetComponent(c);
    if (c->m_gameObject)
        c->m_gameObject->RemoveComponent(c); // deletes it
}

void Engine::DestroyGameObjectNow(GameObject* go) {
    // Parents before children, OnDisable for the whole subtree before any OnDestroy. The list is
    // kept per nesting depth (OnDestroy may destroy more at once), so a destroy takes no memory.
    if (m_destroyDepth == m_destroyScratch.size()) {
        m_destroyScratch.push_back(std::make_unique<std::vector<Ref<GameObject>>>());
        m_destroyScratch.back()->reserve(64);
    }
    std::vector<Ref<GameObject>>& order = *m_destroyScratch[m_destroyDepth++];
    // Empties the list and gives the nesting depth back on every way out, including the early
    // return below.
    struct Leave {
        size_t& depth;
        std::vector<Ref<GameObject>>& list;
        ~Leave() {
            list.clear();
            --depth;
        }
    } leave{m_destroyDepth, order};
    order.clear();
    order.emplace_back(go);
    for (size_t i = 0; i < order.size(); ++i)
        if (GameObject* g = order[i].Get()) {
            g->m_destroying = true;
            for (Transform* t : g->transform()->children())
                order.emplace_back(t->gameObject());
        }
    for (const auto& ref : order)
        if (GameObject* g = ref.Get())
            for (size_t i = 0; i < g->m_components.size(); ++i) {
                // Components are fetched by index with the size read each time, because a hook may
                // add components and move the array.
                Component* c = g->m_components[i].get();
                c->m_destroying = true;
                if (c->m_enabledCalled) {
                    c->m_enabledCalled = false;
                    c->OnDisable();
                }
            }
    for (const auto& ref : order)
        if (GameObject* g = ref.Get())
            for (size_t i = 0; i < g->m_components.size(); ++i) {
                Component* c = g->m_components[i].get();
                if (c->m_awoken) {
                    // Cleared before the call, so a nested destroy of the same object does not run
                    // OnDestroy a second time.
                    c->m_awoken = false;
                    c->OnDestroy();
                }
                StopCoroutines(c);
                CancelInvoke(c, {}, true);
                ForgetComponent(c);
            }
    GameObject* target = go;
    // An OnDestroy may have destroyed the root itself through a nested call, and then there is
    // nothing left to detach.
    if (!Object::Resolve(order.front().handle()))
        return;
    // Detach from the parent, then free the subtree from its scene, deepest first.
    if (Transform* parent = target->transform()->parent()) {
        // Without this the parent would keep a pointer to a transform that is about to be freed.
        auto& siblings = parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), target->transform()), siblings.end());
        target->transform()->m_parent = nullptr;
    }
    // Parents stand before their children in the list, so walking it backwards frees each child
    // before its parent.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (GameObject* g = it->Get()) {
            Scene* s = g->scene();
            std::unique_ptr<GameObject> owned = s ? s->Release(g) : nullptr;
            owned.reset();
        }
    GameObject::ComponentsChanged();
    m_componentsDirty = true;
}

// Entries are nulled and not erased, because a frame loop may be walking the same list by index.
// The stored index is checked against the pointer first and then set to the largest value, so a
// second call clears nothing.
void Engine::ForgetComponent(Component* c) {
    if (c->m_dispatchIndex < m_components.size() && m_components[c->m_dispatchIndex] == c)
        m_components[c->m_dispatchIndex] = nullptr;
    c->m_dispatchIndex = static_cast<size_t>(-1);
    for (int k = 0; k < 3; ++k) {
        std::vector<Component*>& list = m_hookLists[k];
        if (c->m_hookIndex[k] < list.size() && list[c->m_hookIndex[k]] == c)
            list[c->m_hookIndex[k]] = nullptr;
        c->m_hookIndex[k] = static_cast<size_t>(-1);
    }
    m_componentsDirty = true;
}

// Closes the gaps in call order and corrects the stored indices: a, null, b becomes a, b and the
// index of b goes from 2 to 1. It must not run while one of the lists is being walked, which is
// why only EndFrame calls it.
void Engine::CompactLists() {
    if (!m_componentsDirty)
        return;
    m_componentsDirty = false;
    size_t out = 0;
    for (size_t i = 0; i < m_components.size(); ++i)
        if (Component* c = m_components[i]) {
            c->m_dispatchIndex = out;
            m_components[out++] = c;
        }
    m_components.resize(out);
    for (int k = 0; k < 3; ++k) {
        std::vector<Component*>& list = m_hookLists[k];
        size_t kept = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (Component* c = list[i]) {
                c->m_hookIndex[k] = kept;
                list[kept++] = c;
            }
        list.resize(kept);
    }
}

// ---------------------------------------------------------------- routines and timers

CoroutineId Engine::StartCoroutine(Component* owner, Coroutine routine) {
    // From here on the engine owns the coroutine frame, so each path has to either store the
    // handle or destroy it.
    Coroutine::Handle h = routine.Release();
    if (!h)
        return {};
    if (!owner || owner->isDestroying() || !owner->gameObject()->activeInHierarchy()) {
        Debug::Log("StartCoroutine: '" + (owner ? owner->gameObject()->name() : std::string("?")) +
                   "' is inactive; the routine does not start");
        h.destroy();
        return {};
    }
    auto r = std::make_unique<Routine>();
    r->id = CoroutineId{m_nextRoutineId++};
    r->owner = Ref<Component>(owner);
    r->handle = h;
    const CoroutineId id = r->id;
    m_routines.push_back(std::move(r));
    // Runs at once up to its first wait. Index again: the first step may start more routines.
    Routine& started = *m_routines.back();
    // A routine that ends in its first step has its frame freed at once, but the entry stays for
    // ResumeRoutines to erase, as this call may come from inside that walk. The id is returned all
    // the same, and IsRoutineRunning says false for it.
    if (!Resume(started)) {
        for (auto& x : m_routines)
            if (x->id == id) {
                x->finished = true;
                x->handle.destroy();
                x->handle = nullptr;
            }
    }
    return id;
}

// Clears the previous wait first; the next co_await inside resume fills in the new one. Returns
// false when the body has run to its end, leaving it to the caller to destroy the frame.
bool Engine::Resume(Routine& r) {
    Coroutine::Handle h = r.handle;
    h.promise().wait = WaitKind::None;
    h.promise().until = nullptr;
    h.promise().op.reset();
    h.resume();
    r.waitFrame = Time::frameCount();
    return !h.done();
}

void Engine::ResumeRoutines(WaitKind phase) {
    // Called once per phase, and each kind of wait is answered in one phase only. Times,
    // predicates, operations and other routines are all polled in the NextFrame phase, after
    // Update.
    const double now = Time::timeAsDouble();
    const double real = Time::realtimeAsDouble();
    // Routines started during this pass wait for the next one.
    const size_t n = m_routines.size();
    for (size_t i = 0; i < n; ++i) {
        Routine* r = m_routines[i].get();
        if (r->finished || !r->handle)
            continue;
        if (!r->owner || r->owner->isDestroying()) { // the owner is gone or going
            r->finished = true;
            continue;
        }
        const auto& p = r->handle.promise();
        bool ready = false;
        switch (p.wait) {
        case WaitKind::NextFrame:
            // A routine that starts waiting during the Updates of frame 7 meets this pass in frame
            // 7 too; the comparison holds it back until frame 8.
            ready = phase == WaitKind::NextFrame && Time::frameCount() > r->waitFrame;
            break;
        case WaitKind::EndOfFrame:
            ready = phase == WaitKind::EndOfFrame;
            break;
        case WaitKind::FixedUpdate:
            ready = phase == WaitKind::FixedUpdate;
            break;
        case WaitKind::Seconds:
            // The tolerance keeps rounding in the summed clock from costing an extra frame.
            ready = phase == WaitKind::NextFrame && now >= p.resumeAt - 1e-9;
            break;
        case WaitKind::SecondsRealtime:
            ready = phase == WaitKind::NextFrame && real >= p.resumeAt - 1e-9;
            break;
        case WaitKind::Until:
            ready = phase == WaitKind::NextFrame && p.until && p.until();
            break;
        case WaitKind::Operation:
            ready = phase == WaitKind::NextFrame && (!p.op || p.op->isDone());
            break;
        case WaitKind::Routine:
            // A routine that was stopped, or whose owner is gone, counts as not running, so
            // whoever waits for it goes on.
            ready = phase == WaitKind::NextFrame && !IsRoutineRunning(p.routine);
            break;
        case WaitKind::None:
            // A suspension that set no wait kind is treated like NextFrame.
            ready = phase == WaitKind::NextFrame && Time::frameCount() > r->waitFrame;
            break;
        }
        if (!ready)
            continue;
        // Resume may push into m_routines; re-fetch by index afterwards.
        if (!Resume(*m_routines[i])) {
            m_routines[i]->finished = true;
        }
    }
    // Drop finished routines.
    for (auto& r : m_routines)
        if (r->finished && r->handle) {
            // Frames are destroyed only after the loop, because a routine can be stopped, even by
            // itself, while its code is still running.
            r->handle.destroy();
            r->handle = nullptr;
        }
    m_routines.erase(
        std::remove_if(m_routines.begin(), m_routines.end(), [](const auto& r) { return !r->handle; }),
        m_routines.end());
}

void Engine::StopCoroutine(CoroutineId id) {
    // Only marks the routine. It is not resumed again, and its frame is freed at the end of a
    // later or the current ResumeRoutines.
    for (auto& r : m_routines)
        if (r->id == id)
            r->finished = true;
}

void Engine::StopCoroutines(const Component* owner) {
    // Routines whose owner no longer exists are marked as well, whoever the call was for.
    for (auto& r : m_routines)
        if (r->owner.Get() == owner || !r->owner)
            r->finished = true;
}

bool Engine::IsRoutineRunning(CoroutineId id) const {
    for (const auto& r : m_routines)
        if (r->id == id)
            return !r->finished && r->handle && r->owner;
    return false;
}

// Calls once after the delay, or again and again if repeat is above 0. A negative delay counts as
// 0, and a timer added while RunTimers is working waits for the next pass.
void Engine::Invoke(Component* owner, std::string key, std::function<void()> call, float delay,
                    float repeat) {
    std::unique_ptr<Timer> t;
    if (!m_spareTimers.empty()) {
        t = std::move(m_spareTimers.back());
        m_spareTimers.pop_back();
    } else {
        t = std::make_unique<Timer>();
    }
    t->owner = Ref<Component>(owner);
    t->key = std::move(key);
    t->call = std::move(call);
    t->at = Time::timeAsDouble() + std::max(0.0f, delay);
    t->repeat = repeat;
    t->cancelled = false;
    m_timers.push_back(std::move(t));
}

// Only marks the timers, since RunTimers may be walking the list; all makes the key irrelevant.
void Engine::CancelInvoke(const Component* owner, std::string_view key, bool all) {
    for (auto& t : m_timers)
        if (t->owner.Get() == owner && (all || t->key == key))
            t->cancelled = true;
}

bool Engine::IsInvoking(const Component* owner, std::string_view key) const {
    for (const auto& t : m_timers)
        if (!t->cancelled && t->owner.Get() == owner && t->key == key)
            return true;
    return false;
}

void Engine::RunTimers() {
    const double now = Time::timeAsDouble();
    const size_t n = m_timers.size();
    for (size_t i = 0; i < n; ++i) {
        Timer* t = m_timers[i].get();
        Component* owner = t->owner.Get();
        if (t->cancelled || !owner) {
            t->cancelled = true;
            continue;
        }
        // A timer whose owner is inactive or disabled is not lost: it stays due and fires in the
        // first pass after the owner is enabled again.
        if (now < t->at - 1e-9 || !owner->isActiveAndEnabled())
            continue;
        // The next time counts from the planned one, so repeats do not drift: due at 1.0 with a
        // repeat of 0.5 and fired at 1.02, the timer is next due at 1.5. After a long frame it
        // catches up by one call per pass.
        if (t->repeat > 0)
            t->at += t->repeat;
        else
            t->cancelled = true;
        // The call may cancel or add timers, so it runs from a copy; a timer that has fired
        // for the last time gives its call up instead.
        if (t->cancelled) {
            auto call = std::move(t->call);
            call();
        } else {
            auto call = t->call;
            call();
        }
    }
    // Live timers move forward in their order, and spent ones go to the spare list until that is
    // full.
    auto keep = m_timers.begin();
    for (auto& t : m_timers) {
        if (!t->cancelled) {
            if (&*keep != &t)
                *keep = std::move(t);
            ++keep;
        } else if (m_spareTimers.size() < kSpareTimers) {
            t->owner = {};
            t->key.clear();
            // Lets go of whatever the call captured now, not when the timer is next used.
            t->call = nullptr;
            m_spareTimers.push_back(std::move(t));
        }
    }
    m_timers.erase(keep, m_timers.end());
}

// ---------------------------------------------------------------- scenes

void Engine::DontDestroyOnLoad(GameObject* go) {
    if (!go)
        return;
    // The whole tree moves, even when a child is passed, because the child would otherwise go down
    // with its parent's scene.
    GameObject* root = go->transform()->root()->gameObject();
    Scene* from = root->scene();
    if (!from || from == m_dontDestroy.get())
        return;
    // The subtree is collected before any object changes hands, and then ownership moves one
    // object at a time.
    std::vector<GameObject*> subtree{root};
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* c : subtree[i]->transform()->children())
            subtree.push_back(c->gameObject());
    for (GameObject* g : subtree)
        m_dontDestroy->Adopt(from->Release(g));
}

void Engine::RequestSceneLoad(int buildIndex) {
    // Only noted here; FinishSceneSwitch loads it at the end of the frame. A second request before
    // that replaces the first.
    m_requestedScene = buildIndex;
}

std::shared_ptr<AsyncOperation> Engine::RequestSceneLoadAsync(int buildIndex) {
    auto load = std::make_shared<SceneLoad>();
    load->buildIndex = buildIndex;
    const std::string name = SceneManager::GetSceneNameByBuildIndex(buildIndex);
    if (name.empty()) {
        Debug::Log("LoadSceneAsync: no scene with build index " + std::to_string(buildIndex));
        // An unknown index gives an operation that is already done, so a routine waiting for it
        // does not wait for ever.
        load->MarkDone();
        return load;
    }
    const std::string file = Resources::FindFile(typeid(Template), "scenes/" + name);
    const std::string shown = "scenes/" + name + ".json";
    // The file name is looked up on the calling thread and only reading the template runs in the
    // background, on its own copies of the strings.
    load->parsed = std::async(std::launch::async, [file, shown] { return Template::LoadFile(file, shown); });
    load->SetProgress(0.1f);
    // One install per frame, in the order asked for, so every operation gets done.
    if (m_asyncLoad)
        m_queuedLoads.push_back(load);
    else
        m_asyncLoad = load;
    return load;
}

// Reads the file on the calling thread. When there is no such scene or the file cannot be read, it
// returns false and the current scene stays.
bool Engine::LoadSceneNow(int buildIndex) {
    const std::string name = SceneManager::GetSceneNameByBuildIndex(buildIndex);
    if (name.empty()) {
        Debug::Log("LoadScene: no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    auto tpl = Template::LoadFile(Resources::FindFile(typeid(Template), "scenes/" + name),
                                  "scenes/" + name + ".json");
    return InstallScene(buildIndex, std::move(tpl));
}

void Engine::FinishSceneSwitch() {
    if (m_requestedScene >= 0) {
        const int index = m_requestedScene;
        // Cleared before the load, so a request made by a hook during the switch is kept for the
        // next frame.
        m_requestedScene = -1;
        LoadSceneNow(index);
        return;
    }
    // Without waitForBackgroundLoads the load is only polled. With it, get below blocks until the
    // template is ready, so the frame of the switch does not depend on how fast the disk is.
    if (m_asyncLoad && m_asyncLoad->parsed.valid() &&
        (m_options.waitForBackgroundLoads ||
         m_asyncLoad->parsed.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
        std::shared_ptr<SceneLoad> load = std::move(m_asyncLoad);
        m_asyncLoad = nullptr;
        // The next load moves up before the install, so one requested by a hook during the install
        // queues behind it.
        if (!m_queuedLoads.empty()) {
            m_asyncLoad = std::move(m_queuedLoads.front());
            m_queuedLoads.erase(m_queuedLoads.begin());
        }
        InstallScene(load->buildIndex, load->parsed.get());
        // Marked done even if the install failed, so routines waiting for the operation go on.
        load->MarkDone();
    }
}

void Engine::UnloadScene(Scene& scene) {
    // Modules hear of the unload while the scene's objects still exist.
    for (auto& m : m_modules)
        m->OnSceneUnloaded(scene);
    // Same order as destroying the objects one by one: OnDisable everywhere, then OnDestroy.
    std::vector<GameObject*> roots = scene.GetRootGameObjects();
    for (GameObject* root : roots)
        if (Object::Resolve(root->handle()))
            DestroyGameObjectNow(root);
    scene.m_objects.clear();
    scene.m_loaded = false;
}

bool Engine::InstallScene(int buildIndex, std::shared_ptr<Template> source) {
    const auto t0 = std::chrono::steady_clock::now();
    // Adds the time spent to this frame's figures on each way out, the failed one included.
    struct Timed {
        std::chrono::steady_clock::time_point t0;
        double& into;
        ~Timed() {
            into += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        }
    } timed{t0, m_building.sceneInstall};
    // Checked before anything is unloaded, so a failed read leaves the current scene whole.
    if (!source) {
        Debug::Log("LoadScene: scene " + std::to_string(buildIndex) +
                   " could not be read; staying in the current scene");
        return false;
    }
    for (auto& s : m_scenes)
        UnloadScene(*s);
    m_scenes.clear();
    m_scenes.push_back(
        std::make_unique<Scene>(SceneManager::GetSceneNameByBuildIndex(buildIndex), buildIndex));
    // The new scene is active before it is built, so code that runs during the build already finds
    // it.
    m_active = m_scenes.back().get();
    BuildScene(*source, *m_active);
    return true;
}

// ---------------------------------------------------------------- globals

void Destroy(Object* object, float delay) {
    // Does nothing when there is no current engine, as do the two functions below.
    if (Engine* e = Engine::Current())
        e->Destroy(object, delay);
}
void DestroyImmediate(Object* object) {
    if (Engine* e = Engine::Current())
        e->DestroyImmediate(object);
}
void DontDestroyOnLoad(GameObject* root) {
    if (Engine* e = Engine::Current())
        e->DontDestroyOnLoad(root);
}

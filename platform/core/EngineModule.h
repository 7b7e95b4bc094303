#pragma once
// A device or simulation module plugged into the frame loop (input, physics, renderer, audio).
// The core knows modules only through this interface, so it depends on none of them.

class Scene;

class EngineModule {
public:
    virtual ~EngineModule() = default;
    // Start of a frame: poll the OS, feed input. Return false to ask the engine to quit.
    virtual bool OnBeginFrame(float /*unscaledDeltaTime*/) { return true; }
    // Inside each fixed step, after FixedUpdate and the WaitForFixedUpdate routines.
    virtual void OnFixedStep(float /*fixedDeltaTime*/) {}
    // After LateUpdate: draw.
    virtual void OnRender() {}
    // After the deferred destructions of the frame.
    virtual void OnEndFrame() {}
    virtual void OnSceneUnloaded(Scene& /*scene*/) {}
};

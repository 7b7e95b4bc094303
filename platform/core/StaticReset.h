#pragma once
// Static state that must start over with every new engine (each test builds its own engine,
// as if it were a fresh process): singletons, caches, class-level flags. Owners register a
// reset function once; the engine runs them all when it is created.

class StaticReset {
public:
    using Fn = void (*)();
    static void Register(Fn fn);
    static void RunAll();
};

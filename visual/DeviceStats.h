#pragma once
// What the debug overlay reports about the machine and the process, read from the C library
// and the OS. Values the platform cannot tell are 0.

#include <cstdint>

class DeviceStats {
public:
    DeviceStats() = delete;

    static int systemMemoryMB();   // physical memory of the machine
    static int graphicsMemoryMB(); // 0: the renderer does not tell
    static int processorCount();
    // Heap memory in use by the game and held by the allocator from the OS, both from one reading
    // of the allocator (two readings apart can disagree while other threads allocate and free).
    struct Heap {
        int64_t allocated, reserved;
    };
    static Heap heap();
    static float screenDpi(); // 0: unknown (desktop windows do not tell)
    static bool isMobilePlatform() { return false; }
};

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
    static int64_t allocatedBytes(); // heap memory in use by the game
    static int64_t reservedBytes();  // heap memory the allocator holds from the OS
    // Both from one reading of the allocator, so the memory in use never exceeds the memory held
    // (two readings apart can disagree while other threads allocate and free).
    struct Heap {
        int64_t allocated, reserved;
    };
    static Heap heap();
    static float screenDpi(); // 0: unknown (desktop windows do not tell)
    static bool isMobilePlatform() { return false; }
};

/*
 * Reads the machine's figures through sysconf and the thread library and the heap's through
 * mallinfo2, keeping no state between calls.
 */
#include "visual/DeviceStats.h"

#include <malloc.h>
#include <thread>
#include <unistd.h>

int DeviceStats::systemMemoryMB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<int>(static_cast<int64_t>(pages) * pageSize / (1024 * 1024));
}

int DeviceStats::graphicsMemoryMB() {
    return 0;
}

int DeviceStats::processorCount() {
    return static_cast<int>(std::thread::hardware_concurrency());
}

DeviceStats::Heap DeviceStats::heap() {
    const struct mallinfo2 m = mallinfo2();
    // hblkhd is memory mapped straight from the OS, outside the arena, so both sums need it.
    return {static_cast<int64_t>(m.uordblks + m.hblkhd), static_cast<int64_t>(m.arena + m.hblkhd)};
}

float DeviceStats::screenDpi() {
    return 0.0f;
}

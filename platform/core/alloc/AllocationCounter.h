#pragma once
// Counts heap allocations (malloc, calloc, realloc, aligned allocations, and so every operator
// new) of the whole process and of the calling thread, and can record where they come from.
// It replaces the C library's allocator for the whole program, so only programs that ask for
// it link the gr_alloc_count library (the per-frame allocation benchmark); the build option
// GHOSTRIDGE_COUNT_ALLOCATIONS (off under the sanitizers, which replace the allocator too)
// builds both.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AllocationCounter {
public:
    AllocationCounter() = delete;

    // Allocations so far, by every thread.
    static uint64_t total();
    // Allocations so far by the calling thread.
    static uint64_t thisThread();

    // While on, each allocation the calling thread makes is kept by its call stack.
    static void RecordSites(bool on);
    static void ClearSites();

    struct Site {
        uint64_t count = 0;
        std::string where; // the innermost frames of our code, "a < b < c"
    };
    // The most frequent call sites recorded, most frequent first.
    static std::vector<Site> TopSites(size_t n);
};

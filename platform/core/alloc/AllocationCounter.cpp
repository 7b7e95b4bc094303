/*
 * Counts each allocation call and forwards it to glibc. Every wrapper goes through Count, which
 * raises a process-wide and a per-thread total and, on a thread that is recording, has Record file
 * the call stack in a fixed table. TopSites later sorts that table and turns the raw addresses
 * into readable names, which is slow and so kept out of the allocation path. Recording allocates
 * nothing from the table's side, but name lookup does, so TopSites pauses it. Use
 * RecordSites(true), run the code to measure, then call TopSites; ClearSites starts a new
 * measurement.
 */
#include "platform/core/alloc/AllocationCounter.h"

// The C library's allocator is replaced for the whole program by these thin wrappers around
// glibc's own entry points; operator new goes through malloc, so it is counted too.

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include <unistd.h>

extern "C" {
// The wrappers must call these names: calling malloc from inside malloc would recurse without end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {
constexpr int kFrames = 24;
// The table has a fixed size so that recording never has to grow it. Once all slots are taken, new
// stacks are dropped from the table but still counted in the totals.
constexpr size_t kSlots = 1024;

struct SiteSlot {
    uint64_t hash = 0;
    uint64_t count = 0;
    int frames = 0;
    void* stack[kFrames] = {};
};

std::atomic<uint64_t> g_total{0};
thread_local uint64_t t_count = 0;
thread_local bool t_recording = false;
// Set while a backtrace is being taken, so an allocation made by the unwinder does not enter
// Record again.
thread_local bool t_inHook = false;
SiteSlot g_sites[kSlots]; // written by the one recording thread only

void Record() {
    t_inHook = true;
    void* stack[kFrames];
    const int n = backtrace(stack, kFrames);
    uint64_t h = 1469598103934665603ull;
    // Mixes in the frames one by one, so the same addresses in another order give another hash.
    // Stacks are told apart by this hash alone.
    for (int i = 0; i < n; ++i)
        h = (h ^ reinterpret_cast<uintptr_t>(stack[i])) * 1099511628211ull;
    h |= 1; // 0 marks a free slot
    for (size_t k = 0; k < kSlots; ++k) {
        // Linear probing that wraps: if slot 1023 is taken by another stack, slot 0 is tried next.
        // The search stops at a match or at the first free slot.
        SiteSlot& s = g_sites[(h + k) % kSlots];
        if (s.hash == h) {
            ++s.count;
            break;
        }
        if (s.hash == 0) {
            s.hash = h;
            s.count = 1;
            s.frames = n;
            std::memcpy(s.stack, stack, sizeof(void*) * static_cast<size_t>(n));
            break;
        }
    }
    t_inHook = false;
}

// Runs before the real call, so failed requests count too, and so does each realloc whatever its
// size. Relaxed order is enough because the total is a plain tally that publishes no other data.
inline void Count() {
    g_total.fetch_add(1, std::memory_order_relaxed);
    ++t_count;
    if (t_recording && !t_inHook)
        Record();
}

// A frame as "function" where the dynamic symbols name it, else "module+0xoffset", which
// addr2line turns into a name afterwards for our own executable.
std::string FrameName(void* address, bool& inExecutable, uintptr_t& offset) {
    Dl_info info{};
    inExecutable = false;
    offset = 0;
    if (!dladdr(address, &info) || !info.dli_fname)
        return "?";
    offset = static_cast<uintptr_t>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase));
    // Any function of our own module serves to find its load base. It is looked up once, and
    // frames with the same base belong to the executable.
    static const void* self = [] {
        Dl_info me{};
        dladdr(reinterpret_cast<void*>(&AllocationCounter::total), &me);
        return me.dli_fbase;
    }();
    inExecutable = info.dli_fbase == self;
    if (info.dli_sname) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        std::string name = status == 0 && demangled ? demangled : info.dli_sname;
        // The demangler returns a malloc'ed buffer that the caller must free; when it fails the
        // pointer is null, which free accepts.
        std::free(demangled);
        return name;
    }
    // Without a symbol, "/usr/lib/libfoo.so" at offset 0x1a20 becomes "libfoo.so+0x1a20". TopSites
    // looks for the "+0x" to know that a name is still unresolved.
    const char* file = std::strrchr(info.dli_fname, '/');
    char text[32];
    std::snprintf(text, sizeof text, "+0x%zx", static_cast<size_t>(offset));
    return std::string(file ? file + 1 : info.dli_fname) + text;
}

// Names of addresses in our executable from its symbol table (static functions too).
std::string Addr2Line(uintptr_t offset) {
    char command[128];
    // -1: a return address points just past its call.
    std::snprintf(command, sizeof command, "addr2line -f -C -e /proc/%d/exe 0x%zx 2>/dev/null",
                  static_cast<int>(getpid()), static_cast<size_t>(offset - 1));
    std::string name;
    if (FILE* p = popen(command, "r")) {
        char line[4096];
        if (std::fgets(line, sizeof line, p))
            name = line;
        pclose(p);
    }
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name.empty() || name == "??" ? std::string() : name;
}

// "Foo::Bar(int)" becomes "Foo::Bar". A parenthesis at position 0 is kept, since it opens
// "(anonymous namespace)".
std::string Short(std::string name) {
    // Templates make long names; the function is enough to find the line.
    if (const size_t paren = name.find('('); paren != std::string::npos && paren > 0)
        name.resize(paren);
    if (name.size() > 60)
        name = name.substr(0, 60) + "...";
    return name;
}

// Frames of the allocator and of the standard library say nothing about who asked.
bool Uninteresting(const std::string& name) {
    static const char* const prefixes[] = {"malloc", "calloc", "realloc", "memalign", "posix_memalign",
                                           "aligned_alloc", "operator new", "backtrace", "libstdc++",
                                           "libc.so", "(anonymous namespace)::Record",
                                           "(anonymous namespace)::Count", "AllocationCounter"};
    for (const char* p : prefixes)
        if (name.rfind(p, 0) == 0)
            return true;
    // Looks only before the first '<', so "Foo<std::string>" is kept while "void std::sort<int*>"
    // is dropped. It searches the whole head because a template's name can start with its return
    // type.
    const std::string head = name.substr(0, name.find('<'));
    return head.find("std::") != std::string::npos || head.find("__gnu_cxx::") != std::string::npos ||
           head.find("nlohmann::") != std::string::npos;
}
} // namespace

extern "C" {
void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    Count();
    return __libc_realloc(block, size);
}
// Frees are not counted: the totals are allocation calls made, not blocks still alive.
void free(void* block) {
    __libc_free(block);
}
void* memalign(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
// Reports failure through the return value and leaves *out untouched in that case.
int posix_memalign(void** out, size_t alignment, size_t size) {
    Count();
    void* block = __libc_memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *out = block;
    return 0;
}
}

uint64_t AllocationCounter::total() { return g_total.load(std::memory_order_relaxed); }
uint64_t AllocationCounter::thisThread() { return t_count; }

// Switches recording for the calling thread only; the table has no lock, so one thread at a time
// may record.
void AllocationCounter::RecordSites(bool on) {
    if (on) {
        // The first backtrace loads the unwinder, which allocates: do that outside the record.
        void* warm[2];
        t_inHook = true;
        backtrace(warm, 2);
        t_inHook = false;
    }
    t_recording = on;
}

void AllocationCounter::ClearSites() {
    for (SiteSlot& s : g_sites)
        s = SiteSlot{};
}

// Recording is paused because the vectors and strings built here allocate and would change the
// table while it is being read. The previous setting is restored at the end.
std::vector<AllocationCounter::Site> AllocationCounter::TopSites(size_t n) {
    const bool was = t_recording;
    t_recording = false;
    std::vector<const SiteSlot*> used;
    for (const SiteSlot& s : g_sites)
        if (s.hash)
            used.push_back(&s);
    std::sort(used.begin(), used.end(), [](const SiteSlot* a, const SiteSlot* b) { return a->count > b->count; });
    std::vector<Site> out;
    for (const SiteSlot* s : used) {
        if (out.size() == n)
            break;
        Site site;
        site.count = s->count;
        // The innermost module that is not the allocator, then the first frames of our code.
        int shown = 0;
        bool outside = false;
        for (int i = 0; i < s->frames && shown < 3; ++i) {
            bool inExecutable = false;
            uintptr_t offset = 0;
            std::string name = FrameName(s->stack[i], inExecutable, offset);
            if (inExecutable && name.find("+0x") != std::string::npos)
                if (std::string better = Addr2Line(offset); !better.empty())
                    name = better;
            // Shortening comes first so that parameter types such as std::string do not make one
            // of our functions look like library code.
            name = Short(name);
            if (Uninteresting(name))
                continue;
            if (!inExecutable) {
                // At most one outside module is named, and only ahead of our first frame, giving
                // for example "libfoo.so < Load < Start".
                if (!outside && shown == 0) {
                    outside = true;
                    const size_t plus = name.find("+0x");
                    site.where += (plus == std::string::npos ? name : name.substr(0, plus)) + " < ";
                }
                continue;
            }
            site.where += (shown ? " < " : "") + name;
            ++shown;
        }
        out.push_back(std::move(site));
    }
    t_recording = was;
    return out;
}

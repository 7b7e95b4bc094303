#include "platform/core/StaticReset.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<StaticReset::Fn>& Fns() {
    static std::vector<StaticReset::Fn> fns;
    return fns;
}
} // namespace

void StaticReset::Register(Fn fn) {
    auto& fns = Fns();
    if (std::find(fns.begin(), fns.end(), fn) == fns.end())
        fns.push_back(fn);
}

void StaticReset::RunAll() {
    // A reset may register further resets; index so that they run too.
    auto& fns = Fns();
    for (size_t i = 0; i < fns.size(); ++i)
        fns[i]();
}

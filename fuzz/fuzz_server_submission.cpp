// A run's submission (POST /v1/runs) is the records server's largest request: whatever the
// bytes, it is refused with a reason or decoded within its bounds, and never crashes. What is
// decoded keeps its promises: the inputs hold the steps they claim, the replay fits its cap.
#include "race/RaceContent.h"
#include "race/RunInputs.h"
#include "server/Requests.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto s = Requests::DecodeSubmission(
        body, [](const Requests::LevelId& l) { return l.chapter <= 4 && l.level <= 8 ? 3000 : 0; }, error);
    if (!s) {
        if (error.empty())
            std::abort();
        return 0;
    }
    RunInputs inputs;
    if (!inputs.ParseSpans(s->run.inputs, 3000, error) || inputs.StepCount() != s->run.steps || s->run.steps > 3000)
        std::abort();
    if (s->run.replay.empty() || s->run.replay.size() > static_cast<size_t>(RaceContent::kMaxReplayBytes))
        std::abort();
    if (s->run.claimedStars < 0 || s->run.claimedStars > 3 || !(s->run.claimedTime > 0 && s->run.claimedTime < 1000))
        std::abort();
    return 0;
}

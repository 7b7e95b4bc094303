// The house ads' table and the chapter and car tables it speaks of are content: whatever their
// bytes (three parts of the input, split at NUL bytes), a build gives a bounded list of bounded
// messages and reports, and never crashes or runs away.
#include "platform/core/ContentError.h"
#include "platform/core/Debug.h"
#include "services/HouseAdCatalog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Debug::SetEchoToStderr(false), true);
    (void)quiet;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::string_view parts[3];
    for (std::string_view& part : parts) {
        const std::size_t cut = rest.find('\0');
        part = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    HouseAdCatalog::Sources s;
    s.ads = parts[0];
    s.chapters = parts[1];
    s.cars = parts[2];
    s.stars = size % 7 == 0 ? 0 : 12;
    s.medals = size % 5;
    s.levelOpen = [](int chapter, int level) {
        return (static_cast<unsigned>(chapter) + static_cast<unsigned>(level)) % 3 == 0;
    };
    s.medal = [](int chapter, int level) {
        return static_cast<int>((static_cast<unsigned>(chapter) * static_cast<unsigned>(level)) % 4);
    };
    s.words = [](const std::string& key) {
        return key.size() > 3 && key[0] == 'W' ? key + key : std::string();
    };

    const auto ads = HouseAdCatalog::BuildFrom(s);
    if (ads.size() > HouseAdCatalog::kMaxAds)
        std::abort();
    // A pattern of at most 512 bytes holds at most 170 placeholders of at most 128 bytes each.
    constexpr std::size_t kMaxText = HouseAdCatalog::kMaxPatternBytes / 3 * HouseAdCatalog::kMaxNameBytes +
                                     HouseAdCatalog::kMaxPatternBytes;
    for (const auto& ad : ads)
        if (ad.headline.size() > kMaxText || ad.body.size() > kMaxText)
            std::abort();
    ContentError::Reset();
    Debug::ClearLines();
    return 0;
}

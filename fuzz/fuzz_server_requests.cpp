// The records server's small request decoders, picked by the first byte: a level and a run id
// from the path, ?limit=, a player id, the bearer token, and the name bodies. None crashes on
// any bytes, and what each accepts stays within what it promises.
#include "server/Requests.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    switch (data[0] % 6) {
    case 0:
        if (const auto l = Requests::ParseLevel(text))
            if (l->chapter < 1 || l->chapter > 99 || l->level < 1 || l->level > 99 || l->Text() != text)
                std::abort();
        break;
    case 1:
        if (const auto id = Requests::ParseRunId(text))
            if (*id < 1 || std::to_string(*id) != text)
                std::abort();
        break;
    case 2:
        if (const auto n = Requests::ParseLimit(text, true))
            if (*n < 1 || *n > Requests::kMaxLimit)
                std::abort();
        break;
    case 3:
        if (Requests::IsPlayerId(text) && text.size() != 16)
            std::abort();
        break;
    case 4:
        if (const auto c = Requests::ParseBearer(text))
            if (!Requests::IsPlayerId(c->player) || c->secret.size() != 43)
                std::abort();
        break;
    default:
        for (bool required : {false, true}) {
            const auto n = Requests::DecodeName(text, required, error);
            if (n && n->name.size() > 200)
                std::abort();
            if (!n && error.empty())
                std::abort();
        }
    }
    return 0;
}

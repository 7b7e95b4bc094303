// Replay files come from the player's disk and from downloads of shipped content: the reader
// must reject anything damaged without crashing, and a tree it accepts must write back to
// bytes that read as the same tree and write again to the very same bytes.
#include "platform/core/JSONBinary.h"
#include "platform/core/JSONNode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const JSONParseResult first = JSONBinary::LoadFromBinary(bytes);
    if (!first.ok()) {
        if (first.node.Exists()) {
            std::abort(); // a failed read hands back no half-built tree
        }
        return 0;
    }
    std::string written;
    std::string error;
    if (!JSONBinary::SaveToBinary(first.node, &written, &error)) {
        std::abort(); // whatever loads must save (the depth limit is the same both ways)
    }
    const JSONParseResult second = JSONBinary::LoadFromBinary(written);
    if (!second.ok() || !(second.node == first.node)) {
        std::abort();
    }
    std::string again;
    if (!JSONBinary::SaveToBinary(second.node, &again, &error) || again != written) {
        std::abort();
    }
    // The text the replay tool prints is valid JSON and encodes back to the same tree, except
    // where non-UTF-8 bytes had to show as U+FFFD.
    const std::string text = first.node.ToJsonText(0);
    const JSONParseResult fromText = JSONNode::FromJsonText(text);
    if (!fromText.ok() ||
        (text.find("\xEF\xBF\xBD") == std::string::npos && !(fromText.node == first.node))) {
        std::abort();
    }
    return 0;
}

// Automation scripts are files handed to the game on its command line: whatever the bytes,
// reading one either accepts it or says which line is wrong, and the message holds no raw
// control bytes.
#include "app/ScriptRunner.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ScriptRunner runner;
    std::string error;
    if (!runner.LoadText(text, "fuzz.txt", error)) {
        if (error.rfind("fuzz.txt:", 0) != 0)
            std::abort(); // every refusal names the file and line
        for (unsigned char c : error)
            if (c < 0x20 || c == 0x7f)
                std::abort(); // control bytes are escaped
    }
    const std::string escaped = ScriptRunner::Escaped(text);
    for (unsigned char c : escaped)
        if (c < 0x20 || c == 0x7f)
            std::abort();
    return 0;
}

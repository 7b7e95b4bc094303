// A link the game opens must be a web or mail address that reaches the launcher as one argument:
// whatever the bytes, an accepted URL is http://, https:// or mailto: with no space or control
// byte, it reaches the opener exactly as given, and a refused one is logged without a control
// byte.
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/UrlLauncher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
void Require(bool ok) {
    if (!ok)
        std::abort();
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<std::string> opened;
    static const bool setUp = [] {
        Debug::SetEchoToStderr(false);
        Application::SetUrlOpenerForTests([](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        return true;
    }();
    (void)setUp;
    const std::string url(reinterpret_cast<const char*>(data), size);
    opened.clear();
    Debug::ClearLines();

    const bool accepted = UrlLauncher::IsOpenable(url);
    if (accepted) {
        for (const char c : url)
            Require(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) != 0x7f);
        const std::string lower = Lower(url.substr(0, 8));
        Require((lower.rfind("http://", 0) == 0 && url.size() > 7) ||
                (lower.rfind("https://", 0) == 0 && url.size() > 8) ||
                (lower.rfind("mailto:", 0) == 0 && url.size() > 7));
    }
    Require(Application::OpenURL(url) == accepted);
    Require(accepted ? opened == std::vector<std::string>{url} : opened.empty());
    for (const std::string& line : Debug::Lines())
        for (const char c : Debug::Printable(line))
            Require(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) != 0x7f);
    return 0;
}

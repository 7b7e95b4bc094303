/*
 * Copies the pattern in one pass from left to right; inserted arguments are not scanned again, so
 * braces inside them stay text.
 */
#include "foundation/TextFormat.h"

std::string TextFormat::Fill(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const size_t close = pattern[i] == '{' ? pattern.find('}', i) : std::string::npos;
        // For "{12}" close - i is 3, the most allowed, which also keeps stoul far from overflow.
        if (close != std::string::npos && close > i + 1 && close - i <= 3) {
            const std::string digits = pattern.substr(i + 1, close - i - 1);
            if (digits.find_first_not_of("0123456789") == std::string::npos) {
                const size_t index = std::stoul(digits);
                if (index < args.size()) {
                    out += args[index];
                    i = close;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

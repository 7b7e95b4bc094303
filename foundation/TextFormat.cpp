#include "foundation/TextFormat.h"

std::string TextFormat::Fill(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A placeholder is at most "{NN}": look no further, so a pattern of many '{' stays linear.
        const size_t close = pattern[i] == '{' ? pattern.substr(i, 4).find('}') : std::string::npos;
        if (close != std::string::npos && close > 1) {
            const std::string digits = pattern.substr(i + 1, close - 1);
            if (digits.find_first_not_of("0123456789") == std::string::npos) {
                const size_t index = std::stoul(digits);
                if (index < args.size()) {
                    out += args[index];
                    i += close;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

/*
 * Parses the arguments after the program name, then exits with 2 on an error, prints the usage for
 * help, or returns RunGame's result.
 */
#include "app/CommandLine.h"
#include "app/GameApp.h"

#include <iostream>

int main(int argc, char** argv) {
    const ParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::cerr << "ghostridge: " << parsed.error << "\n";
        return 2;
    }
    if (parsed.options->help) {
        std::cout << UsageText();
        return 0;
    }
    return RunGame(*parsed.options);
}

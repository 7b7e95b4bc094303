#pragma once
// Errors in content files (templates, scenes, settings) are reported once each, to the log, with
// the file, the JSON path of the field, what was expected and what was found. Content errors
// never stop the game: the offending piece is skipped or keeps its default.

#include <string>
#include <string_view>
#include <vector>

class ContentError {
public:
    static void Report(std::string_view file, std::string_view jsonPath, std::string_view expected,
                       std::string_view found);
    static void ReportMessage(std::string_view file, std::string_view message);
    static const std::vector<std::string>& reported();
    static void Reset();
};

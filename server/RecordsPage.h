#pragma once
// The records page at "/": every level with its best runs, and the totals boards, as plain
// HTML with its own style and no script, so any browser (or a reader with none) shows it.

#include <string>

class RecordStore;
class RunVerifier;

class RecordsPage {
public:
    RecordsPage() = delete;
    static constexpr int kRunsPerLevel = 5;

    static std::string Render(RecordStore& store, const RunVerifier& verifier, int physics);
    // Text made safe inside HTML elements and attribute values.
    static std::string Escape(const std::string& text);
};

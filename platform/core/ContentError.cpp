/*
 * Turns each content error into one line of text, which it logs and stores the first time that
 * exact text turns up; Reset clears that memory, after which the same line is reported again.
 */
#include "platform/core/ContentError.h"

#include "platform/core/Debug.h"

#include <mutex>
#include <set>

namespace {
std::mutex g_mutex;
std::set<std::string> g_seen;
std::vector<std::string> g_reported;

void Emit(std::string line) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_seen.insert(line).second)
        return;
    g_reported.push_back(line);
    Debug::Log(line);
}
} // namespace

void ContentError::Report(std::string_view file, std::string_view jsonPath, std::string_view expected,
                          std::string_view found) {
    std::string where(jsonPath.empty() ? "(root)" : jsonPath);
    // A leading dot is dropped, so ".size.x" is shown as "size.x"; an empty path has become
    // "(root)" already.
    if (!where.empty() && where.front() == '.')
        where.erase(0, 1);
    Emit("content error: " + std::string(file) + ": " + where + ": expected " + std::string(expected) + ", found " +
         std::string(found));
}

void ContentError::ReportMessage(std::string_view file, std::string_view message) {
    Emit("content error: " + std::string(file) + ": " + std::string(message));
}

const std::vector<std::string>& ContentError::reported() { return g_reported; }

void ContentError::Reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_seen.clear();
    g_reported.clear();
}

#pragma once
// Appending to a line-by-line file (the log, the analytics events): a line goes in whole or not
// at all. A write cut short (a full disk, a quota, the file-size limit) is cut back to where the
// line began, so the next line never lands glued onto half of one (and a file that already ends
// part way through a line has that line ended first); only regular files are
// written (a FIFO under the name would block or swallow the lines), and nothing here blocks.

#include <string>
#include <string_view>

class AppendFile {
public:
    AppendFile() = delete;

    // Opens `path` for appending (created when missing): a descriptor, or -1 with *error set.
    static int Open(const std::string& path, std::string* error);

    // Appends `line` (ending in its newline) to the open descriptor, whole or not at all.
    static bool Append(int fd, std::string_view line, std::string* error);

    // Open, Append, close.
    static bool AppendLine(const std::string& path, std::string_view line, std::string* error);
};

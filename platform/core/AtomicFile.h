#pragma once

#include <string>
#include <string_view>

// Replaces a file so that a crash or power loss at any moment leaves either the old content
// or the new one under the real name, never a mix: write a temporary file next to it, fsync,
// rename over the old one, fsync the folder.
class AtomicFile {
public:
    AtomicFile() = delete;

    // On failure returns false with a one-line reason in *error (naming the file) and errno set
    // to the failing call's error, leaves the old file as it was and removes the temporary file. `durable`
    // false skips both fsyncs: for caches, whose files check themselves and are only a lost speed-up when a
    // power loss eats them.
    // `mode` is the new file's permission bits (0600: readable by the player alone).
    static bool Write(const std::string& path, std::string_view bytes, std::string* error,
                      bool durable = true, unsigned mode = 0644);

    // Makes `copy` hold what `path` holds now, whole: a hard link to it under a temporary name,
    // renamed over the old copy (the bytes are copied where links are not allowed). A missing
    // `path` leaves the copy as it is. False with a reason otherwise.
    static bool KeepCopy(const std::string& path, const std::string& copy, std::string* error);

    // "<path>.tmp-<pid>": two processes saving the same file never share a temporary file.
    static std::string TempPathFor(const std::string& path);

    // Removes temporary files of `path` left by processes that died mid-write.
    static void RemoveStaleTemps(const std::string& path);

    // The same for every file in `folder` and its sub-folders (a few levels deep): the start-up
    // sweep of a data folder, so a save killed part way leaves nothing behind for long.
    // Returns how many were removed.
    static int RemoveStaleTempsUnder(const std::string& folder);
    // Where a damaged file is set aside: "<path>.damaged-20250131-235959", then "-1", "-2" ...
    // when that name is taken.
    static std::string DamagedAsideName(const std::string& path);
};

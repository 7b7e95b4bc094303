#pragma once
// The one way the game reads a file it did not just write itself: content under assets/, the
// player's saves, replays, scripts, clips, pictures and caches. Every reader goes through here so
// that none of them can be hung or blown up by what it finds under a name:
// - only a regular file is read: a FIFO, a device (/dev/zero), a socket or a folder is refused
//   without blocking (the file is opened non-blocking, so a FIFO with no writer cannot stall the
//   open, and it is refused before anything reads from it);
// - each kind of file has a size cap (docs/reliability.md lists them), checked before anything
//   is allocated and again while reading, since a file can grow under us;
// - one read of the whole file, in time linear in its size.

#include <cstddef>
#include <string>
#include <string_view>

class OutsideFile {
public:
    OutsideFile() = delete;

    enum class Status {
        Ok,
        Missing,  // no such file (or a folder on its way is missing)
        NotAFile, // a folder, a FIFO, a device or a socket
        TooLarge, // larger than the cap for its kind
        Failed,   // could not be opened or read (permissions, a symlink loop, an I/O error)
    };

    // The caps, by kind of file.
    static constexpr std::size_t kMiB = 1024 * 1024;
    static constexpr std::size_t kContentBytes = 16 * kMiB; // templates, scenes, maps, meshes, tables
    static constexpr std::size_t kStringsBytes = 4 * kMiB;  // a string table
    static constexpr std::size_t kImageBytes = 32 * kMiB;   // a PNG
    static constexpr std::size_t kAudioBytes = 64 * kMiB;   // a WAV or Ogg Vorbis clip
    static constexpr std::size_t kPrefsBytes = 4 * kMiB;    // the preference store
    static constexpr std::size_t kReplayBytes = 64 * kMiB;  // a replay (an hour of racing is ~20 MB)
    static constexpr std::size_t kScoresBytes = 8 * kMiB;   // the leaderboards file
    static constexpr std::size_t kScriptBytes = 1 * kMiB;   // an automation script, an input track
    static constexpr std::size_t kProgramBytes = 65 * kMiB; // a cached GL program binary

    // Reads the whole file at `path` into *bytes (replacing it). On anything but Ok, *bytes is
    // empty and *error (when given) says why in a few words, without the path.
    static Status Read(const std::string& path, std::size_t maxBytes, std::string* bytes, std::string* error);

    // Reads at most the first `count` bytes (a file's header), with the same checks but no cap.
    static Status ReadHead(const std::string& path, std::size_t count, std::string* bytes,
                           std::string* error);

    // Read() for content under assets/: on failure reports one content error naming `shown`
    // ("content error: UI/Title.json: cannot be read (not a regular file)") and returns false.
    static bool ReadContent(const std::string& path, std::string_view shown, std::size_t maxBytes,
                            std::string* text);

    // "no such file", "not a regular file", ... for a status, as the errors above use.
    static const char* Describe(Status status);

private:
    static Status ReadUpTo(const std::string& path, std::size_t maxBytes, bool refuseLarger,
                           std::string* bytes, std::string* error);
};

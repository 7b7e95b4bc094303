#pragma once

#include "platform/core/SaveWriter.h"

#include <string>
#include <string_view>

// The player's persistent key/value store of ints, floats and strings. One key holds one
// type: setting a key replaces whatever it held, and reading it as another type gives the
// default. Main thread only.
//
// The engine opens it on the player's data folder at start, calls SaveIfDirty() at the end
// of every frame and Close() at exit; every save replaces the file atomically, on the writer
// thread (SaveWriter).
class PlayerPrefs {
public:
    PlayerPrefs() = delete;

    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    // Non-finite values are kept too (written as "nan", "inf", "-inf").
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes now if anything changed and waits for the disk. True when the file holds the store
    // afterwards; false when the write failed (logged; the writer thread keeps trying) or no file
    // is open.
    static bool Save();

    // Binds the store to `path` and loads it, replacing what is in memory. A missing file is
    // an empty store. A damaged file is renamed to "<path>.damaged-<YYYYMMDD-HHMMSS>" and the
    // store starts empty, saying so in the log. False when the store cannot be kept in that
    // file (it still works in memory then, but nothing is saved). An empty path gives a store
    // in memory only.
    static bool Open(const std::string& path);
    // Saves if dirty and waits a little for the disk (SaveWriter::kExitWait, then the save is given
    // up with a log line), then empties the store and unbinds it.
    static void Close();
    // Changes not on disk yet: not handed to the writer, or not written by it.
    static bool IsDirty();
    // Called by the engine at the end of every frame: hands a changed store to the writer thread
    // (SaveWriter), which writes it in the order of every other save; the frame does not wait.
    // With nothing changed it touches nothing.
    static void SaveIfDirty();
    // The writer's ticket of the last save handed over (0: none): SaveWriter::IsDone tells when
    // it is on disk.
    static SaveWriter::Ticket LastSave();

    // Checks that `bytes` are a valid store file without touching the store. On failure
    // *error says why; on success *canonical (when given) receives the file the store would
    // write for this content.
    static bool ParseStore(std::string_view bytes, std::string* error, std::string* canonical = nullptr);
};

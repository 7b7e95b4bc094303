#pragma once
// Linked programs kept on disk as the driver's own binaries, so a later start skips compiling.
// A file is keyed by the driver (vendor, renderer, version) and both sources; one that is stale,
// short or damaged is ignored and the program is compiled as usual.

#include <epoxy/gl.h>

#include <cstdint>
#include <string>

class GLProgramCache {
public:
    // folder: where the binaries live (created on the first store).
    explicit GLProgramCache(std::string folder);

    // Whether this driver can hand out program binaries at all.
    static bool Offered();

    // The key of one program on the current driver.
    static uint64_t Key(const char* vertex, const char* fragment);

    // Loads the binary into program (not yet linked otherwise); true when it is now linked.
    bool Load(GLuint program, uint64_t key) const;
    // Writes a linked program's binary; a failure only costs the next start a compile.
    void Store(GLuint program, uint64_t key) const;

    std::string PathOf(uint64_t key) const;

private:
    std::string m_folder;
};

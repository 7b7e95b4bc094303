#pragma once

#include "platform/core/JSONNode.h"

#include <string>
#include <string_view>

// The binary serialisation of a JSON tree the replay files use (docs/replay-format.md).
// A node is a tag byte and a body, numbers little-endian:
//   1 array   Int32 count, then the nodes       5 double  8-byte IEEE 754
//   2 object  Int32 count, then (key, node)*    6 boolean 1 byte
//   3 text    string                            7 float   4-byte IEEE 754
//   4 integer Int32
// A string is its UTF-8 byte count as a 7-bit-group varint (low group first), then the bytes.
// A text scalar gets the tag of the number or boolean its text reads back as with identical
// text ("5" -> 4, "0.5" -> 7, "true" -> 6), so values keep their text through a file.
class JSONBinary {
public:
    JSONBinary() = delete;

    // Containers nest at most this deep, on reading and on writing.
    static constexpr int kMaxDepth = 64;

    // The whole buffer holds one root node; bytes after it are ignored. Damaged input
    // (truncated, a count larger than the bytes left, a string length varint longer than
    // 5 bytes, nesting deeper than kMaxDepth, an unknown tag) gives an error, never a crash.
    // An unknown tag reads "Error deserializing JSON. Unknown tag: <tag>".
    static JSONParseResult LoadFromBinary(std::string_view bytes);

    // Replaces *out with the tree's bytes. Fails (with a reason in *error) only for a tree
    // nested deeper than kMaxDepth, which could not be read back.
    static bool SaveToBinary(const JSONNode& node, std::string* out, std::string* error);

    // Reads and parses a whole file (OutsideFile: regular files only, at most
    // OutsideFile::kReplayBytes). The error names the file and says whether it is missing,
    // unreadable or damaged.
    static JSONParseResult LoadFile(const std::string& path);

    // Writes the tree to `path` as a whole new file (temporary file, fsync, rename), creating
    // its folder when missing: a failure or a crash leaves the old file as it was.
    static bool SaveFile(const std::string& path, const JSONNode& node, std::string* error);

private:
    struct Input;
    static bool ReadNode(Input& in, JSONNode& node, int depth);
    static bool WriteNode(const JSONNode& node, std::string& out, int depth);
};

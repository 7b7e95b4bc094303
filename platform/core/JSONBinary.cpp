/*
 * Turns a JSONNode tree into tagged bytes and back, in memory or through a file. Reading runs
 * LoadFile, LoadFromBinary, ReadNode: one recursive descent that moves a shared Input cursor
 * forward and stops at the first error. Writing runs SaveFile, SaveToBinary, WriteNode, which
 * appends to one string in the order ReadNode consumes it, so a change to either side needs the
 * same change in the other. Both recursions carry a depth held to kMaxDepth, and a failed run
 * hands back an empty result, not a partial one.
 */
#include "platform/core/JSONBinary.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/SaveWriter.h"

#include <algorithm>
#include <bit>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::string_view kErrorPrefix = "Error deserializing JSON. ";
// Containers reserve at most this many elements up front; a count in a damaged file can
// then cost no more than this before the missing elements stop the read.
constexpr std::size_t kMaxReserve = 4096;

// These values are stored in files and must not be renumbered. They differ from JSONNode::Type, so
// neither can be cast to the other: Type::Float is 5, which as a tag means kDouble.
enum Tag : unsigned char {
    kArray = 1,
    kObject = 2,
    kText = 3,
    kInt = 4,
    kDouble = 5,
    kBool = 6,
    kFloat = 7,
};

// Shifting out the bytes gives the same order on any host: 300 (0x12C) becomes 2C 01 00 00. The
// explicit length in append matters, as the bytes may include zeros.
void PutU32(std::string& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out.append(b, 4);
}

void PutTagU32(std::string& out, Tag tag, std::uint32_t v) {
    const char b[5] = {static_cast<char>(tag), static_cast<char>(v), static_cast<char>(v >> 8),
                       static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    out.append(b, 5);
}

// Writes the length seven bits at a time, low group first, with the top bit marking that more
// follow. A length of 300 gives 0xAC (0x2C with the top bit set), then 0x02. Below 128 it is a
// single byte, and a 32-bit length needs at most five, which is the size of b.
void PutString(std::string& out, std::string_view s) {
    char b[5];
    int n = 0;
    std::uint32_t length = static_cast<std::uint32_t>(s.size());
    while (length >= 0x80) {
        b[n++] = static_cast<char>((length & 0x7F) | 0x80);
        length >>= 7;
    }
    b[n++] = static_cast<char>(length);
    out.append(b, static_cast<std::size_t>(n));
    out.append(s);
}

} // namespace

// The read position in a buffer that the caller keeps alive. begin <= p <= end holds throughout: a
// reader checks the bytes left before it moves p. begin serves only to give offsets in error
// messages.
struct JSONBinary::Input {
    const unsigned char* begin;
    const unsigned char* p;
    const unsigned char* end;
    std::string error;

    std::size_t Left() const { return static_cast<std::size_t>(end - p); }
    std::size_t Offset() const { return static_cast<std::size_t>(p - begin); }

    // Returns false so that a caller can record the error and leave in one statement.
    bool Fail(std::string_view what) {
        error = std::string(kErrorPrefix) + std::string(what);
        return false;
    }

    bool Need(std::size_t n, std::string_view what) { return Left() >= n || TooShort(n, what); }

    // Kept apart from Need so that the check itself stays small enough to inline.
    bool TooShort(std::size_t n, std::string_view what) {
        return Fail("Unexpected end of data at byte " + std::to_string(Offset()) + " (" + std::string(what) +
                    " needs " + std::to_string(n) + " bytes, " + std::to_string(Left()) + " left).");
    }

    // Does no bounds check: the caller must have passed Need(4) first, or Need(8) for U64. Each
    // byte is widened to unsigned before its shift, since a byte of 0x80 or more shifted by 24 as
    // an int would run into the sign bit.
    std::uint32_t U32() {
        const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                static_cast<std::uint32_t>(p[2]) << 16 |
                                static_cast<std::uint32_t>(p[3]) << 24;
        p += 4;
        return v;
    }

    std::uint64_t U64() {
        // Two statements fix the order of the reads; inside one expression the compiler could call
        // U32 for either half first.
        const std::uint64_t low = U32();
        const std::uint64_t high = U32();
        return low | high << 32;
    }

    // An element count that the bytes left could hold, each element taking at least
    // `smallest` bytes; anything else is damage, caught before any allocation.
    bool Count(std::size_t smallest, std::size_t* count) {
        if (!Need(4, "a count")) {
            return false;
        }
        // Taken before U32 moves p, so the message points at the count itself.
        const std::size_t at = Offset();
        const auto value = static_cast<std::int32_t>(U32());
        if (value < 0) {
            return Fail("Negative count " + std::to_string(value) + " at byte " + std::to_string(at) + ".");
        }
        // Dividing the bytes left avoids a product that could overflow. With 10 bytes left, an
        // array (2 bytes an element) may claim up to 5 elements and an object (3 bytes an entry)
        // up to 3.
        if (static_cast<std::size_t>(value) > Left() / smallest) {
            return Fail("Count " + std::to_string(value) + " at byte " + std::to_string(at) +
                        " is more than the " + std::to_string(Left()) + " bytes left can hold.");
        }
        *count = static_cast<std::size_t>(value);
        return true;
    }

    // The view points into the input buffer, so callers copy it into the node. On failure *out is
    // left untouched.
    bool String(std::string_view* out) {
        const std::size_t at = Offset();
        std::uint64_t length = 0;
        for (int shift = 0;; shift += 7) {
            // Five groups use shifts 0 to 28; a sixth would start at 35. The 64-bit length holds
            // all 35 bits, so an oversized value reaches the comparison with Left() whole instead
            // of wrapping to a small one.
            if (shift == 35) {
                return Fail("String length at byte " + std::to_string(at) + " is longer than 5 bytes.");
            }
            if (!Need(1, "a string length")) {
                return false;
            }
            const unsigned char b = *p++;
            length |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) {
                break;
            }
        }
        if (length > Left()) {
            return Fail("String of " + std::to_string(length) + " bytes at byte " + std::to_string(at) +
                        " runs past the end of the data (" + std::to_string(Left()) + " bytes left).");
        }
        *out = std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
        p += length;
        return true;
    }
};

// Fills a fresh node from the cursor. On false the node may be half built, with its type set and
// some children present; LoadFromBinary throws the whole tree away.
bool JSONBinary::ReadNode(Input& in, JSONNode& node, int depth) {
    if (!in.Need(1, "a tag")) {
        return false;
    }
    const std::size_t at = in.Offset();
    const unsigned char tag = *in.p++;
    switch (tag) {
    case kArray:
    case kObject: {
        // The root is at depth 0, so containers may sit at depths 0 to 63 while a scalar may still
        // sit at 64. The limit also bounds the recursion on the call stack.
        if (depth >= kMaxDepth) {
            return in.Fail("Nesting deeper than " + std::to_string(kMaxDepth) + " levels at byte " +
                           std::to_string(at) + ".");
        }
        const bool object = tag == kObject;
        // The smallest node is 2 bytes (a boolean, an empty text); an entry adds its key.
        std::size_t count = 0;
        // An object entry needs at least 3 bytes: one for an empty key's length and two for the
        // smallest node.
        if (!in.Count(object ? 3 : 2, &count)) {
            return false;
        }
        node.m_type = object ? JSONNode::Type::Object : JSONNode::Type::Array;
        node.m_body = std::make_unique<JSONNode::Body>();
        const std::size_t reserve = std::min(count, kMaxReserve);
        node.m_body->children.reserve(reserve);
        if (object) {
            node.m_body->keys.reserve(reserve);
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (object) {
                std::string_view key;
                if (!in.String(&key)) {
                    return false;
                }
                node.m_body->keys.emplace_back(key);
            }
            // The child is created in place and filled through a reference. That reference stays
            // valid because the recursive call grows only the child's own vectors, not this one.
            node.m_body->children.emplace_back();
            if (!ReadNode(in, node.m_body->children.back(), depth + 1)) {
                return false;
            }
        }
        // Done once after the loop: looking for each key on insertion would make a large object
        // quadratic.
        if (object) {
            node.DropDuplicateKeys();
        }
        return true;
    }
    case kText:
        node.m_type = JSONNode::Type::Text;
        node.m_body = std::make_unique<JSONNode::Body>();
        {
            std::string_view text;
            if (!in.String(&text)) {
                return false;
            }
            node.m_body->text.assign(text);
        }
        return true;
    case kInt:
        if (!in.Need(4, "an integer")) {
            return false;
        }
        node.m_type = JSONNode::Type::Int;
        node.m_int = static_cast<std::int32_t>(in.U32());
        return true;
    case kDouble:
        if (!in.Need(8, "a double")) {
            return false;
        }
        node.m_type = JSONNode::Type::Double;
        // Copies the bit pattern, so no rounding or text conversion touches the stored value.
        node.m_double = std::bit_cast<double>(in.U64());
        return true;
    case kBool:
        if (!in.Need(1, "a boolean")) {
            return false;
        }
        node.m_type = JSONNode::Type::Bool;
        // Any non-zero byte reads as true, though WriteNode writes only 0 or 1.
        node.m_bool = *in.p++ != 0;
        return true;
    case kFloat:
        if (!in.Need(4, "a float")) {
            return false;
        }
        node.m_type = JSONNode::Type::Float;
        node.m_float = std::bit_cast<float>(in.U32());
        return true;
    // The tag alone tells how long a body is, so an unknown one cannot be skipped and ends the
    // read.
    default:
        // The exact message other tools of the game grep for.
        in.error = std::string(kErrorPrefix) + "Unknown tag: " + std::to_string(tag);
        return false;
    }
}

JSONParseResult JSONBinary::LoadFromBinary(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    Input in{data, data, data + bytes.size(), {}};
    JSONParseResult result;
    if (!ReadNode(in, result.node, 0)) {
        // Drops whatever was built before the error, so a failed result carries an absent node.
        result.node = JSONNode();
        result.error = std::move(in.error);
    }
    return result;
}

// Appends the node to out. On false, out still holds the part written so far, which SaveToBinary
// clears.
bool JSONBinary::WriteNode(const JSONNode& node, std::string& out, int depth) {
    switch (node.m_type) {
    case JSONNode::Type::Object:
    case JSONNode::Type::Array: {
        // The same test as in ReadNode, so a tree that passes here does not fail the depth check
        // on loading.
        if (depth >= kMaxDepth) {
            return false;
        }
        const bool object = node.IsObject();
        PutTagU32(out, object ? kObject : kArray, static_cast<std::uint32_t>(node.m_body->children.size()));
        for (std::size_t i = 0; i < node.m_body->children.size(); ++i) {
            if (object) {
                PutString(out, node.m_body->keys[i]);
            }
            if (!WriteNode(node.m_body->children[i], out, depth + 1)) {
                return false;
            }
        }
        return true;
    }
    case JSONNode::Type::Int:
        // The cast keeps the bits: -1 is written as FF FF FF FF and ReadNode casts it back to -1.
        PutTagU32(out, kInt, static_cast<std::uint32_t>(node.m_int));
        return true;
    case JSONNode::Type::Float:
        PutTagU32(out, kFloat, std::bit_cast<std::uint32_t>(node.m_float));
        return true;
    case JSONNode::Type::Double: {
        const auto bits = std::bit_cast<std::uint64_t>(node.m_double);
        out.push_back(static_cast<char>(kDouble));
        // Low half first, matching U64.
        PutU32(out, static_cast<std::uint32_t>(bits));
        PutU32(out, static_cast<std::uint32_t>(bits >> 32));
        return true;
    }
    case JSONNode::Type::Bool:
        out.push_back(static_cast<char>(kBool));
        out.push_back(node.m_bool ? 1 : 0);
        return true;
    case JSONNode::Type::Text: {
        // A text that reads back as a number or boolean with identical text is written as
        // one, as the format asks ("12" set as a string still loads as the integer 12).
        const JSONNode typed = JSONNode::FromScalarText(node.m_body->text);
        if (typed.m_type != JSONNode::Type::Text) {
            // The depth is unchanged because this is the same node in another form. typed is not
            // Text, so the call cannot come back to this case.
            return WriteNode(typed, out, depth);
        }
        out.push_back(static_cast<char>(kText));
        PutString(out, node.m_body->text);
        return true;
    }
    // Written as 03 00, so an absent node loads as an existing empty text and Exists() turns true.
    case JSONNode::Type::None:
        // An absent value reads like an empty text: 0, false, "".
        out.push_back(static_cast<char>(kText));
        PutString(out, {});
        return true;
    }
    return false;
}

// out must not be null; error may be.
bool JSONBinary::SaveToBinary(const JSONNode& node, std::string* out, std::string* error) {
    out->clear();
    if (!WriteNode(node, *out, 0)) {
        out->clear();
        if (error != nullptr) {
            *error = "the tree nests deeper than " + std::to_string(kMaxDepth) + " levels";
        }
        return false;
    }
    return true;
}

JSONParseResult JSONBinary::LoadFile(const std::string& path) {
    JSONParseResult result;
    std::string bytes;
    std::string why;
    // A replay saved a moment ago may still be on its way to the disk.
    SaveWriter::WaitFor(path, SaveWriter::kExitWait);
    if (OutsideFile::Read(path, OutsideFile::kReplayBytes, &bytes, &why) != OutsideFile::Status::Ok) {
        result.error = path + ": " + why;
        return result;
    }
    result = LoadFromBinary(bytes);
    if (!result.ok())
        result.error = path + ": " + result.error;
    return result;
}

bool JSONBinary::SaveFile(const std::string& path, const JSONNode& node, std::string* error) {
    std::string bytes;
    std::string why;
    // Serialising comes first, so a tree that is too deep fails before any folder or file is
    // touched.
    if (!SaveToBinary(node, &bytes, &why)) {
        if (error != nullptr) {
            *error = "cannot save " + path + ": " + why;
        }
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent path, which leaves nothing to create.
    if (!folder.empty()) {
        std::error_code ec;
        // The error_code overload reports a failure through ec instead of throwing; a folder that
        // already exists is not an error.
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            if (error != nullptr) {
                *error = "cannot create folder " + folder.string() + ": " + ec.message();
            }
            return false;
        }
    }
    // A save of it still on the writer thread goes first, or it would land over this one.
    SaveWriter::WaitFor(path, SaveWriter::kExitWait);
    AtomicFile::RemoveStaleTemps(path);
    // A whole new file rather than overwriting in place: a shorter replay leaves no stale
    // tail behind, and a crash mid-save cannot leave half a replay.
    return AtomicFile::Write(path, bytes, error);
}

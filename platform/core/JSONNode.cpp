/*
 * Implements a tree of typed values in which a scalar is identified by its text: the integer 5 and
 * the text "5" compare equal. Numbers and booleans sit in a union, while text, keys and children
 * sit in an owned Body that Text, Object and Array nodes must have. FromScalarText picks a type
 * from text and accepts it only when formatting the parsed value gives the same characters back.
 * JSON input runs from FromJsonText through the TreeBuilder callbacks and their stack of open
 * containers; output runs from ToJsonText through the recursive AppendText. In an object keys[i]
 * names children[i], so both vectors must change together.
 */
#include "platform/core/JSONNode.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <utility>

namespace {

// The same limit as JSONBinary::kMaxDepth, so nesting that parses from text can also be saved as
// binary. Raising only this one would break that.
constexpr int kMaxTextDepth = 64;

// One shared read-only None node. Failed lookups return a reference to it, which stays valid for
// the rest of the program and needs no allocation.
const JSONNode& Absent() {
    static const JSONNode absent{};
    return absent;
}

// NaN fails the comparison with itself, and infinity passes it but fails the range. Both bounds
// are exact as doubles, so a value accepted here can be cast to an integer without overflow.
bool IsWholeInt32(double value) {
    return value == std::trunc(value) && value >= -2147483648.0 && value <= 2147483647.0;
}

// General-format output ("%g"-style) tidied into the texts the file format uses: no "-0",
// and a whole value within Int32 range as a plain integer even where "%g" would switch to
// an exponent (1e+07 -> 10000000), so that whole values are always written as integers.
std::string TidyNumber(std::string_view printed) {
    if (printed == "-0") {
        return "0";
    }
    // Only large values print with "e+"; "1e-05" is left alone. "1.234568e+08" becomes
    // "123456800", while "1e+10" lies outside Int32 and keeps its exponent.
    if (printed.find("e+") != std::string_view::npos) {
        double value = 0.0;
        const auto [end, ec] = std::from_chars(printed.data(), printed.data() + printed.size(), value);
        if (ec == std::errc() && end == printed.data() + printed.size() && IsWholeInt32(value)) {
            return std::to_string(static_cast<std::int64_t>(value));
        }
    }
    return std::string(printed);
}

std::string_view SkipPlus(std::string_view text) {
    // from_chars takes no leading '+'; the readers do, as people write "+5".
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    return text;
}

// Replay samples have keys of equal length ("pos_x", "pos_y" ...); the end characters tell
// them apart before a full comparison.
bool SameKey(const std::string& a, const std::string& b) {
    // The test for empty comes first because front() and back() are undefined on an empty string.
    return a.size() == b.size() && (a.empty() || (a.front() == b.front() && a.back() == b.back() && a == b));
}

// Folds only the first argument, so the second must already be lower case. Just A to Z are folded,
// whatever the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != b[i]) {
            return false;
        }
    }
    return true;
}

// ---- JSON text output

void AppendUtf8Escaped(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(static_cast<char>(c));
                }
            }
            ++p;
            continue;
        }
        // A well-formed multi-byte sequence is copied; anything else shows as U+FFFD.
        int length = 0;
        std::uint32_t cp = 0;
        // The lead byte gives the length. 80 to BF are continuation bytes, C0 and C1 could only
        // start overlong forms, and F5 upwards would exceed U+10FFFF; all of these leave the
        // length at 0 and count as invalid.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            cp = c & 0x07;
        }
        // The remaining length is checked before any following byte is read, so a sequence cut off
        // at the end does not read past it.
        bool valid = length > 0 && end - p >= length;
        // Each continuation byte adds six bits: C3 A9 starts with 3 and gives (3 << 6) | 0x29 =
        // 0xE9.
        for (int i = 1; valid && i < length; ++i) {
            valid = (p[i] & 0xC0) == 0x80;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (valid) {
            // Refuses three- and four-byte forms of smaller code points, the UTF-16 surrogates,
            // and values above U+10FFFF.
            valid = !(length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) &&
                    !(length == 4 && (cp < 0x10000 || cp > 0x10FFFF));
        }
        if (valid) {
            out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
            p += length;
        } else {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a valid character right after a broken one survives: C3
            // 41 gives U+FFFD and then "A".
            ++p;
        }
    }
    out.push_back('"');
}

void AppendNumberOrString(std::string& out, const std::string& text) {
    // nan and inf are no JSON numbers; as strings they still encode back to the same value.
    if (text == "nan" || text == "inf" || text == "-inf") {
        AppendUtf8Escaped(out, text);
    } else {
        out += text;
    }
}

// With indent 0 it adds nothing, which makes the output compact. Indent 2 at depth 3 gives a line
// break and six spaces.
void AppendNewline(std::string& out, int indent, int depth) {
    if (indent > 0) {
        out.push_back('\n');
        out.append(static_cast<std::size_t>(indent) * static_cast<std::size_t>(depth), ' ');
    }
}

// Prints the node at the current position. The caller has already placed the indentation, so this
// adds line breaks only around the children of a container.
void AppendText(std::string& out, const JSONNode& node, int indent, int depth) {
    switch (node.type()) {
    case JSONNode::Type::Object:
    case JSONNode::Type::Array: {
        const bool object = node.IsObject();
        out.push_back(object ? '{' : '[');
        for (int i = 0; i < node.Count(); ++i) {
            if (i > 0) {
                out.push_back(',');
            }
            AppendNewline(out, indent, depth + 1);
            if (object) {
                AppendUtf8Escaped(out, node.KeyAt(i));
                out += indent > 0 ? ": " : ":";
            }
            AppendText(out, node[i], indent, depth + 1);
        }
        // Empty containers skip this and stay on one line as {} or [].
        if (node.Count() > 0) {
            AppendNewline(out, indent, depth);
        }
        out.push_back(object ? '}' : ']');
        break;
    }
    case JSONNode::Type::Int:
    case JSONNode::Type::Float:
    case JSONNode::Type::Double:
    case JSONNode::Type::Bool:
        // Booleans can share this path because true and false are bare words in JSON, just as
        // numbers are.
        AppendNumberOrString(out, node.AsString());
        break;
    case JSONNode::Type::Text:
    case JSONNode::Type::None:
        // TextValue is empty for None, so an absent node prints as "" and parses back as an empty
        // Text.
        AppendUtf8Escaped(out, node.TextValue());
        break;
    }
}

// ---- JSON text input: a SAX handler that builds the tree directly, so that keys keep their
// order and nesting is capped before anything deep is built.

class TreeBuilder {
public:
    using json = nlohmann::json;

    // The tree has no null type, so null becomes an empty text.
    bool null() { return Value(JSONNode::String("")); }
    bool boolean(bool value) { return Value(JSONNode::Bool(value)); }
    bool number_integer(json::number_integer_t value) {
        if (value >= INT32_MIN && value <= INT32_MAX) {
            return Value(JSONNode::Int(static_cast<std::int32_t>(value)));
        }
        // Beyond Int32, the number goes through its digits so that none are lost. 2147483648
        // becomes a Double, but 3000000000, whose shortest print is "3e+09", does not match its
        // own text and stays a Text.
        return Value(JSONNode::FromScalarText(std::to_string(value)));
    }
    bool number_unsigned(json::number_unsigned_t value) {
        if (value <= INT32_MAX) {
            return Value(JSONNode::Int(static_cast<std::int32_t>(value)));
        }
        return Value(JSONNode::FromScalarText(std::to_string(value)));
    }
    bool number_float(json::number_float_t value, const json::string_t& /*literal*/) {
        // The game's own floats have at most 7 significant digits; a number with more is
        // kept whole as a double rather than rounded, so dump then encode loses nothing.
        const std::string seven = JSONNode::FormatFloat(static_cast<float>(value));
        double back = 0.0;
        if (JSONNode::ParseDouble(seven, &back) && back == value) {
            return Value(JSONNode::FromScalarText(seven));
        }
        return Value(JSONNode::Double(value));
    }
    // A quoted "12" stays a Text here; it gets a number's tag only when JSONBinary writes it.
    bool string(json::string_t& value) { return Value(JSONNode::String(value)); }
    bool binary(json::binary_t& /*value*/) { return Fail("binary values are not supported"); }
    bool start_object(std::size_t /*size*/) { return Open(JSONNode::Object()); }
    // Fills the slot of the innermost open object. The name waits there until its value is
    // complete, which for a nested container is at its end.
    bool key(json::string_t& value) {
        m_pendingKeys.back() = value;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t /*size*/) { return Open(JSONNode::Array()); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const nlohmann::detail::exception& ex) {
        return Fail(ex.what());
    }

    JSONNode root;
    std::string error;

private:
    // Keeps the first message, so a later one cannot hide the original cause.
    bool Fail(std::string message) {
        if (error.empty()) {
            error = std::move(message);
        }
        return false;
    }
    // The limit is tested before the push, so the 65th nested container stops the parse. Arrays
    // get a key slot they don't use, which keeps both stacks the same height.
    bool Open(JSONNode node) {
        if (static_cast<int>(m_open.size()) >= kMaxTextDepth) {
            return Fail("nesting deeper than " + std::to_string(kMaxTextDepth) + " levels");
        }
        m_open.push_back(std::move(node));
        m_pendingKeys.emplace_back();
        return true;
    }
    bool Close() {
        // The container leaves both stacks before Value runs, so that back() then means its parent
        // and the parent's waiting key.
        JSONNode done = std::move(m_open.back());
        m_open.pop_back();
        m_pendingKeys.pop_back();
        // Duplicates are settled once per object here, because AppendEntry adds entries without
        // looking for an earlier one.
        done.DropDuplicateKeys();
        return Value(std::move(done));
    }
    // The single place where finished nodes are attached: to the innermost open container, or as
    // the root when none is open.
    bool Value(JSONNode value) {
        if (m_open.empty()) {
            root = std::move(value);
        } else if (m_open.back().IsObject()) {
            m_open.back().AppendEntry(m_pendingKeys.back(), std::move(value));
        } else {
            m_open.back().Append(std::move(value));
        }
        return true;
    }

    // Containers begun but not ended, innermost last.
    std::vector<JSONNode> m_open;
    // Runs parallel to m_open: the last slot belongs to the innermost container.
    std::vector<std::string> m_pendingKeys;
};

} // namespace

// ---- value semantics

// The union is copied as bytes: whichever member is live comes along.
JSONNode::JSONNode(const JSONNode& other) : m_type(other.m_type) {
    std::memcpy(&m_double, &other.m_double, sizeof m_double);
    if (other.m_body) {
        // A deep copy: copying the Body copies its children, which brings each of them through
        // this constructor.
        m_body = std::make_unique<Body>(*other.m_body);
    }
}

JSONNode::JSONNode(JSONNode&& other) noexcept : m_type(other.m_type), m_body(std::move(other.m_body)) {
    std::memcpy(&m_double, &other.m_double, sizeof m_double);
    // With its Body gone, the source must not keep a type that promises one; as None it can still
    // be read or reused.
    other.m_type = Type::None;
}

JSONNode& JSONNode::operator=(const JSONNode& other) {
    if (this != &other) {
        *this = JSONNode(other);
    }
    return *this;
}

JSONNode& JSONNode::operator=(JSONNode&& other) noexcept {
    if (this != &other) {
        m_type = other.m_type;
        std::memcpy(&m_double, &other.m_double, sizeof m_double);
        m_body = std::move(other.m_body);
        other.m_type = Type::None;
    }
    return *this;
}

JSONNode::~JSONNode() = default;

// Allocates a Body for exactly the types whose accessors dereference it unchecked. For scalar
// types the caller still has to set the value.
JSONNode JSONNode::Make(Type type) {
    JSONNode node;
    node.m_type = type;
    if (type == Type::Text || type == Type::Object || type == Type::Array) {
        node.m_body = std::make_unique<Body>();
    }
    return node;
}

// Scalars and None count as 0, so loops over children need no type test first.
int JSONNode::Count() const {
    return (m_type == Type::Object || m_type == Type::Array) ? static_cast<int>(m_body->children.size()) : 0;
}

// Returns the stored text without converting: an Int 5 gives an empty string here but "5" from
// AsString.
const std::string& JSONNode::TextValue() const {
    static const std::string none;
    return m_type == Type::Text ? m_body->text : none;
}

// ---- factories

JSONNode JSONNode::Object() {
    return Make(Type::Object);
}

JSONNode JSONNode::Array() {
    return Make(Type::Array);
}

JSONNode JSONNode::Int(std::int32_t value) {
    JSONNode node;
    node.m_type = Type::Int;
    node.m_int = value;
    return node;
}

// Stores what the 7-digit text says and not the exact argument: 3.0f becomes the Int 3, -0.0f the
// Int 0, and 123456792.0f the Int 123456800.
JSONNode JSONNode::Float(float value) {
    // Round to the 7 significant digits the text form holds, then back to the nearest float:
    // the value then reads back exactly as written. Formatting that float again gives the same
    // text, so no further check is needed.
    const std::string text = FormatFloat(value);
    std::int32_t whole = 0;
    if (ParseInt(text, &whole)) {
        return Int(whole);
    }
    float rounded = 0.0f;
    if (ParseFloat(text, &rounded)) {
        JSONNode node;
        node.m_type = Type::Float;
        node.m_float = rounded;
        return node;
    }
    // Reached only if the printed text does not parse as a float.
    return Double(static_cast<double>(value));
}

// Picks the narrowest type that prints the same shortest text: 4.0 becomes an Int and 0.5 a Float.
// 0.1 becomes a Float as well, yet AsDouble still returns 0.1 because it goes through the text.
JSONNode JSONNode::Double(double value) {
    JSONNode node = FromScalarText(FormatDouble(value));
    // No number type gave the text back unchanged, so the raw value is stored to keep the node a
    // number.
    if (node.m_type == Type::Text) {
        node = JSONNode();
        node.m_type = Type::Double;
        node.m_double = value;
    }
    return node;
}

JSONNode JSONNode::Bool(bool value) {
    JSONNode node;
    node.m_type = Type::Bool;
    node.m_bool = value;
    return node;
}

JSONNode JSONNode::String(std::string_view text) {
    JSONNode node = Make(Type::Text);
    node.m_body->text = std::string(text);
    return node;
}

// Tries Int, Float, Double and Bool in that order and takes the first that formats back to the
// identical text. "0.5" is a Float; "0.123456789" fails as a float, which prints "0.1234568", and
// becomes a Double. "-0" stays text since zero prints as "0", whereas "nan" and "inf" become
// Floats.
JSONNode JSONNode::FromScalarText(std::string_view text) {
    JSONNode node;
    std::int32_t i = 0;
    float f = 0.0f;
    double d = 0.0;
    // Strict round trips only: "007", "+5" or "1e5" stay text, so they are written as text.
    if (text.empty() || text[0] == '+') {
        node = Make(Type::Text);
        node.m_body->text = std::string(text);
    } else if (ParseInt(text, &i) && FormatInt(i) == text) {
        node.m_type = Type::Int;
        node.m_int = i;
    } else if (ParseFloat(text, &f) && FormatFloat(f) == text) {
        node.m_type = Type::Float;
        node.m_float = f;
    } else if (ParseDouble(text, &d) && FormatDouble(d) == text) {
        node.m_type = Type::Double;
        node.m_double = d;
    } else if (text == "true" || text == "false") {
        node.m_type = Type::Bool;
        node.m_bool = text == "true";
    } else {
        node = Make(Type::Text);
        node.m_body->text = std::string(text);
    }
    return node;
}

// ---- text forms

std::string JSONNode::FormatInt(std::int32_t value) {
    return std::to_string(value);
}

std::string JSONNode::FormatFloat(float value) {
    // Gives NaN a single spelling; to_chars may add a sign or a suffix.
    if (std::isnan(value)) {
        return "nan";
    }
    char buffer[32];
    // Seven digits with sign, point and exponent fit easily in 32 characters, so the result's
    // error code needs no test.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    return TidyNumber(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

std::string JSONNode::FormatDouble(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    char buffer[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same double:
    // 0.1 prints as "0.1". The longest such text has 24 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return TidyNumber(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

// Succeeds only if the whole text is consumed, so "12.5" and "12 " fail, and so does a number
// outside Int32. On failure *out is untouched.
bool JSONNode::ParseInt(std::string_view text, std::int32_t* out) {
    text = SkipPlus(text);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    *out = value;
    return true;
}

// Follows the rules of ParseInt, but also takes exponents, "inf" and "nan". A magnitude that float
// cannot hold fails and is not turned into infinity.
bool JSONNode::ParseFloat(std::string_view text, float* out) {
    text = SkipPlus(text);
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    *out = value;
    return true;
}

bool JSONNode::ParseDouble(std::string_view text, double* out) {
    text = SkipPlus(text);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    *out = value;
    return true;
}

// ---- readers

std::string JSONNode::AsString() const {
    switch (m_type) {
    case Type::Text:
        return m_body->text;
    case Type::Int:
        return FormatInt(m_int);
    case Type::Float:
        return FormatFloat(m_float);
    case Type::Double:
        return FormatDouble(m_double);
    case Type::Bool:
        return m_bool ? "true" : "false";
    default:
        return {};
    }
}

// Other scalars convert through their text, which must be a whole number: the text "+5" gives 5,
// but a Float 2.5 gives 0, not 2, and true gives 0.
std::int32_t JSONNode::AsInt() const {
    if (m_type == Type::Int) {
        return m_int;
    }
    std::int32_t value = 0;
    return IsScalar() && ParseInt(AsString(), &value) ? value : 0;
}

float JSONNode::AsFloat() const {
    // The hot path while loading a replay: no text is made for the common types.
    if (m_type == Type::Float) {
        return m_float;
    }
    if (m_type == Type::Int) {
        return static_cast<float>(m_int);
    }
    float value = 0.0f;
    // A Double comes this way too, through its text; one too large for a float gives 0.
    return IsScalar() && ParseFloat(AsString(), &value) ? value : 0.0f;
}

double JSONNode::AsDouble() const {
    if (m_type == Type::Double) {
        return m_double;
    }
    if (m_type == Type::Int) {
        return m_int;
    }
    // A Float's text is its 7-digit form: 0.1f reads as the double 0.1, not 0.100000001.
    double value = 0.0;
    return IsScalar() && ParseDouble(AsString(), &value) ? value : 0.0;
}

// Goes by the text: a scalar is true unless its text is empty or "false" in any case. The Int 0
// has the text "0" and so reads as true. Containers and None are false.
bool JSONNode::AsBool() const {
    if (m_type == Type::Bool) {
        return m_bool;
    }
    if (!IsScalar()) {
        return false;
    }
    const std::string text = AsString();
    if (EqualsIgnoringCase(text, "false")) {
        return false;
    }
    return !text.empty();
}

// ---- structure

const JSONNode* JSONNode::Find(std::string_view key) const {
    if (m_type != Type::Object) {
        return nullptr;
    }
    for (std::size_t i = 0; i < m_body->keys.size(); ++i) {
        if (m_body->keys[i] == key) {
            return &m_body->children[i];
        }
    }
    return nullptr;
}

JSONNode* JSONNode::Find(std::string_view key) {
    // Casting const away is allowed here because this overload is only called on a non-const node.
    return const_cast<JSONNode*>(static_cast<const JSONNode*>(this)->Find(key));
}

// Lookups can be chained: if "a" is missing, node["a"]["b"] asks the shared None node and gets it
// back again.
const JSONNode& JSONNode::operator[](std::string_view key) const {
    const JSONNode* found = Find(key);
    return found != nullptr ? *found : Absent();
}

// Also takes objects, by position, so that a loop can pair it with KeyAt. An index out of range
// gives the shared None node.
const JSONNode& JSONNode::operator[](int index) const {
    if ((m_type != Type::Object && m_type != Type::Array) || index < 0 || index >= Count()) {
        return Absent();
    }
    return m_body->children[static_cast<std::size_t>(index)];
}

const std::string& JSONNode::KeyAt(int index) const {
    static const std::string none;
    if (m_type != Type::Object || index < 0 || index >= Count()) {
        return none;
    }
    return m_body->keys[static_cast<std::size_t>(index)];
}

// A None node turns into an object on its first entry; on any other non-object type the call does
// nothing. An existing key keeps its position and takes the new value. The search makes each call
// linear in the size of the object.
void JSONNode::Add(std::string_view key, JSONNode value) {
    if (m_type == Type::None) {
        *this = Object();
    }
    if (m_type != Type::Object) {
        return;
    }
    if (JSONNode* existing = Find(key)) {
        *existing = std::move(value);
        return;
    }
    m_body->keys.emplace_back(key);
    m_body->children.push_back(std::move(value));
}

// The bulk form of Add, without the search. The caller must finish with DropDuplicateKeys, as
// TreeBuilder::Close does, or Find would return the first of two equal keys and not the last.
void JSONNode::AppendEntry(std::string_view key, JSONNode value) {
    if (m_type == Type::None) {
        *this = Object();
    }
    if (m_type != Type::Object) {
        return;
    }
    m_body->keys.emplace_back(key);
    m_body->children.push_back(std::move(value));
}

// Turns None into an array; objects and scalars ignore the value.
void JSONNode::Append(JSONNode value) {
    if (m_type == Type::None) {
        *this = Array();
    }
    if (m_type != Type::Array) {
        return;
    }
    m_body->children.push_back(std::move(value));
}

// Has no effect on a None node, which does not yet know what it will become, so the type must be
// set first.
void JSONNode::Reserve(int count) {
    if (count <= 0) {
        return;
    }
    if (m_type == Type::Object) {
        m_body->keys.reserve(static_cast<std::size_t>(count));
    }
    if (m_type == Type::Object || m_type == Type::Array) {
        m_body->children.reserve(static_cast<std::size_t>(count));
    }
}

// Keeps one entry per key. Keys A, B, A with values 1, 2, 3 give first = 0, 1, 0 and end as A = 3,
// B = 2. Nothing is changed when all keys differ.
void JSONNode::DropDuplicateKeys() {
    if (m_type != Type::Object) {
        return;
    }
    const std::size_t n = m_body->keys.size();
    if (n < 2) {
        return;
    }
    // first[i]: the entry that keeps the value of key i. Small objects (every replay sample)
    // take the quadratic check, which allocates nothing when there is no duplicate.
    std::vector<std::size_t> first;
    if (n <= 16) {
        // One bit per (length, first and last character) class: distinct classes, as in every
        // replay sample, prove the keys distinct without comparing any two of them.
        std::uint64_t seen = 0;
        bool maybe = false;
        for (const std::string& key : m_body->keys) {
            // "pos_x" gives 5 * 31 + 112 * 7 + 120 = 1059, which is class 35, and "pos_y" gives
            // class 36. Different keys may share a class, so a match only means that the keys must
            // be compared.
            const unsigned cls = key.empty() ? 0u
                                             : (static_cast<unsigned>(key.size()) * 31u +
                                                static_cast<unsigned char>(key.front()) * 7u +
                                                static_cast<unsigned char>(key.back())) &
                                                   63u;
            // Tested before the key's own bit is set; the other way round each key would collide
            // with itself.
            maybe = maybe || (seen >> cls & 1u) != 0;
            seen |= std::uint64_t{1} << cls;
        }
        // Only looks for a first duplicate. As long as there is none, first stays empty and
        // nothing has been allocated.
        for (std::size_t j = 1; maybe && j < n && first.empty(); ++j) {
            for (std::size_t i = 0; i < j; ++i) {
                if (SameKey(m_body->keys[i], m_body->keys[j])) {
                    first.resize(n);
                    break;
                }
            }
        }
        if (first.empty()) {
            return;
        }
        for (std::size_t j = 0; j < n; ++j) {
            first[j] = j;
            // The scan starts at 0, so it stops at the earliest equal key and later copies all
            // point to the first appearance.
            for (std::size_t i = 0; i < j; ++i) {
                if (SameKey(m_body->keys[i], m_body->keys[j])) {
                    first[j] = first[i];
                    break;
                }
            }
        }
    } else {
        // The views point into m_body->keys, so those strings must not move while the map is in
        // use; it is gone before the compaction below.
        std::unordered_map<std::string_view, std::size_t> seen;
        seen.reserve(n);
        first.resize(n);
        bool duplicate = false;
        for (std::size_t j = 0; j < n; ++j) {
            // emplace leaves an existing entry alone, so it->second is the first index at which
            // the key was seen.
            const auto [it, inserted] = seen.emplace(m_body->keys[j], j);
            first[j] = it->second;
            duplicate = duplicate || !inserted;
        }
        if (!duplicate) {
            return;
        }
    }
    // The last value wins, in the place of the key's first appearance.
    std::size_t kept = 0;
    // Going upwards, each later copy overwrites the earlier one, which leaves the last value in
    // the first slot.
    for (std::size_t j = 0; j < n; ++j) {
        if (first[j] != j) {
            m_body->children[first[j]] = std::move(m_body->children[j]);
        }
    }
    for (std::size_t j = 0; j < n; ++j) {
        if (first[j] == j) {
            // kept never exceeds j, so a move cannot overwrite an entry still to be visited. The
            // test avoids moving a string onto itself.
            if (kept != j) {
                m_body->keys[kept] = std::move(m_body->keys[j]);
                m_body->children[kept] = std::move(m_body->children[j]);
            }
            ++kept;
        }
    }
    // Both vectors shrink to the same length, which keeps keys and children paired.
    m_body->keys.resize(kept);
    m_body->children.resize(kept);
}

// Scalars compare by text across types, so Int 5 equals Text "5" and NaN equals NaN. None equals
// only None, not an empty text. Containers must match in type and in order, so the same entries in
// another order are unequal.
bool operator==(const JSONNode& a, const JSONNode& b) {
    if (a.IsScalar() || b.IsScalar()) {
        return a.IsScalar() && b.IsScalar() && a.AsString() == b.AsString();
    }
    if (a.m_type == JSONNode::Type::None || b.m_type == JSONNode::Type::None) {
        return a.m_type == b.m_type;
    }
    if (a.m_type != b.m_type || a.m_body->keys != b.m_body->keys ||
        a.m_body->children.size() != b.m_body->children.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.m_body->children.size(); ++i) {
        if (!(a.m_body->children[i] == b.m_body->children[i])) {
            return false;
        }
    }
    return true;
}

// ---- JSON text

std::string JSONNode::ToJsonText(int indent) const {
    std::string out;
    AppendText(out, *this, indent < 0 ? 0 : indent, 0);
    return out;
}

// The result holds either a complete tree or an error, since a partly built root is dropped when
// parsing stops.
JSONParseResult JSONNode::FromJsonText(std::string_view text) {
    JSONParseResult result;
    TreeBuilder builder;
    try {
        const bool ok = nlohmann::json::sax_parse(text, &builder);
        // Supplies a message in case the parser stops without having reported one.
        if (!ok && builder.error.empty()) {
            builder.error = "not valid JSON";
        }
    } catch (const std::exception& ex) {
        builder.error = ex.what();
    }
    if (!builder.error.empty()) {
        result.error = std::move(builder.error);
        return result;
    }
    result.node = std::move(builder.root);
    return result;
}

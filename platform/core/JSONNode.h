#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct JSONParseResult;

// A JSON tree as the game's replay files hold it. Objects keep their keys in insertion order
// and are looked up by name; arrays hold elements by index; scalars behave as text: every
// reader (AsInt, AsFloat, AsBool ...) parses the scalar's text form, and a missing key or a
// value of the wrong kind reads as 0, false or "".
//
// Numbers are kept as typed values and turned into text only when asked, so loading and
// saving a replay of thousands of samples never formats or parses a number. The typed
// factories produce exactly the text the file format expects:
//   Int(7)          "7"
//   Float(12.3456789f) "12.34568"  at most 7 significant digits, then back to the nearest float
//   Float(3.0f)     "3"            a whole value within Int32 range is an integer
//   Float(-0.0f)    "0"            no negative zero
//   Bool(true)      "true"
// Values read from a file keep the exact value they were stored with.
//
// Objects are meant to be small (a replay sample has 8 keys): lookup by name is a linear scan.
class JSONNode {
public:
    enum class Type : std::uint8_t { None, Object, Array, Text, Int, Float, Double, Bool };

    // An absent node: what a lookup of a missing key returns.
    JSONNode() = default;
    JSONNode(const JSONNode& other);
    JSONNode(JSONNode&& other) noexcept;
    JSONNode& operator=(const JSONNode& other);
    JSONNode& operator=(JSONNode&& other) noexcept;
    ~JSONNode();

    static JSONNode Object();
    static JSONNode Array();
    static JSONNode Int(std::int32_t value);
    static JSONNode Float(float value);
    static JSONNode Double(double value);
    static JSONNode Bool(bool value);
    static JSONNode String(std::string_view text);
    // The scalar `text` stands for: an Int, Float, Double or Bool when the text reads back
    // as one with identical text (the rule the binary writer uses to pick a tag), else text.
    static JSONNode FromScalarText(std::string_view text);

    void SetInt(std::int32_t value) { *this = Int(value); }
    void SetFloat(float value) { *this = Float(value); }
    void SetDouble(double value) { *this = Double(value); }
    void SetBool(bool value) { *this = Bool(value); }
    void SetString(std::string_view text) { *this = String(text); }

    Type type() const { return m_type; }
    bool Exists() const { return m_type != Type::None; }
    bool IsObject() const { return m_type == Type::Object; }
    bool IsArray() const { return m_type == Type::Array; }
    bool IsScalar() const { return m_type >= Type::Text; }

    // Readers over the scalar's text. AsInt: an integer text in Int32 range, else 0.
    // AsFloat/AsDouble: a number text, else 0. AsBool: "true"/"false" in any letter case,
    // any other non-empty text true, empty (or not a scalar) false.
    std::int32_t AsInt() const;
    float AsFloat() const;
    double AsDouble() const;
    bool AsBool() const;
    // The scalar's text; "" for objects, arrays and absent nodes.
    std::string AsString() const;

    // Objects: the value under `key`, or an absent node. Arrays: the element at `index`,
    // or an absent node. Anything else: an absent node.
    const JSONNode& operator[](std::string_view key) const;
    const JSONNode& operator[](int index) const;
    const JSONNode* Find(std::string_view key) const;
    JSONNode* Find(std::string_view key);
    // Entries of an object or elements of an array; 0 for anything else.
    int Count() const;
    // The key of an object's entry `index` (in insertion order), or "".
    const std::string& KeyAt(int index) const;

    // Objects (an absent node becomes an empty object first): sets `key`; an existing key
    // keeps its place and gets the new value. Does nothing on arrays and scalars.
    void Add(std::string_view key, JSONNode value);
    // Arrays (an absent node becomes an empty array first): appends. Does nothing otherwise.
    void Append(JSONNode value);
    void Reserve(int count);
    // For builders of large objects: appends without looking for the key (Add is linear in
    // the entry count); DropDuplicateKeys then keeps the last value of a repeated key, in the
    // place of its first appearance.
    void AppendEntry(std::string_view key, JSONNode value);
    void DropDuplicateKeys();

    // Readable JSON text for tools: numbers and booleans unquoted, everything else a string;
    // indent 0 gives one line. Bytes that are not UTF-8 show as U+FFFD.
    std::string ToJsonText(int indent = 2) const;
    // JSON text into a tree: integers become Int (or the scalar their text stands for when
    // outside Int32), other numbers Float when 7 significant digits hold them exactly, else
    // Double; strings text, true/false Bool, null empty text. Keys keep their order.
    static JSONParseResult FromJsonText(std::string_view text);

    // Scalar text forms, shared with the binary writer so that what it writes reads back
    // with identical text.
    static std::string FormatInt(std::int32_t value);
    static std::string FormatFloat(float value);
    static std::string FormatDouble(double value);
    static bool ParseInt(std::string_view text, std::int32_t* out);
    static bool ParseFloat(std::string_view text, float* out);
    static bool ParseDouble(std::string_view text, double* out);

    // Same shape, same keys in the same order, same scalar text.
    friend bool operator==(const JSONNode& a, const JSONNode& b);

    // Typed access for the binary writer; valid only for the matching type().
    std::int32_t IntValue() const { return m_int; }
    float FloatValue() const { return m_float; }
    double DoubleValue() const { return m_double; }
    bool BoolValue() const { return m_bool; }
    const std::string& TextValue() const;

private:
    friend class JSONBinary;

    // Text and containers keep their contents behind one pointer, so that a number (most of
    // a replay) costs 24 bytes and no allocation.
    struct Body;
    static JSONNode Make(Type type);

    Type m_type = Type::None;
    union {
        std::int32_t m_int;
        float m_float;
        double m_double = 0.0;
        bool m_bool;
    };
    std::unique_ptr<Body> m_body; // set for Text, Object and Array
};

struct JSONNode::Body {
    std::string text;
    std::vector<std::string> keys;  // objects only, parallel to children
    std::vector<JSONNode> children; // object values or array elements
};

// A tree or the reason there is none; `error` is empty on success.
struct JSONParseResult {
    JSONNode node;
    std::string error;
    bool ok() const { return error.empty(); }
};

/*
 * Checks the JSON node tree and its binary form. A scalar node keeps its value as text: the typed
 * readers parse that text, and the writer picks the tag byte from it. Helpers build replay-shaped
 * trees, save and load them, and Bytes assembles the expected or damaged input independently of
 * the writer. The remaining tests feed the loader cut, damaged or too deeply nested data, which
 * must give an error and no node.
 */
#include "platform/core/JSONBinary.h"
#include "platform/core/JSONNode.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Hand-built bytes, so that the expected layout does not come from the writer under test.
struct Bytes {
    std::string b;
    // Each method returns the object itself, so calls can be chained in the order the bytes
    // appear.
    Bytes& u8(unsigned v) {
        b.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& i32(std::int32_t v) {
        // Goes through unsigned so that the shifts are well defined for negative values. The low
        // byte comes first: -2 becomes FE FF FF FF.
        const auto u = static_cast<std::uint32_t>(v);
        return u8(u & 0xFF).u8((u >> 8) & 0xFF).u8((u >> 16) & 0xFF).u8(u >> 24);
    }
    Bytes& f32(float v) {
        // Copies the bit pattern without converting the value: 1.5 is 3FC00000 in hex and is
        // written as 00 00 C0 3F.
        const auto u = std::bit_cast<std::uint32_t>(v);
        return u8(u & 0xFF).u8((u >> 8) & 0xFF).u8((u >> 16) & 0xFF).u8(u >> 24);
    }
    Bytes& str(std::string_view s) { // short strings only: one length byte
        // Holds up to 127 characters. From 128 on, the high bit of this byte would announce a
        // further length byte.
        u8(static_cast<unsigned>(s.size()));
        b += s;
        return *this;
    }
    // A key is a bare string without a tag, unlike a string value, which has tag 3 in front.
    Bytes& key(std::string_view s) { return str(s); }
    // The number is the count of members, not of bytes. Nothing here checks it, so the caller must
    // append exactly n keys with their values; arr works the same way with bare values.
    Bytes& obj(std::int32_t n) { return u8(2).i32(n); }
    Bytes& arr(std::int32_t n) { return u8(1).i32(n); }
    Bytes& int_(std::int32_t v) { return u8(4).i32(v); }
    Bytes& flt(float v) { return u8(7).f32(v); }
    Bytes& boolean(bool v) { return u8(6).u8(v ? 1 : 0); }
};

// A failure is recorded but does not stop the test, and the caller gets whatever is in out.
std::string Save(const JSONNode& node) {
    std::string out;
    std::string error;
    EXPECT_TRUE(JSONBinary::SaveToBinary(node, &out, &error)) << error;
    return out;
}

JSONNode Load(std::string_view bytes) {
    JSONParseResult r = JSONBinary::LoadFromBinary(bytes);
    EXPECT_TRUE(r.ok()) << r.error;
    return r.node;
}

struct Pose {
    float px, py, pz, rx, ry, rz;
    bool tail;
    float time;
};

// The order of the Add calls is the order in the file, so the exact layout test depends on it.
JSONNode Sample(const Pose& p) {
    JSONNode s = JSONNode::Object();
    s.Add("pos_x", JSONNode::Float(p.px));
    s.Add("pos_y", JSONNode::Float(p.py));
    s.Add("pos_z", JSONNode::Float(p.pz));
    s.Add("rot_x", JSONNode::Float(p.rx));
    s.Add("rot_y", JSONNode::Float(p.ry));
    s.Add("rot_z", JSONNode::Float(p.rz));
    s.Add("showTail", JSONNode::Bool(p.tail));
    s.Add("time", JSONNode::Float(p.time));
    return s;
}

// Builds the tree that most of the binary tests use: car number, array of samples, then the game
// time.
JSONNode Replay(int car, const std::vector<Pose>& poses, float gameTime) {
    JSONNode root = JSONNode::Object();
    root.Add("CarID", JSONNode::Int(car));
    JSONNode samples = JSONNode::Array();
    for (const Pose& p : poses) {
        samples.Append(Sample(p));
    }
    root.Add("PosData", std::move(samples));
    root.Add("GameTime", JSONNode::Float(gameTime));
    return root;
}

// ---- scalar texts

TEST(JSONScalar, FloatsKeepSevenSignificantDigitsAndWholeValuesBecomeIntegers) {
    // A float is rounded to seven significant digits first, and the node type follows from the
    // result. So 16777216 turns into 16777220, and the literal 2.9999999f is already 3 as a float.
    // A whole value becomes an Int only if it fits in 32 bits, which is why 3e9 stays a Float.
    struct Case {
        float in;
        const char* text;
        JSONNode::Type type;
    };
    const Case cases[] = {
        {3.0f, "3", JSONNode::Type::Int},
        {-12.0f, "-12", JSONNode::Type::Int},
        {90.0f, "90", JSONNode::Type::Int},
        {-0.0f, "0", JSONNode::Type::Int},
        {1e7f, "10000000", JSONNode::Type::Int},        // no exponent for a whole value
        {16777216.0f, "16777220", JSONNode::Type::Int}, // rounded to 7 digits first
        {12.3456789f, "12.34568", JSONNode::Type::Float},
        {0.1f, "0.1", JSONNode::Type::Float},
        {-0.5f, "-0.5", JSONNode::Type::Float},
        {2.9999999f, "3", JSONNode::Type::Int},
        {1e-5f, "1e-05", JSONNode::Type::Float},
        {3e9f, "3e+09", JSONNode::Type::Float}, // whole but outside Int32
    };
    for (const Case& c : cases) {
        const JSONNode n = JSONNode::Float(c.in);
        EXPECT_EQ(n.AsString(), c.text) << c.in;
        EXPECT_EQ(n.type(), c.type) << c.in;
    }
    // Reading back parses the rounded text, so the digits beyond the seventh are gone as soon as
    // the node is made, before any file is involved.
    EXPECT_EQ(JSONNode::Float(12.3456789f).AsFloat(), 12.34568f);
    EXPECT_EQ(JSONNode::Int(-7).AsString(), "-7");
    EXPECT_EQ(JSONNode::Bool(false).AsString(), "false");
    EXPECT_EQ(JSONNode::Double(0.1).AsDouble(), 0.1);
}

// AsInt needs the whole text to be an integer within 32 bits and gives 0 otherwise, so "3.5", "5x"
// and "1e3" are all 0 and nothing is truncated. AsFloat also takes fractions and exponents. AsBool
// is false only for empty text and for "false" in any case.
TEST(JSONScalar, ReadersParseTheText) {
    struct Case {
        const char* text;
        std::int32_t asInt;
        float asFloat;
        bool asBool;
    };
    const Case cases[] = {
        {"true", 0, 0.0f, true},
        {"TRUE", 0, 0.0f, true},
        {"False", 0, 0.0f, false},
        {"fAlSe", 0, 0.0f, false},
        {"yes", 0, 0.0f, true},
        {"", 0, 0.0f, false},
        {"0", 0, 0.0f, true}, // any non-empty text but "false" is true
        {"007", 7, 7.0f, true},
        {"+5", 5, 5.0f, true},
        {"-3", -3, -3.0f, true},
        {"3.5", 0, 3.5f, true},
        {"2147483648", 0, 2147483648.0f, true},
        {"abc", 0, 0.0f, true},
        {" 5", 0, 0.0f, true},
        {"5x", 0, 0.0f, true},
        {"1e3", 0, 1000.0f, true},
    };
    for (const Case& c : cases) {
        const JSONNode n = JSONNode::String(c.text);
        EXPECT_EQ(n.AsInt(), c.asInt) << '"' << c.text << '"';
        EXPECT_EQ(n.AsFloat(), c.asFloat) << '"' << c.text << '"';
        EXPECT_EQ(n.AsBool(), c.asBool) << '"' << c.text << '"';
    }
    EXPECT_EQ(JSONNode::Int(3).AsFloat(), 3.0f);
    EXPECT_EQ(JSONNode::Float(2.5f).AsInt(), 0); // "2.5" is no integer
}

TEST(JSONTree, MissingKeysAndIndicesReadAsZeroFalseEmpty) {
    JSONNode root = JSONNode::Object();
    root.Add("a", JSONNode::Int(1));
    // A failed lookup yields a node that can be indexed again, so a long chain needs no check at
    // each step.
    const JSONNode& missing = root["nope"]["deeper"][3];
    EXPECT_FALSE(missing.Exists());
    EXPECT_EQ(missing.AsInt(), 0);
    EXPECT_EQ(missing.AsFloat(), 0.0f);
    EXPECT_FALSE(missing.AsBool());
    EXPECT_EQ(missing.AsString(), "");
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_FALSE(root[0]["a"].Exists());
    EXPECT_FALSE(root["a"]["b"].Exists()); // a scalar has no keys
    EXPECT_EQ(root.AsInt(), 0);            // nor does an object read as a number
}

TEST(JSONTree, AddKeepsInsertionOrderAndReplacesInPlace) {
    // A default node becomes an object with the first Add.
    JSONNode o;
    o.Add("b", JSONNode::Int(1));
    o.Add("a", JSONNode::Int(2));
    // Replaces the value of b, even with another type, but leaves it at index 0; the count stays
    // 2.
    o.Add("b", JSONNode::String("x"));
    ASSERT_EQ(o.Count(), 2);
    EXPECT_EQ(o.KeyAt(0), "b");
    EXPECT_EQ(o.KeyAt(1), "a");
    EXPECT_EQ(o["b"].AsString(), "x");
    o.Append(JSONNode::Int(3)); // not an array: ignored
    EXPECT_EQ(o.Count(), 2);
}

// ---- the binary form

TEST(JSONBinary, ScalarTagFollowsTheText) {
    // The tag depends on the text alone, not on how the node was made. A numeric tag is used only
    // where reading it gives the same text again: "007", "+5" and "1e5" would come back changed,
    // so they stay strings with tag 3. Integers within 32 bits get 4. Decimals get 7 if seven
    // digits are enough, as for 0.5, and otherwise 5, as for 12.3456789; 2147483648 is one too
    // large for tag 4 and also gets 5.
    struct Case {
        JSONNode node;
        unsigned tag;
    };
    const Case cases[] = {
        {JSONNode::String("5"), 4},
        {JSONNode::String("-2147483648"), 4},
        {JSONNode::String("2147483648"), 5},
        {JSONNode::String("007"), 3},
        {JSONNode::String("+5"), 3},
        {JSONNode::String("-0"), 3},
        {JSONNode::String("0.5"), 7},
        {JSONNode::String("12.3456789"), 5},
        {JSONNode::String("1e5"), 3},
        {JSONNode::String("true"), 6},
        {JSONNode::String("True"), 3},
        {JSONNode::String(""), 3},
        {JSONNode::String("hello"), 3},
        {JSONNode::Float(3.0f), 4},
        {JSONNode::Float(12.3456789f), 7},
        {JSONNode::Double(0.1), 7},
        {JSONNode::Double(0.123456789), 5},
        {JSONNode::Bool(true), 6},
        {JSONNode::Int(-1), 4},
        {JSONNode(), 3},
    };
    for (const Case& c : cases) {
        const std::string bytes = Save(c.node);
        // Stops the test here, since the next check reads the first byte.
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), c.tag) << '"' << c.node.AsString() << '"';
        // Whatever the tag, the text survives the file.
        EXPECT_EQ(Load(bytes).AsString(), c.node.AsString());
    }
}

TEST(JSONBinary, TinyReplayHasTheExactLayout) {
    // Whole floats such as -2 and the game time 3 are stored with the integer tag, while
    // 12.3456789 and 0.016666668 are stored as the floats nearest to their rounded texts, 12.34568
    // and 0.01666667.
    const JSONNode root = Replay(2, {{1.5f, 0.0f, -2.0f, 0.0f, 0.0f, 12.3456789f, true, 0.016666668f}}, 3.0f);
    Bytes expected;
    // The counts follow the nesting: 3 members at the root, 1 sample, 8 fields in it. GameTime
    // comes after the sample and belongs to the root again.
    expected.obj(3)
        .key("CarID")
        .int_(2)
        .key("PosData")
        .arr(1)
        .obj(8)
        .key("pos_x")
        .flt(1.5f)
        .key("pos_y")
        .int_(0)
        .key("pos_z")
        .int_(-2)
        .key("rot_x")
        .int_(0)
        .key("rot_y")
        .int_(0)
        .key("rot_z")
        .flt(12.34568f)
        .key("showTail")
        .boolean(true)
        .key("time")
        .flt(0.01666667f)
        .key("GameTime")
        .int_(3);
    EXPECT_EQ(Save(root), expected.b);
}

TEST(JSONBinary, ReplayRoundTripKeepsEverySample) {
    std::vector<Pose> poses;
    for (int i = 0; i < 300; ++i) {
        const float t = static_cast<float>(i) / 60.0f;
        // Mixes zeros, negative values and fractions, so samples use both number tags. At i = 60,
        // t is exactly 1 and time is stored as an integer.
        poses.push_back({0.0f, 1.0f + t * 0.37f, t * 11.3f, -t * 7.1f, 0.0f, 0.0f, i % 3 == 0, t});
    }
    const JSONNode root = Replay(4, poses, 5.0f);
    const JSONNode back = Load(Save(root));
    // Exact equality can be expected because rounding happened when the nodes were made; saving
    // and loading add no further loss.
    EXPECT_EQ(back, root);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back["CarID"].AsInt(), 4);
    EXPECT_EQ(back["GameTime"].AsFloat(), 5.0f);
    const JSONNode& samples = back["PosData"];
    ASSERT_EQ(samples.Count(), 300);
    for (int i = 0; i < samples.Count(); ++i) {
        const JSONNode& s = samples[i];
        ASSERT_EQ(s.Count(), 8);
        // Compares with the tree and not with poses, which still hold the unrounded values.
        EXPECT_EQ(s["pos_z"].AsFloat(), root["PosData"][i]["pos_z"].AsFloat());
        EXPECT_EQ(s["showTail"].AsBool(), i % 3 == 0);
    }
}

TEST(JSONBinary, KeysAreFoundByNameInAnyOrder) {
    Bytes b;
    b.obj(3)
        .key("GameTime")
        .flt(7.25f)
        .key("PosData")
        .arr(1)
        .obj(2)
        .key("time")
        .flt(0.5f)
        .key("pos_x")
        .int_(9);
    // Third member of the root. The two members promised to the inner object are complete, so this
    // key falls to the outer level without any closing byte.
    b.key("CarID").int_(5);
    const JSONNode root = Load(b.b);
    EXPECT_EQ(root["CarID"].AsInt(), 5);
    EXPECT_EQ(root["GameTime"].AsFloat(), 7.25f);
    EXPECT_EQ(root["PosData"][0]["pos_x"].AsFloat(), 9.0f);
    EXPECT_EQ(root["PosData"][0]["time"].AsFloat(), 0.5f);
    // The sample has no showTail, and a missing field reads as false.
    EXPECT_FALSE(root["PosData"][0]["showTail"].AsBool());
}

TEST(JSONBinary, BooleansAndNumbersReadFromTextNodes) {
    // Another writer may store any field as text; the readers parse it.
    Bytes b;
    // Tag 3 followed by a length and characters is a string value, here used for two booleans and
    // a number.
    b.obj(4).key("a").u8(3).str("TRUE").key("b").u8(3).str("False").key("c").u8(3).str("2.5");
    // Eight bytes with the low word first. The high word has exponent bits 400, a factor of 2, and
    // fraction 9/16, so the value is 2 * 1.5625.
    b.key("d").u8(5).i32(0).i32(0x40090000); // the double 3.125
    const JSONNode root = Load(b.b);
    EXPECT_TRUE(root["a"].AsBool());
    EXPECT_FALSE(root["b"].AsBool());
    EXPECT_EQ(root["c"].AsFloat(), 2.5f);
    EXPECT_EQ(root["d"].AsDouble(), 3.125);
    EXPECT_EQ(root["d"].AsString(), "3.125");
}

TEST(JSONBinary, DuplicateKeysKeepTheLastValueInTheFirstPlace) {
    Bytes b;
    // The stored count is 3, but the loaded object has 2 members: x keeps index 0 and takes the
    // later value 3, the same rule as for Add.
    b.obj(3).key("x").int_(1).key("y").int_(2).key("x").int_(3);
    const JSONNode root = Load(b.b);
    ASSERT_EQ(root.Count(), 2);
    EXPECT_EQ(root.KeyAt(0), "x");
    EXPECT_EQ(root["x"].AsInt(), 3);
}

TEST(JSONBinary, TrailingBytesAreIgnored) {
    const std::string bytes = Save(Replay(1, {{1, 2, 3, 4, 5, 6, false, 0.5f}}, 2.0f));
    const JSONNode clean = Load(bytes);
    // The length 10 is passed because the text contains a zero byte, where a plain C string would
    // end: 3 escaped bytes plus the 7 letters.
    EXPECT_EQ(Load(bytes + std::string("\x07\xff\x00garbage", 10)), clean);
}

TEST(JSONBinary, StringLengthVarint) {
    struct Case {
        std::size_t length;
        std::vector<unsigned> prefix;
    };
    // The length is stored seven bits at a time, lowest first, with the high bit set on each byte
    // but the last. 300 has the low bits 2C, written as AC, and 300 >> 7 = 2 follows. 127 and 128
    // lie on either side of the step from one byte to two.
    const Case cases[] = {
        {0, {0x00}}, {127, {0x7F}}, {128, {0x80, 0x01}}, {300, {0xAC, 0x02}}, {16384, {0x80, 0x80, 0x01}},
    };
    for (const Case& c : cases) {
        const std::string text(c.length, 'q');
        const std::string bytes = Save(JSONNode::String(text));
        // One tag byte, the length prefix, then the characters; for 300 that is 1 + 2 + 300 = 303.
        ASSERT_EQ(bytes.size(), 1 + c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 3u);
        for (std::size_t i = 0; i < c.prefix.size(); ++i) {
            EXPECT_EQ(static_cast<unsigned char>(bytes[1 + i]), c.prefix[i]) << c.length << " byte " << i;
        }
        EXPECT_EQ(Load(bytes).AsString(), text);
    }
}

TEST(JSONBinary, UnknownTagGivesTheExactError) {
    // 0 and 8 are the neighbours of the tags 1 to 7 used elsewhere in these tests. 255 makes sure
    // the byte is printed as unsigned and not as -1.
    for (unsigned tag : {0u, 8u, 255u}) {
        const JSONParseResult r = JSONBinary::LoadFromBinary(Bytes().u8(tag).b);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, "Error deserializing JSON. Unknown tag: " + std::to_string(tag));
    }
    Bytes nested;
    // An unknown tag deep inside must stop the whole load with the same message as one at the top.
    nested.obj(1).key("PosData").arr(1).u8(9).u8(0);
    EXPECT_EQ(JSONBinary::LoadFromBinary(nested.b).error, "Error deserializing JSON. Unknown tag: 9");
}

TEST(JSONBinary, EveryTruncationOfAValidFileFailsCleanly) {
    const std::string bytes =
        Save(Replay(3, {{1.5f, 2, 3, 4, 5, 6.25f, true, 0.1f}, {2.5f, 2, 3, 4, 5, 6.5f, false, 0.2f}}, 0.2f));
    // n stays below the full size, so every strict prefix is tried, beginning with no bytes at
    // all. Each must fail, because counts and lengths come first and a cut leaves something
    // promised but absent.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const JSONParseResult r = JSONBinary::LoadFromBinary(std::string_view(bytes).substr(0, n));
        EXPECT_FALSE(r.ok()) << n;
        EXPECT_FALSE(r.error.empty()) << n;
        // A failed load hands back no half-filled tree.
        EXPECT_FALSE(r.node.Exists()) << n;
    }
}

TEST(JSONBinary, DamagedCountsLengthsAndNestingAreRefused) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* mention;
    };
    std::string deep;
    // One array more than allowed, each holding the next, so the innermost value sits under 65
    // levels.
    for (int i = 0; i < JSONBinary::kMaxDepth + 1; ++i) {
        deep += Bytes().arr(1).b;
    }
    deep += Bytes().int_(1).b;
    // In the object case, 3 bytes are left for 2 members, yet a member takes at least 3: a key
    // length and a two-byte value. The string past the end claims 127 + (127 << 7) + (3 << 14) =
    // 65535 bytes with only 4 left.
    const Case cases[] = {
        {"negative count", Bytes().arr(-1).b, "Negative count -1"},
        {"absurd array count", Bytes().arr(0x7FFFFFFF).int_(1).b, "more than the"},
        {"absurd object count", Bytes().obj(2).key("").boolean(true).b, "more than the"},
        {"varint of 6 bytes", Bytes().u8(3).u8(0x80).u8(0x80).u8(0x80).u8(0x80).u8(0x80).u8(0).b,
         "longer than 5 bytes"},
        {"string past the end", Bytes().u8(3).u8(0xFF).u8(0xFF).u8(0x03).str("abc").b, "runs past the end"},
        {"too deep", deep, "Nesting deeper than 64"},
        {"empty", "", "Unexpected end of data at byte 0"},
    };
    for (const Case& c : cases) {
        const JSONParseResult r = JSONBinary::LoadFromBinary(c.bytes);
        EXPECT_FALSE(r.ok()) << c.name;
        // Looks for a typical part of the message only, as the full text also contains positions
        // or sizes.
        EXPECT_NE(r.error.find(c.mention), std::string::npos) << c.name << ": " << r.error;
    }
    // Exactly the limit still loads, and the writer refuses what could not be read back.
    JSONNode nested = JSONNode::Int(1);
    // Wraps the number in 64 arrays, exactly the limit. Each round moves the tree so far into a
    // new array, which then takes its place.
    for (int i = 0; i < JSONBinary::kMaxDepth; ++i) {
        JSONNode a = JSONNode::Array();
        a.Append(std::move(nested));
        nested = std::move(a);
    }
    EXPECT_EQ(Load(Save(nested)), nested);
    JSONNode tooDeep = JSONNode::Array();
    // Adds level 65. Saving must report failure through its result and the error text, with the
    // same limit as the loader.
    tooDeep.Append(nested);
    std::string out;
    std::string error;
    EXPECT_FALSE(JSONBinary::SaveToBinary(tooDeep, &out, &error));
    EXPECT_NE(error.find("deeper than 64"), std::string::npos);
}

} // namespace

// The content files' JSON reader: the values it reads agree with the library parser, to the last bit of
// every number, and its syntax errors name the line, the column and what is wrong.
#include "engine/platform/json_reader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

using namespace engine;

namespace {

// Parses JSON texts with json::Document and checks either the tree it yields or the error it
// reports. Texts that must parse are walked from root(), or converted with toLibrary() and
// compared with nlohmann's reading of the same text. Texts that must fail are compared with the
// message, line and column, or with the pointer and container, that parse() leaves in its
// SyntaxError argument. The error fields are compared after parse() has returned false, and the
// tree is used after it has returned true. The helper here puts quotes around a text, so that an
// empty one still shows in a failure trace.
std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

TEST(JsonReaderTest, ReadsWhatTheLibraryReads) {
    const char* documents[] = {
        // Numbers of every shape, including ones whose nearest double needs care.
        R"([0, -0, 7, -12, 1.5, -2.75, 0.1, 0.25, 0.30000000000000004, 3.14159265358979, 123.456e-7, 2.5E+3])",
        R"([1e22, 1e23, 9007199254740993, 9007199254740993.0, 4503599627370497.5, 123456789012345678901234])",
        R"([18446744073709551615, 9223372036854775807, -9223372036854775808, 9223372036854775808])",
        R"([2.2250738585072014e-308, 4.9e-324, 1.7976931348623157e308, 0.000001, 1e-7, 5e-1, 100e-2])",
        R"([0.1234567890123456789, 12345678901234567890.5, 999999999999999.9, 0.9999999999999999])",
        R"([1.00000000000000011102230246251565404236316680908203125, 7.038531e-26, 3.0e0, 0e5, -0.0])",
        R"([900719925474099.2, 9007199254740.993, 9007199254740992.0, 123456789012345678e-5, 1.5e22, 1e-22])",
        R"([12345e-27, 0.1e23, 100000000000000000000000e-24, 999999999999999999, 1000000000000000000])",
        // Strings, escapes and keys.
        R"({ "plain": "text", "escapes": "a\"b\\c\/d\be\ff\ng\rh\ti", "unicode": "\u00e9\u4e2d\ud83d\ude00" })",
        R"({ "k\u00e9y": 1, "": "", "with space": [true, false, null] })",
        // Structure.
        "  {\n\t\"a\" : [ [], {}, [[1]], {\"b\": {\"c\": []}} ],\r\n \"z\": {} }  ",
        R"([{"name": "Part1", "position": [0, 1, 0.5], "components": [{"type": "R", "colour": [1, 0.5, 0.25, 1]}]}])",
        "\"just a string\"",
        "-3.5",
        "true",
        "null",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        json::Document doc;
        json::SyntaxError error;
        ASSERT_TRUE(doc.parse(text, error)) << error.message;
        // The conversion gives both trees one type, so a single comparison covers structure,
        // strings and numbers together.
        const nlohmann::json ours = doc.root().toLibrary();
        const nlohmann::json theirs = nlohmann::json::parse(text);
        EXPECT_EQ(ours, theirs) << ours.dump();
        // Equal as doubles is not enough for a number: the same bits (the sign of zero aside).
        auto sameBits = [](const nlohmann::json& a, const nlohmann::json& b, auto& self) -> void {
            // Two equal doubles have the same bits unless they are zeros: -0.0 equals 0.0 with a
            // different sign bit, hence the test for zero.
            if (a.is_number_float() && b.is_number_float() && a.get<double>() != 0) {
                EXPECT_EQ(a.get<double>(), b.get<double>()) << a.dump();
            }
            // The two trees are walked in step. Objects of the library's default type iterate in
            // key order, so members line up whatever their order in the text. The size check keeps
            // j from running past its end when the trees differ, which the comparison above has
            // already reported.
            if (a.is_structured() && a.size() == b.size())
                for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) self(*i, *j, self);
        };
        sameBits(ours, theirs, sameBits);
    }
}

TEST(JsonReaderTest, KeepsMembersInFileOrderWithTheirOffsets) {
    json::Document doc;
    json::SyntaxError error;
    ASSERT_TRUE(doc.parse("{ \"b\": 1,\n  \"a\": [2, 3] }", error));
    json::Value root = doc.root();
    ASSERT_EQ(root.size(), 2u);
    std::vector<std::string> keys;
    // The keys are deliberately out of alphabetical order in the text: a reader that sorted its
    // members would give a, b here.
    for (json::Value m : root) keys.emplace_back(m.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
    json::Value a = root.find("a");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a.isArray());
    EXPECT_EQ(a.size(), 2u);
    EXPECT_FALSE(root.find("c"));
    size_t line, column;
    // The offset is that of the value and not of its key. On the second line two spaces, "a", the
    // colon and a space fill columns 1 to 7, so the opening bracket stands at column 8, counting
    // from 1.
    doc.position(a.offset(), line, column);
    EXPECT_EQ(line, 2u);
    EXPECT_EQ(column, 8u);
    json::Value three = *++a.begin();
    EXPECT_TRUE(three.isNumber());
    EXPECT_EQ(three.asNumber(), 3.0);
    EXPECT_EQ(three.asInteger(), 3);
}

TEST(JsonReaderTest, NumbersTooLargeReadAsInfinitiesTinyOnesAsZeroAndLongOnesExactly) {
    json::Document doc;
    json::SyntaxError error;
    // The last two have a hundred thousand zeros after the point: 1e9, and 1e899999 (infinite).
    const std::string zeros = "0." + std::string(100000, '0') + "1";
    // The exponent alone must not decide the result. The digits in zeros stand for 1e-100001, so
    // with e100010 the value is 10^(100010 - 100001) = 1e9, although 1e100001 without those zeros
    // is infinite.
    const std::string text =
        "[1e999, -1e999, 1e-999, 123456789e400, 1e100001, " + zeros + "e100010, " + zeros + "e1000000]";
    ASSERT_TRUE(doc.parse(text, error));
    std::vector<double> values;
    for (json::Value v : doc.root()) values.push_back(v.asNumber());
    EXPECT_EQ(values, (std::vector<double>{HUGE_VAL, -HUGE_VAL, 0.0, HUGE_VAL, HUGE_VAL, 1e9, HUGE_VAL}));
}

TEST(JsonReaderTest, SyntaxErrorsNameLineColumnAndFault) {
    struct Case {
        // A std::string and not a C string, because two of the cases hold a zero byte that has to
        // reach the parser as part of the text.
        std::string text;
        size_t line, column;
        std::string message;
    };
    // Columns point into the text as written, before escapes are decoded. A trailing comma is
    // reported at the bracket after it: in [1,] that is column 4. An unterminated string is
    // reported at its opening quote, a duplicate key at the second key's quote, and a bad
    // surrogate just past the escape. Of 300 nested brackets the 257th is the first one refused.
    const Case cases[] = {
        {"", 1, 1, "expected a value, found the end of the text"},
        {"[1,]", 1, 4, "trailing comma before ']'"},
        {"{\"a\": 1,}", 1, 9, "trailing comma before '}'"},
        {"{\"a\": 1, 2}", 1, 10, "expected a key in double quotes, found '2'"},
        {"{\"a\": 1, \"a\": 2}", 1, 10, "duplicate key \"a\" in one object"},
        {"{\"a\" 1}", 1, 6, "expected ':' after a key, found '1'"},
        {"[1 2]", 1, 4, "expected ',' or ']' in a list, found '2'"},
        {"{\"a\": 1 \"b\": 2}", 1, 9, "expected ',' or '}' in an object, found '\"'"},
        {"[01]", 1, 3, "expected ',' or ']' in a list, found '1'"},
        {"[-]", 1, 3, "expected digits in a number"},
        {"[1.]", 1, 4, "expected digits after the decimal point"},
        {"[1e+]", 1, 5, "expected digits in the exponent"},
        {"[tru]", 1, 2, "expected a value, found 't'"},
        {"[+1]", 1, 2, "expected a value, found '+'"},
        {"\n\n  [1, \"abc", 3, 7, "unterminated string"},
        {"[\"a\tb\"]", 1, 4, "control character in a string; write it as an escape"},
        {"[\"a\\x\"]", 1, 5, "invalid escape \\x"},
        {"[\"\\u12g4\"]", 1, 7, "expected four hexadecimal digits after \\u"},
        {"[\"\\ud800x\"]", 1, 9, "a high surrogate must be followed by \\u and a low one"},
        {"[\"\\ud800\\u0041\"]", 1, 15, "invalid low surrogate"},
        {"[\"\\udc00\"]", 1, 9, "a low surrogate without a high one"},
        {"{} {}", 1, 4, "unexpected text after the end of the document"},
        {std::string(300, '[') + std::string(300, ']'), 1, 257, "nested too deeply"},
        {std::string("[\"a") + '\0' + "\"]", 1, 4, "control character in a string; write it as an escape"},
        {std::string("[1") + '\0' + "]", 1, 3, "expected ',' or ']' in a list, found character 0x00"},
        // Strings are UTF-8: a stray byte, a cut sequence, an overlong form, a surrogate, past U+10FFFF.
        {"[\"ok \xff\"]", 1, 6, "invalid UTF-8 in a string"},
        {"[\"\xc3\"]", 1, 3, "invalid UTF-8 in a string"},
        {"[\"\xc0\xaf\"]", 1, 3, "invalid UTF-8 in a string"},
        {"[\"\xe0\x80\xaf\"]", 1, 3, "invalid UTF-8 in a string"},
        {"{\"\xed\xa0\x80\": 1}", 1, 3, "invalid UTF-8 in a string"},
        {"[\"\xf4\x90\x80\x80\"]", 1, 3, "invalid UTF-8 in a string"},
        {"[\"a\\n\xe2\x82\"]", 1, 6, "invalid UTF-8 in a string"},  // after an escape
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(quoted(c.text));
        json::Document doc;
        json::SyntaxError error;
        ASSERT_FALSE(doc.parse(c.text, error));
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.column, c.column);
    }
}

TEST(JsonReaderTest, ReadsWellFormedUtf8AsWritten) {
    const std::string text = "[\"caf\xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x9a\x93\", \"\\t\xe4\xb8\xad\"]";
    json::Document doc;
    json::SyntaxError error;
    ASSERT_TRUE(doc.parse(text, error)) << error.message;
    EXPECT_EQ((*doc.root().begin()).asString(), "caf\xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x9a\x93");
    // This string starts with an escape and goes on with raw bytes, so decoding the escape must
    // leave the multi-byte character after it intact.
    EXPECT_EQ((*++doc.root().begin()).asString(), "\t\xe4\xb8\xad");
}

// A reader of a file with a fixed shape limits the depth; the error says where the first value too deep
// stands and in what.
TEST(JsonReaderTest, AValueTooDeepIsNamedByItsPointer) {
    struct Case {
        std::string text;
        int maxDepth;
        std::string pointer;
        json::Type container;
    };
    // The root container is level 1 and scalars take no level. In the first case the object is
    // level 1, the array under b/c level 2, and the inner array at index 1 would be level 3, so it
    // is refused with limit 2. JSON Pointer writes a slash inside a key as ~1. With limit 0 the
    // root itself is refused, so the pointer is empty and the container Null.
    const Case cases[] = {
        {R"({"a": "x", "b/c": ["y", ["z"]]})", 2, "/b~1c/1", json::Type::Array},
        {R"({"a": {"k": {}}})", 2, "/a/k", json::Type::Object},
        {R"([[], [1, [2]]])", 2, "/1/1", json::Type::Array},
        {R"({"a": []})", 1, "/a", json::Type::Object},
        {R"([])", 0, "", json::Type::Null},
        {std::string(300, '[') + std::string(300, ']'), json::Document::kMaxDepth, "", json::Type::Array},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        json::Document doc;
        json::SyntaxError error;
        ASSERT_FALSE(doc.parse(c.text, error, c.maxDepth));
        EXPECT_EQ(error.message, "nested too deeply");
        // The expected pointer is built from the limit: each of the kMaxDepth arrays already open
        // adds one /0, as the value too deep is the first element at every level.
        if (c.maxDepth == json::Document::kMaxDepth) {
            std::string zeros;
            for (int i = 0; i < c.maxDepth; ++i) zeros += "/0";
            EXPECT_EQ(error.pointer, zeros);
        } else {
            EXPECT_EQ(error.pointer, c.pointer);
        }
        EXPECT_EQ(error.container, c.container);
    }
    // Containers exactly at the limit are accepted: the array and the empty object are both level
    // 2, and the string inside the array adds none.
    json::Document doc;
    json::SyntaxError error;
    EXPECT_TRUE(doc.parse(R"({"a": ["x"], "b": {}})", error, 2)) << error.message;
}

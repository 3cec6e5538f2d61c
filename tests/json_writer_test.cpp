/*
 * Checks the exact text that write_json produces, in compact and pretty layout, and that the
 * reader takes this text back. Fixed tables cover layout, floats and string escapes, where a
 * single changed byte is a failure. The last tests send the output through parse_json and write it
 * again, which ties the writer's choices to the reader: a float must still be a float, and
 * replaced bytes must stay as they are the second time.
 */
#include "foundation/json/writer.h"

#include "foundation/json/reader.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace velmora {
namespace {

JsonValue sample_document()
{
    // The largest unsigned 64-bit number is beyond both int64 and the exact range of a double, so
    // it only comes out digit for digit if it is kept and written as an unsigned integer.
    JsonArray numbers { JsonValue(1), JsonValue(-2), JsonValue(2.5), JsonValue(std::uint64_t { 18446744073709551615u }) };
    return JsonValue::object({
        { "z", JsonValue(JsonArray { JsonValue::object({ { "a", JsonValue(JsonArray { JsonValue(1), JsonValue(JsonObject()) }) }, { "b", JsonValue::object({ { "c", JsonValue() } }) } }), JsonValue(JsonArray()), JsonValue("x") }) },
        { "a", JsonValue(numbers) },
        { "empty", JsonValue(JsonObject()) },
        { "flag", JsonValue(true) },
    });
}

TEST(JsonWriterTest, CompactKeepsMemberOrder)
{
    EXPECT_EQ(write_json(sample_document()),
        R"({"z":[{"a":[1,{}],"b":{"c":null}},[],"x"],"a":[1,-2,2.5,18446744073709551615],"empty":{},"flag":true})");
}

TEST(JsonWriterTest, PrettyLayout)
{
    EXPECT_EQ(write_json(sample_document(), JsonLayout::Pretty),
        "{\n"
        "  \"z\": [\n"
        "    {\n"
        "      \"a\": [\n"
        "        1,\n"
        "        {}\n"
        "      ],\n"
        "      \"b\": {\n"
        "        \"c\": null\n"
        "      }\n"
        "    },\n"
        "    [],\n"
        "    \"x\"\n"
        "  ],\n"
        "  \"a\": [\n"
        "    1,\n"
        "    -2,\n"
        "    2.5,\n"
        "    18446744073709551615\n"
        "  ],\n"
        "  \"empty\": {},\n"
        "  \"flag\": true\n"
        "}");
    // Empty containers stay on one line even in pretty layout, at the top level as well as nested.
    EXPECT_EQ(write_json(JsonValue(JsonArray()), JsonLayout::Pretty), "[]");
    EXPECT_EQ(write_json(JsonValue(JsonObject()), JsonLayout::Pretty), "{}");
    EXPECT_EQ(write_json(JsonValue::object({ { "only", JsonValue("one") } }), JsonLayout::Pretty), "{\n  \"only\": \"one\"\n}");
    EXPECT_EQ(write_json(JsonValue("s"), JsonLayout::Pretty), "\"s\"");
}

TEST(JsonWriterTest, FloatsInShortestFormWithAFraction)
{
    struct Row {
        double value;
        std::string_view expected;
    };
    // Whole values get ".0" or an exponent, so that they read back as floats and not as integers.
    // The rows fix where the form changes: 1e15 is written out and 1e16 is not, 0.00001 is written
    // out and 1e-7 is not. 9007199254740993 is 2^53 + 1, which no double holds, so the literal
    // itself is already ...992. NaN and the infinities have no JSON form and become null.
    static constexpr Row rows[] = {
        { 5672, "5672.0" },
        { 1e300, "1e300" },
        { 1e16, "1e16" },
        { 1e15, "1000000000000000.0" },
        { 0.0001, "0.0001" },
        { 0.00001, "0.00001" },
        { 1e-7, "1e-7" },
        { -2.5e-6, "-2.5e-6" },
        { -0.0, "-0.0" },
        { 0.0, "0.0" },
        { 1.5e300, "1.5e300" },
        { 123456789012345680000.0, "1.2345678901234568e20" },
        { 12345678901234567.0, "1.2345678901234568e16" },
        { 5e-324, "5e-324" },
        { 0.1, "0.1" },
        { -1234.5, "-1234.5" },
        { 1.7976931348623157e308, "1.7976931348623157e308" },
        { 2.2250738585072014e-308, "2.2250738585072014e-308" },
        { 9007199254740993.0, "9007199254740992.0" },
        { std::numeric_limits<double>::quiet_NaN(), "null" },
        { std::numeric_limits<double>::infinity(), "null" },
        { -std::numeric_limits<double>::infinity(), "null" },
    };
    for (auto const& row : rows)
        EXPECT_EQ(write_json(JsonValue(row.value)), row.expected) << row.value;
}

TEST(JsonWriterTest, StringEscapes)
{
    struct Row {
        std::string_view text;
        std::string_view expected;
    };
    // How many U+FFFD appear depends on where decoding fails. E2 82 is the valid start of a
    // three-byte character that was cut off, and gives one. ED can't be followed by A0, as that
    // would encode a surrogate, so ED, A0 and 80 each give one. The row with a NUL needs its
    // explicit length, or the view would end before its first byte.
    static constexpr Row rows[] = {
        { "plain", R"("plain")" },
        { "quote \" and \\ slash /", R"("quote \" and \\ slash /")" },
        { "\b\f\n\r\t", R"("\b\f\n\r\t")" },
        { std::string_view("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\"" },
        { "\xc3\xa9\xf0\x9f\x98\x80", "\"\xc3\xa9\xf0\x9f\x98\x80\"" },
        // Bytes that are not UTF-8 would make the document unreadable: each bad sequence becomes U+FFFD.
        { "a\xff\xe2\x82", "\"a\xef\xbf\xbd\xef\xbf\xbd\"" },
        { "\xed\xa0\x80z", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdz\"" },
    };
    for (auto const& row : rows)
        EXPECT_EQ(write_json(JsonValue(row.text)), row.expected) << row.text;
    std::string key_and_value;
    // The function adds the surrounding quotes itself and appends to what the string already
    // holds.
    append_json_string(key_and_value, "k\x1b");
    EXPECT_EQ(key_and_value, "\"k\\u001b\"");
}

// Plain bytes are copied eight at a time: each byte the writer must look at, and each character that is copied
// as it is, once at every position of two words of ASCII, so that it opens, ends and straddles a word.
TEST(JsonWriterTest, StringEscapesAtEveryPositionAcrossWordBoundaries)
{
    struct Row {
        std::string_view text;
        std::string_view written;
    };
    static constexpr Row rows[] = {
        { "\"", "\\\"" },
        { "\\", "\\\\" },
        { "\n", "\\n" },
        { "\t\r", "\\t\\r" },
        { std::string_view("\x00", 1), "\\u0000" },
        { "\x1f", "\\u001f" },
        // Neighbours of the bytes the word test picks out, which are copied as they are.
        { " !#[]\x7f", " !#[]\x7f" },
        { "/", "/" },
        { "\xc3\xa9", "\xc3\xa9" },
        // U+2028 and U+2029 are valid JSON text and stay as they are.
        { "\xe2\x80\xa8\xe2\x80\xa9", "\xe2\x80\xa8\xe2\x80\xa9" },
        { "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80" },
        { "\xff", "\xef\xbf\xbd" },
        { "\xe2\x82", "\xef\xbf\xbd" },
        { "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
        { "\xc3\xa9\\\xff\n", "\xc3\xa9\\\\\xef\xbf\xbd\\n" },
    };
    // Nineteen letters, none of which needs an escape, so any difference in the output comes from
    // the row's own text.
    std::string_view const filler = "abcdefghijklmnopqrs";
    for (auto const& row : rows) {
        // Offsets 0 to 15 are all the places in two eight-byte words, and 16 and 17 begin a third.
        // At 7 a two-byte text such as "\t\r" has one byte in each of the first two words. At
        // least two letters always follow, so copying must also resume correctly after an escape.
        for (std::size_t at = 0; at <= 17; ++at) {
            auto const text = std::string(filler.substr(0, at)).append(row.text).append(filler.substr(at));
            auto const expected = "\"" + std::string(filler.substr(0, at)).append(row.written).append(filler.substr(at)) + "\"";
            EXPECT_EQ(write_json(JsonValue(text)), expected) << row.text << " at " << at;
        }
    }
    // With nothing to escape, only the length matters: 8 and 16 fill whole words, the others leave
    // a tail of one to seven bytes, and 0 must give just the two quotes.
    for (std::size_t length = 0; length <= filler.size(); ++length)
        EXPECT_EQ(write_json(JsonValue(filler.substr(0, length))), std::string("\"").append(filler.substr(0, length)) + "\"");
}

TEST(JsonWriterTest, WhatItWritesReadsBackEvenFromBytesThatAreNotUtf8)
{
    JsonObject object;
    // Both the key and the value are damaged, because names and values each have to come out as
    // valid UTF-8.
    object.set("key\xc0", JsonValue(std::string_view("value\xf0\x9f")));
    auto const written = write_json(JsonValue(object));
    auto const read = parse_json(written);
    ASSERT_FALSE(read.is_error()) << read.error().to_string();
    // The comparison is between texts. The parsed value holds U+FFFD where the object held bad
    // bytes, so it would not equal the object.
    EXPECT_EQ(write_json(read.value()), written);
}

TEST(JsonWriterTest, RoundTrips)
{
    // The numbers sit at the limits of each kind: the largest uint64, the smallest int64, one more
    // than the largest uint64, and 1e-320, which is below the normal range of a double.
    static constexpr std::string_view documents[] = {
        R"({"a":[1,-2,3.5e3,"s\n",true,false,null,{"b":{}}],"c":"\ud83d\ude00\u0000"})",
        R"([0,-0,1e5,-1.5E-3,18446744073709551615,-9223372036854775808,18446744073709551616,0.1,1e-320])",
        R"({"dup":1,"x":[[],{}],"dup":2})",
        R"("\"\\\/\b\f\n\r\t\u001f")",
        "[]",
        "{}",
    };
    for (auto document : documents) {
        auto first = parse_json(document);
        ASSERT_FALSE(first.is_error()) << document;
        for (auto layout : { JsonLayout::Compact, JsonLayout::Pretty }) {
            auto written = write_json(first.value(), layout);
            auto again = parse_json(written);
            ASSERT_FALSE(again.is_error()) << written;
            EXPECT_EQ(again.value(), first.value()) << written;
            // Writing must also be stable: the same value in the same layout gives the same bytes.
            EXPECT_EQ(write_json(again.value(), layout), written);
        }
    }
}

}
}

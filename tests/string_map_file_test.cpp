/*
 * Checks the exact text that write_string_map_json produces and what parse_string_map accepts.
 * Literal comparisons fix the layout and the escapes, a round trip shows that written maps read
 * back equal, and a table of inputs fixes the error texts with their positions.
 */
#include "foundation/string_map_file.h"

#include "foundation/json/reader.h"

#include <gtest/gtest.h>
#include <string>

namespace velmora {
namespace {

// Entries get a two-space indent and a comma between them, no newline ends the text, and an empty
// map stays on one line.
TEST(StringMapFileTest, WritesTheFixedLayout)
{
    EXPECT_EQ(write_string_map_json({}), "{}");
    EXPECT_EQ(write_string_map_json({ { "[gw]:22", "SHA256:abc" } }), "{\n  \"[gw]:22\": \"SHA256:abc\"\n}");
    EXPECT_EQ(write_string_map_json({ { "a", "1" }, { "b", "2" } }), "{\n  \"a\": \"1\",\n  \"b\": \"2\"\n}");
}

TEST(StringMapFileTest, EscapesOnlyWhatJsonRequires)
{
    EXPECT_EQ(write_string_map_json({ { "q\"\\/", "\b\t\n\f\r\x01\x1f ü" } }), "{\n  \"q\\\"\\\\/\": \"\\b\\t\\n\\f\\r\\u0001\\u001f ü\"\n}");
}

TEST(StringMapFileTest, WrittenMapsParseBackEqual)
{
    StringMap const maps[] = {
        {},
        { { "host:22", "SHA256:x" } },
        { { "q\"\\", "\x01\x7f\n" }, { "zürich", "ß" }, { "", "" } },
    };
    for (auto const& map : maps) {
        auto parsed = parse_string_map(write_string_map_json(map));
        ASSERT_FALSE(parsed.is_error()) << parsed.error().to_string();
        EXPECT_EQ(parsed.value(), map);
    }
}

// The reader is json/reader.h's; these are the cases the known-hosts and secret files rely on.
TEST(StringMapFileTest, ParsingRules)
{
    struct Row {
        std::string text;
        std::string error;
    };
    // An empty error means the text must parse. Columns count from 1: in {}{} the second map opens
    // at the third character.
    Row const rows[] = {
        { "{}", "" },
        { "{\"a\":\"1\"}\n   ", "" },
        { "{\"a\":\"1\",\"a\":\"2\"}", "" },
        { "  \n ", "EOF while parsing a value at line 2 column 1" },
        { "{}{}", "trailing characters at line 1 column 3" },
        { "{\"a\":5}", "invalid type: integer `5`, expected a string at line 1 column 7" },
        { "[]", "invalid type: sequence, expected a map at line 1 column 1" },
    };
    for (auto const& row : rows) {
        auto parsed = parse_string_map(row.text);
        if (row.error.empty()) {
            ASSERT_FALSE(parsed.is_error()) << row.text;
            continue;
        }
        ASSERT_TRUE(parsed.is_error()) << row.text;
        EXPECT_EQ(parsed.error().to_string(), row.error);
    }
    // For a repeated key the last value wins.
    EXPECT_EQ(parse_string_map("{\"a\":\"1\",\"a\":\"2\"}").value().at("a"), "2");
}

}
}

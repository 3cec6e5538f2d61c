/*
 * Pins the exact text of JSON errors, with the value descriptions the messages embed. The
 * describe_ functions turn a bad value into words, the JsonError factories build the sentence
 * around them, and to_string() appends the position once one has been set. Comparisons are on
 * whole strings, so a change in wording, quoting or number format fails here.
 */
#include "foundation/json/error.h"

#include <array>
#include <gtest/gtest.h>
#include <limits>

namespace velmora {
namespace {

TEST(JsonErrorTest, RendersPositionWhenKnown)
{
    EXPECT_EQ(JsonError("expected value", JsonPosition { 1, 1 }).to_string(), "expected value at line 1 column 1");
    EXPECT_EQ(JsonError::missing_field("name").to_string(), "missing field `name`");

    // The first position given stays: after {3, 7}, the second call with {9, 9} changes nothing.
    // Code further out can therefore locate an error again without losing the more precise inner
    // place.
    auto error = JsonError::duplicate_field("port");
    error.locate({ 3, 7 });
    error.locate({ 9, 9 });
    EXPECT_EQ(error.to_string(), "duplicate field `port` at line 3 column 7");
}

TEST(JsonErrorTest, Messages)
{
    // The wording depends on how many names are allowed: four give "expected one of" and a comma
    // list, two are joined by "or", one stands alone, and an empty list has a sentence of its own.
    static constexpr std::array<std::string_view, 4> environments { "production", "staging", "development", "test" };
    static constexpr std::array<std::string_view, 2> kinds { "uri", "manual" };
    static constexpr std::array<std::string_view, 1> single { "only" };
    struct Row {
        JsonError error;
        std::string_view expected;
    };
    Row const rows[] = {
        { JsonError::invalid_type(describe_float(5672), "u16"), "invalid type: floating point `5672.0`, expected u16" },
        { JsonError::invalid_type("null", "a string"), "invalid type: null, expected a string" },
        { JsonError::invalid_type(describe_bool(true), "u16"), "invalid type: boolean `true`, expected u16" },
        { JsonError::invalid_value(describe_unsigned(70000), "u16"), "invalid value: integer `70000`, expected u16" },
        { JsonError::invalid_value(describe_signed(-1), "u64"), "invalid value: integer `-1`, expected u64" },
        { JsonError::invalid_value("map", "map with a single key"), "invalid value: map, expected map with a single key" },
        { JsonError::invalid_length(2, "struct Endpoint with 5 elements"), "invalid length 2, expected struct Endpoint with 5 elements" },
        { JsonError::unknown_variant("Production", environments), "unknown variant `Production`, expected one of `production`, `staging`, `development`, `test`" },
        { JsonError::unknown_variant("ftp", kinds), "unknown variant `ftp`, expected `uri` or `manual`" },
        { JsonError::unknown_variant("x", single), "unknown variant `x`, expected `only`" },
        { JsonError::unknown_variant("x", {}), "unknown variant `x`, there are no variants" },
    };
    for (auto const& row : rows)
        EXPECT_EQ(row.error.to_string(), row.expected);
}

TEST(JsonErrorTest, FloatsShowPlainDigitsAndAPoint)
{
    struct Row {
        double value;
        std::string_view expected;
    };
    // No exponent is shown at either end of the scale, and a whole number still gets ".0", so it
    // can't be mistaken for an integer. 2^64 is 18446744073709551616, but the shortest digits that
    // identify the double are 18446744073709552, padded with zeros to the full length. Negative
    // zero keeps its sign.
    static constexpr Row rows[] = {
        { 5672.5, "floating point `5672.5`" },
        { -0.0, "floating point `-0.0`" },
        { 1.5e-7, "floating point `0.00000015`" },
        { -12345600, "floating point `-12345600.0`" },
        { 18446744073709551616.0, "floating point `18446744073709552000.0`" },
        { 1e21, "floating point `1000000000000000000000.0`" },
        { std::numeric_limits<double>::infinity(), "floating point `inf`" },
    };
    for (auto const& row : rows)
        EXPECT_EQ(describe_float(row.value), row.expected);
}

// Rust's Debug quoting: a few escapes, \u{..} for controls and invisible characters, the rest as is.
TEST(JsonErrorTest, StringsQuotedAsRustShowsThem)
{
    struct Row {
        std::string_view text;
        std::string_view expected;
    };
    static constexpr Row rows[] = {
        { "x", R"(string "x")" },
        { "a\"b\\c\n\t\r'", R"(string "a\"b\\c\n\t\r'")" },
        { std::string_view("\x00\x01\x7f", 3), R"(string "\0\u{1}\u{7f}")" },
        { "\xc2\x80\xc2\xad\xe2\x80\x8b\xc3\xa9", R"(string "\u{80}\u{ad}\u{200b})" "\xc3\xa9\"" },
        { "e\xcc\x81\xe2\x80\xa8\xc2\xa0\xef\xbb\xbf\xf0\x9f\x98\x80\xe3\x80\x80", R"(string "e\u{301}\u{2028}\u{a0}\u{feff})" "\xf0\x9f\x98\x80" R"(\u{3000}")" },
    };
    for (auto const& row : rows)
        EXPECT_EQ(describe_string(row.text), row.expected);
}

}
}

#include "foundation/encoding/utf8.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct Utf8Case {
    char const* name;
    std::string_view bytes;
    bool valid;
    std::string_view repaired;
};

// Bad input is replaced one U+FFFD per longest start of a sequence that could still have been valid.
constexpr Utf8Case utf8_cases[] = {
    { "Ascii", "plain text", true, "plain text" },
    { "TwoThreeAndFourBytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\x87", true, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\x87" },
    { "LoneContinuation", "a\x80z", false, "a\xEF\xBF\xBDz" },
    { "OverlongTwoBytes", "\xC0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD" },
    { "OverlongThreeBytes", "\xE0\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
    { "Surrogate", "\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
    { "AboveLastCodePoint", "\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
    { "TruncatedBeforeAscii", "\xE2\x82" "A", false, "\xEF\xBF\xBD" "A" },
    { "TruncatedAtEnd", "ok\xF0\x9F\x90", false, "ok\xEF\xBF\xBD" },
    { "LeadByteNeverValid", "\xFF", false, "\xEF\xBF\xBD" },
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> { };

TEST_P(Utf8Test, ValidatesAndRepairs)
{
    auto const& row = GetParam();
    EXPECT_EQ(is_valid_utf8(row.bytes), row.valid);
    EXPECT_EQ(to_valid_utf8(row.bytes), row.repaired);
    EXPECT_TRUE(is_valid_utf8(to_valid_utf8(row.bytes)));
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Test, ::testing::ValuesIn(utf8_cases), [](auto const& info) { return std::string(info.param.name); });

// The ASCII fast path goes eight bytes at a time: every case again with ASCII around it, starting at each position
// of two words, so that its sequences straddle, open and close the word boundaries.
TEST(Utf8, CasesAtEveryPositionAcrossWordBoundaries)
{
    std::string_view const filler = "abcdefghijklmnopqrs";
    for (auto const& row : utf8_cases) {
        for (std::size_t at = 0; at <= 17; ++at) {
            auto const text = std::string(filler.substr(0, at)).append(row.bytes).append(filler.substr(at));
            auto const repaired = std::string(filler.substr(0, at)).append(row.repaired).append(filler.substr(at));
            EXPECT_EQ(is_valid_utf8(text), row.valid) << row.name << " at " << at;
            EXPECT_EQ(to_valid_utf8(text), repaired) << row.name << " at " << at;
        }
    }
}

TEST(Utf8, ValidPrefixEndsAtTheFirstBadSequence)
{
    struct Row {
        std::string_view text;
        std::size_t prefix;
    };
    static constexpr Row rows[] = {
        { "", 0 },
        { "ascii only, longer than a word", 30 },
        { "\xFF", 0 },
        { "12345678\xC3\xA9\x80", 10 },
        { "1234567\xE2\x82\xAC" "89\xE2\x82", 12 },
        { "1234567\xF0\x9F\x90\x87\xC0", 11 },
    };
    for (auto const& row : rows)
        EXPECT_EQ(valid_utf8_prefix(row.text), row.prefix) << row.text;
}

TEST(Utf8, DecodesCodePointsWithTheirLength)
{
    auto const text = std::string_view("\xE2\x80\xAF" "x");
    auto const step = decode_utf8_at(text, 0);
    EXPECT_TRUE(step.valid);
    EXPECT_EQ(step.code_point, U'\u202F');
    EXPECT_EQ(step.length, 3u);
    std::string encoded;
    append_utf8(encoded, U'\U0001F407');
    EXPECT_EQ(encoded, "\xF0\x9F\x90\x87");
}

}
}

#include "foundation/encoding/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(Base64Test, EncodesTheRfcVectorsAndDecodesThemBack)
{
    struct Row {
        std::string bytes;
        std::string text;
    };
    Row const rows[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
        // Both characters beyond the letters and digits, and every bit set.
        { std::string("\xfb\xff\xbf", 3), "+/+/" },
        { std::string("\0\0\0\0", 4), "AAAAAA==" },
        { std::string("\xff\xff\xff\xff\xff", 5), "//////8=" },
    };
    for (auto const& row : rows) {
        EXPECT_EQ(base64_encode(row.bytes), row.text);
        auto decoded = base64_decode(row.text);
        ASSERT_FALSE(decoded.is_error()) << row.text << ": " << decoded.error().text;
        EXPECT_EQ(decoded.value(), row.bytes) << row.text;
    }
}

TEST(Base64Test, EveryByteStringOfEachLengthRoundTrips)
{
    std::string bytes;
    for (int length = 0; length < 300; ++length) {
        auto decoded = base64_decode(base64_encode(bytes));
        ASSERT_FALSE(decoded.is_error()) << length;
        EXPECT_EQ(decoded.value(), bytes);
        bytes += static_cast<char>((length * 37 + 11) & 0xFF);
    }
}

// Each byte string has exactly one text: whatever decodes must be what encoding its bytes writes. Tried on
// every text of up to six characters over symbols that stress the groups, the padding and the last bits.
TEST(Base64Test, EveryTextThatDecodesIsTheEncodingOfItsBytes)
{
    std::string const symbols = "AQgh+/=*";
    std::size_t accepted = 0;
    std::string text;
    auto visit = [&](auto& self, std::size_t length) -> void {
        if (auto decoded = base64_decode(text); !decoded.is_error()) {
            ++accepted;
            EXPECT_EQ(base64_encode(decoded.value()), text);
        }
        if (length == 6)
            return;
        for (char symbol : symbols) {
            text.push_back(symbol);
            self(self, length + 1);
            text.pop_back();
        }
    };
    visit(visit, 0);
    EXPECT_GT(accepted, 100u);
}

TEST(Base64Test, RefusesEveryTextThatIsNotCanonical)
{
    struct Row {
        std::string text;
        std::string error;
    };
    Row const rows[] = {
        // Bytes outside the alphabet, named by value and offset: the URL-safe alphabet, white space, line breaks.
        { "Zm9-", "Invalid symbol 45, offset 3." },
        { "Zm_v", "Invalid symbol 95, offset 2." },
        { " Zm9v", "Invalid symbol 32, offset 0." },
        { "Zm9v\nYmFy", "Invalid symbol 10, offset 4." },
        { std::string("Zm\0v", 4), "Invalid symbol 0, offset 2." },
        { "Zm9v\xc3\xa9", "Invalid symbol 195, offset 4." },
        // Padding in the middle: the first "=" is the fault; a foreign byte after padding is named itself.
        { "Zg==Zm9v", "Invalid symbol 61, offset 2." },
        { "Zm=v", "Invalid symbol 61, offset 2." },
        { "Zg=*", "Invalid symbol 42, offset 3." },
        // One symbol in the last group holds no whole byte.
        { "Z", "Invalid input length: 1" },
        { "Z===", "Invalid input length: 1" },
        { "Zm9vY", "Invalid input length: 5" },
        // Padding left out, short or too long.
        { "Zg", "Invalid padding" },
        { "Zg=", "Invalid padding" },
        { "Zm8", "Invalid padding" },
        { "Zm8==", "Invalid padding" },
        { "Zm9v=", "Invalid padding" },
        { "====", "Invalid padding" },
        { "=", "Invalid padding" },
        // Bits after the last whole byte must be zero.
        { "Zh==", "Invalid last symbol 104, offset 1." },
        { "Zm9=", "Invalid last symbol 57, offset 2." },
        { "Zm9vYmF=", "Invalid last symbol 70, offset 6." },
    };
    for (auto const& row : rows) {
        auto decoded = base64_decode(row.text);
        ASSERT_TRUE(decoded.is_error()) << row.text;
        EXPECT_EQ(decoded.error().text, row.error) << row.text;
    }
}

}
}

#pragma once
// Hexadecimal digits, as JSON escapes and percent-encoded URLs write them.

#include <optional>

namespace velmora {

// The value of one hexadecimal digit of either case, or nothing for any other character.
constexpr std::optional<int> hex_digit_value(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

}

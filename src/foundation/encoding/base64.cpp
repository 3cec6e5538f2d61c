#include "foundation/encoding/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <fmt/format.h>

namespace velmora {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int not_a_symbol = -1;

constexpr std::array<int, 256> make_symbol_values()
{
    std::array<int, 256> values {};
    values.fill(not_a_symbol);
    for (int index = 0; index < 64; ++index)
        values[static_cast<unsigned char>(alphabet[index])] = index;
    return values;
}

constexpr auto symbol_values = make_symbol_values();

Base64Error invalid_symbol(unsigned char symbol, std::size_t offset)
{
    return Base64Error { fmt::format("Invalid symbol {}, offset {}.", symbol, offset) };
}

}

std::string base64_encode(std::string_view bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t index = 0; index < bytes.size(); index += 3) {
        std::size_t const count = std::min<std::size_t>(3, bytes.size() - index);
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index])) << 16;
        if (count > 1)
            group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index + 1])) << 8;
        if (count > 2)
            group |= static_cast<unsigned char>(bytes[index + 2]);
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += count > 1 ? alphabet[(group >> 6) & 63] : '=';
        text += count > 2 ? alphabet[group & 63] : '=';
    }
    return text;
}

Result<std::string, Base64Error> base64_decode(std::string_view text)
{
    // The symbols run up to the first "="; after it only more "=" may follow.
    std::size_t const symbols = std::min(text.find('='), text.size());
    for (std::size_t offset = 0; offset < symbols; ++offset) {
        auto const symbol = static_cast<unsigned char>(text[offset]);
        if (symbol_values[symbol] == not_a_symbol)
            return invalid_symbol(symbol, offset);
    }
    for (std::size_t offset = symbols; offset < text.size(); ++offset) {
        auto const symbol = static_cast<unsigned char>(text[offset]);
        if (symbol == '=')
            continue;
        // A byte outside the alphabet is named itself; a symbol after padding makes that padding the fault.
        if (symbol_values[symbol] == not_a_symbol)
            return invalid_symbol(symbol, offset);
        return invalid_symbol('=', symbols);
    }

    // A last group of one symbol carries fewer than eight bits: no byte ends there.
    if (symbols % 4 == 1)
        return Base64Error { fmt::format("Invalid input length: {}", symbols) };
    std::size_t const padding = text.size() - symbols;
    if (padding != (4 - symbols % 4) % 4)
        return Base64Error { "Invalid padding" };

    std::string bytes;
    bytes.reserve(symbols / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int bit_count = 0;
    for (std::size_t offset = 0; offset < symbols; ++offset) {
        bits = (bits << 6) | static_cast<std::uint32_t>(symbol_values[static_cast<unsigned char>(text[offset])]);
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            bytes += static_cast<char>((bits >> bit_count) & 0xFF);
        }
    }
    // The bits left over after the last byte must be zero, or two texts would decode to the same bytes.
    if (bit_count > 0 && (bits & ((1u << bit_count) - 1)) != 0) {
        std::size_t const offset = symbols - 1;
        return Base64Error { fmt::format("Invalid last symbol {}, offset {}.", static_cast<unsigned char>(text[offset]), offset) };
    }
    return bytes;
}

}

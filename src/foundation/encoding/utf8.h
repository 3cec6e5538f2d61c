#pragma once
// Strict UTF-8 decoding shared by everything that looks at text byte by byte.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

struct Utf8Step {
    // The decoded character, or U+FFFD when the bytes at the position are not UTF-8.
    char32_t code_point;
    // Bytes taken: the whole character, or for bad input the longest start of a sequence that could
    // still have been valid (at least one byte), so that one U+FFFD stands for it.
    std::size_t length;
    bool valid;
};

inline constexpr char32_t replacement_character = 0xFFFD;

// Decodes the character at `index` (< text.size()). Strict: no overlong forms, no surrogates,
// nothing above U+10FFFF.
Utf8Step decode_utf8_at(std::string_view text, std::size_t index);

// How many leading bytes of `text` are valid UTF-8: the position of the first bad sequence, or the size.
std::size_t valid_utf8_prefix(std::string_view text);

bool is_valid_utf8(std::string_view text);

// The text with every bad sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

void append_utf8(std::string& out, char32_t code_point);

}

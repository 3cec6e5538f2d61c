/*
 * Tests code points against a fixed set and trims text in one forward pass that remembers where
 * the first and last characters other than white space lie.
 */
#include "foundation/encoding/white_space.h"

#include "foundation/encoding/utf8.h"

#include <cstddef>

namespace velmora {

bool is_unicode_white_space(char32_t code_point)
{
    switch (code_point) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case U'\u0085':
    case U'\u00A0':
    case U'\u1680':
    case U'\u2028':
    case U'\u2029':
    case U'\u202F':
    case U'\u205F':
    case U'\u3000':
        return true;
    default:
        return code_point >= U'\u2000' && code_point <= U'\u200A';
    }
}

std::string_view trim_unicode_white_space(std::string_view text)
{
    // The size stands for "no text seen yet", since no character can start there.
    std::size_t start = text.size();
    std::size_t end = 0;
    for (std::size_t index = 0; index < text.size();) {
        auto const step = decode_utf8_at(text, index);
        if (!step.valid || !is_unicode_white_space(step.code_point)) {
            if (start == text.size())
                start = index;
            // Moves on with each such character, so inner spaces survive: " a b " ends with start
            // 1 and end 4.
            end = index + step.length;
        }
        index += step.length;
    }
    if (start == text.size())
        return text.substr(text.size());
    return text.substr(start, end - start);
}

}

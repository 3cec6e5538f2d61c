/*
 * Walks UTF-8 text one sequence at a time: decode_utf8_at judges a single position, and
 * valid_utf8_prefix repeats it up to the first bad sequence or the end. The validity test and the
 * repair both build on that prefix, so they agree on what counts as bad. append_utf8 goes the
 * other way, from code point to bytes, and supplies the replacement character for the repair.
 */
#include "foundation/encoding/utf8.h"

#include <cstdint>
#include <cstring>

namespace velmora {

Utf8Step decode_utf8_at(std::string_view text, std::size_t index)
{
    auto const lead = static_cast<unsigned char>(text[index]);
    if (lead < 0x80)
        return { lead, 1, true };

    std::size_t length = 0;
    // The second byte's range excludes overlong forms, surrogates and values above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t code_point = 0;
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, so they fall to the last branch
    // together with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return { replacement_character, 1, false };
    }

    // A byte that does not fit is not taken, so the caller resumes on it: E2 82 41 gives one bad
    // step of length 2, then the letter A.
    std::size_t taken = 1;
    for (; taken < length && index + taken < text.size(); ++taken) {
        auto const next = static_cast<unsigned char>(text[index + taken]);
        bool const fits = taken == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        if (!fits)
            break;
        code_point = (code_point << 6) | (next & 0x3F);
    }
    if (taken != length)
        return { replacement_character, taken, false };
    return { code_point, length, true };
}

std::size_t valid_utf8_prefix(std::string_view text)
{
    // Names and payloads are mostly ASCII: eight bytes at a time while no byte has its high bit set.
    constexpr std::uint64_t high_bits = 0x8080808080808080;
    std::size_t index = 0;
    while (index < text.size()) {
        std::uint64_t word = 0;
        if (index + sizeof word <= text.size()) {
            // memcpy reads the word at any alignment, and the mask is the same for each byte, so
            // byte order does not matter.
            std::memcpy(&word, text.data() + index, sizeof word);
            if ((word & high_bits) == 0) {
                index += sizeof word;
                continue;
            }
        }
        auto const step = decode_utf8_at(text, index);
        if (!step.valid)
            return index;
        index += step.length;
    }
    return index;
}

bool is_valid_utf8(std::string_view text)
{
    return valid_utf8_prefix(text) == text.size();
}

std::string to_valid_utf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (true) {
        auto const valid = valid_utf8_prefix(text);
        out.append(text.substr(0, valid));
        if (valid == text.size())
            return out;
        append_utf8(out, replacement_character);
        // Decodes the bad position again just to learn how many bytes to skip; that is at least
        // one, so the loop always advances.
        text.remove_prefix(valid + decode_utf8_at(text, valid).length);
    }
}

// The first byte carries the length mark and the top bits, each later byte six more: U+20AC takes
// the three-byte branch and becomes E2 82 AC.
void append_utf8(std::string& out, char32_t code_point)
{
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

}

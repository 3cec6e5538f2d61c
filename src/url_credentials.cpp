#include "url_credentials.h"

#include <cstddef>
#include <optional>

namespace velmora {

namespace {

struct DecodedCharacter {
    char32_t code_point;
    std::size_t length;
};

// Decodes the UTF-8 sequence at `index`; nothing for a byte that does not start a valid sequence.
// Hand-written because we only need to classify a few code points, not convert text.
std::optional<DecodedCharacter> decode_utf8_at(std::string_view text, std::size_t index)
{
    auto byte_at = [&](std::size_t offset) { return static_cast<unsigned char>(text[index + offset]); };
    unsigned char const lead = byte_at(0);
    if (lead < 0x80)
        return DecodedCharacter { lead, 1 };

    std::size_t length = 0;
    char32_t code_point = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - index < length)
        return std::nullopt;
    for (std::size_t offset = 1; offset < length; ++offset) {
        unsigned char const continuation = byte_at(offset);
        if ((continuation & 0xC0) != 0x80)
            return std::nullopt;
        code_point = (code_point << 6) | (continuation & 0x3F);
    }
    bool const is_surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    if (code_point < minimum || code_point > 0x10FFFF || is_surrogate)
        return std::nullopt;
    return DecodedCharacter { code_point, length };
}

// The Unicode White_Space property.
bool is_white_space(char32_t code_point)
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

bool ends_url_token(char32_t code_point)
{
    switch (code_point) {
    case U'"':
    case U'\'':
    case U'<':
    case U'>':
    case U'`':
        return true;
    default:
        return is_white_space(code_point);
    }
}

// The offset of the last "@" of the token at the start of `rest`, looking no further than its first "?".
std::optional<std::size_t> find_user_info_end(std::string_view rest)
{
    std::optional<std::size_t> last_at;
    std::size_t index = 0;
    while (index < rest.size()) {
        auto const decoded = decode_utf8_at(rest, index);
        // A byte that is not UTF-8 is not white space either: it stays part of the token.
        if (!decoded) {
            ++index;
            continue;
        }
        if (decoded->code_point == U'?' || ends_url_token(decoded->code_point))
            break;
        if (decoded->code_point == U'@')
            last_at = index;
        index += decoded->length;
    }
    return last_at;
}

}

std::string mask_url_credentials(std::string_view text)
{
    static constexpr std::string_view scheme_separator = "://";
    static constexpr std::string_view mask = "***@";

    std::string output;
    output.reserve(text.size());
    std::string_view rest = text;
    while (true) {
        auto const separator = rest.find(scheme_separator);
        if (separator == std::string_view::npos) {
            output.append(rest);
            return output;
        }
        auto const token_start = separator + scheme_separator.size();
        output.append(rest.substr(0, token_start));
        rest.remove_prefix(token_start);

        auto const user_info_end = find_user_info_end(rest);
        if (!user_info_end)
            continue;
        output.append(mask);
        rest.remove_prefix(*user_info_end + 1);
    }
}

}

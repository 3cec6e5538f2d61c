#include "foundation/url_credentials.h"

#include "foundation/encoding/utf8.h"
#include "foundation/encoding/white_space.h"

#include <cstddef>
#include <optional>

namespace velmora {

namespace {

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
        return is_unicode_white_space(code_point);
    }
}

// The offset of the last "@" of the token at the start of `rest`, looking no further than its first "?".
std::optional<std::size_t> find_user_info_end(std::string_view rest)
{
    std::optional<std::size_t> last_at;
    std::size_t index = 0;
    while (index < rest.size()) {
        auto const step = decode_utf8_at(rest, index);
        // Bytes that are not UTF-8 are not white space either: they stay part of the token.
        if (step.valid) {
            if (step.code_point == U'?' || ends_url_token(step.code_point))
                break;
            if (step.code_point == U'@')
                last_at = index;
        }
        index += step.length;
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

#include "profiles/display_uri.h"

#include <fmt/format.h>

namespace velmora {

namespace {

// Where the user-info after "://" ends. A URL parser ends it at the last "@" of the authority (a password
// may hold "@"), so that one wins. Without an "@" in the authority, the first "@" further on still counts:
// a password holding "/" would otherwise be shown in clear, and hiding a path is the safer mistake.
std::string_view::size_type user_info_end(std::string_view rest)
{
    auto const authority = rest.substr(0, rest.find_first_of("/#"));
    if (auto const last_at = authority.rfind('@'); last_at != std::string_view::npos)
        return last_at;
    return rest.find('@');
}

}

std::string display_uri(std::string_view text)
{
    text = text.substr(0, text.find('?'));
    auto const separator = text.find("://");
    if (separator == std::string_view::npos)
        return std::string(text);
    auto const rest = text.substr(separator + 3);
    auto const at = user_info_end(rest);
    if (at == std::string_view::npos)
        return std::string(text);
    return fmt::format("{}://***@{}", text.substr(0, separator), rest.substr(at + 1));
}

}

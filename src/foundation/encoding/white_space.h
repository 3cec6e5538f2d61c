#pragma once
// Unicode white space, for trimming what the user typed and for finding where a URL in a text ends.

#include <string_view>

namespace velmora {

// The Unicode White_Space property.
bool is_unicode_white_space(char32_t code_point);

// The text without leading and trailing Unicode white space. Bytes that are not UTF-8 count as text.
std::string_view trim_unicode_white_space(std::string_view text);

}

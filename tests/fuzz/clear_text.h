#pragma once
// Checks shared by the fuzz targets.

#include <cstdlib>
#include <string_view>

namespace velmora::fuzz {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

// A refusal a user can read: some words, printable, and short whatever the input held.
inline bool is_clear_text(std::string_view text)
{
    if (text.empty() || text.size() > 200)
        return false;
    for (char c : text) {
        if (c < 0x20 || c >= 0x7f)
            return false;
    }
    return true;
}

}

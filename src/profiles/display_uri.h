#pragma once
// The short form of a connection address that the program shows: no query and no user-info.

#include <string>
#include <string_view>

namespace velmora {

// Drops the query, then replaces the user-info after "://" with "***". Never fails.
std::string display_uri(std::string_view text);

}

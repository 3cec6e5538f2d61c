#pragma once
// Removes the user-info (user names and passwords) of every URL in a text before the text is logged.

#include <string>
#include <string_view>

namespace velmora {

// Replaces everything between each "://" and the last "@" of the URL that follows it (searched up to the
// URL's first "?") with "***". Text without "://" comes back unchanged. Never fails, whatever the bytes.
std::string mask_url_credentials(std::string_view text);

}

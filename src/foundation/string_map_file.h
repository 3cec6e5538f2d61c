#pragma once
// The text of the program's flat string-to-string JSON files (known SSH hosts, the encrypted secrets).

#include "foundation/json/reader.h"

#include <string>

namespace velmora {

// "{}" when empty; otherwise one `  "key": "value"` line per member in the map's order, between a "{" line
// and a closing "}", with no line feed at the end. Reading goes through `parse_string_map` (json/reader.h).
std::string write_string_map_json(StringMap const& map);

}

/*
 * Builds the whole text in one string, passing keys and values through append_json_string; the
 * separator precedes each member, so no comma trails the last.
 */
#include "foundation/string_map_file.h"

#include "foundation/json/writer.h"

namespace velmora {

std::string write_string_map_json(StringMap const& map)
{
    std::string text = "{";
    bool first = true;
    for (auto const& [key, value] : map) {
        text += first ? "\n  " : ",\n  ";
        first = false;
        append_json_string(text, key);
        text += ": ";
        append_json_string(text, value);
    }
    if (!first)
        text += '\n';
    text += '}';
    return text;
}

}

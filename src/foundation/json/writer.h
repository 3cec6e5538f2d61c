#pragma once
// Writes a JSON value as text, compact or laid out on lines, the way serde_json writes it.

#include "foundation/json/value.h"

#include <string>
#include <string_view>

namespace velmora {

enum class JsonLayout {
    // No white space at all: command results.
    Compact,
    // Two spaces per level, one member or element per line, ": " after a key, "[]" and "{}" for empty
    // containers, no line feed at the end: the files the program writes.
    Pretty,
};

// Object members keep their order. Integers are exact; floats take the shortest digits that read back to
// the same double and always show a fraction or an exponent ("5672.0", "1e300"); NaN and the infinities,
// which JSON cannot hold, are written as null.
std::string write_json(JsonValue const& value, JsonLayout layout = JsonLayout::Compact);

// Appends `text` as a JSON string: quotation mark, reverse solidus and control characters escaped
// (\b \f \n \r \t, else \u00xx in lower-case hex); everything else, "/" and non-ASCII included, unchanged.
void append_json_string(std::string& out, std::string_view text);

}

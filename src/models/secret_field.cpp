#include "models/secret_field.h"

#include "url_credentials.h"

#include <algorithm>
#include <string_view>

namespace velmora {

namespace {

// "invalid type: integer `5`, expected a string" becomes "invalid type: integer, expected a string".
// The found value's description is a kind followed, for scalars, by the value in backticks or quotes.
JsonError without_value(JsonError const& error)
{
    static constexpr std::string_view invalid_type = "invalid type: ";
    auto const& description = error.description();
    if (!description.starts_with(invalid_type))
        return error;
    std::string_view found = description;
    found.remove_prefix(invalid_type.size());
    auto const kind_end = std::min({ found.find(" `"), found.find(" \""), found.find(", expected ") });
    auto redacted = JsonError::invalid_type(found.substr(0, kind_end), "a string");
    if (error.position())
        redacted.locate(*error.position());
    return redacted;
}

}

JsonError without_url_credentials(JsonError const& error)
{
    return JsonError(mask_url_credentials(error.description()), error.position());
}

JsonResult<std::optional<std::string>> read_optional_secret(JsonReader& reader)
{
    auto secret = reader.read_optional(&JsonReader::read_string);
    if (secret.is_error())
        return without_value(secret.error());
    return secret;
}

}

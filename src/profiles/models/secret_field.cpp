#include "profiles/models/secret_field.h"

#include "foundation/url_credentials.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include <fmt/format.h>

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

// The user-info of every URL in one value. Inside a value a URL ends only where the value ends (or its query
// begins): a password may hold a blank, a quotation mark or a backtick, each of which ends a URL in running text.
std::string mask_value_credentials(std::string_view value)
{
    std::string masked;
    while (true) {
        auto const separator = value.find("://");
        if (separator == std::string_view::npos) {
            masked.append(value);
            return masked;
        }
        masked.append(value.substr(0, separator + 3));
        value.remove_prefix(separator + 3);
        auto const at = value.substr(0, value.find('?')).rfind('@');
        if (at == std::string_view::npos)
            continue;
        masked.append("***@");
        value.remove_prefix(at + 1);
    }
}

// Where the one value a reader message quotes ends: `string "..."` is escaped as Rust's Debug writes a str, so
// it ends at the first quotation mark without a reverse solidus before it; "unknown variant `...`" is not
// escaped, so it ends at the last "`, expected " (the expected names hold no such text), or with the message.
struct QuotedValue {
    std::size_t begin;
    std::size_t end;
};

std::optional<QuotedValue> find_quoted_value(std::string_view description)
{
    static constexpr std::string_view variant_opening = "unknown variant `";
    if (description.starts_with(variant_opening)) {
        auto const end = description.rfind("`, expected ");
        return QuotedValue { variant_opening.size(), end == std::string_view::npos || end < variant_opening.size() ? description.size() : end };
    }
    static constexpr std::string_view string_opening = "string \"";
    auto const opening = description.find(string_opening);
    if (opening == std::string_view::npos)
        return std::nullopt;
    auto const begin = opening + string_opening.size();
    for (auto index = begin; index < description.size(); ++index) {
        if (description[index] == '\\')
            ++index;
        else if (description[index] == '"')
            return QuotedValue { begin, index };
    }
    return QuotedValue { begin, description.size() };
}

}

JsonError without_url_credentials(JsonError const& error)
{
    std::string_view const description = error.description();
    std::string masked(description);
    if (auto const value = find_quoted_value(description)) {
        masked = fmt::format("{}{}{}", description.substr(0, value->begin),
            mask_value_credentials(description.substr(value->begin, value->end - value->begin)), description.substr(value->end));
    }
    return JsonError(mask_url_credentials(masked), error.position());
}

JsonResult<std::optional<std::string>> read_optional_secret(JsonReader& reader)
{
    auto secret = reader.read_optional(&JsonReader::read_string);
    if (secret.is_error())
        return without_value(secret.error());
    return secret;
}

}

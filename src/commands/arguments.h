#pragma once
// Reads a command's arguments from the page's JSON object, key by key, with the shell's own error texts.

#include "foundation/json/reader.h"
#include "foundation/json/value.h"
#include "foundation/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Why an argument could not be read. The page's call is rejected with `message` as a JSON string; it is not
// an AppError and is never logged.
struct ArgumentError {
    std::string message;
};

template<typename T>
using ArgumentResult = Result<T, ArgumentError>;

// Looks each argument up by its camelCase key and reads it by its type. A missing key gives "command {}
// missing required key {}"; a value of the wrong type or range gives "invalid args `{}` for command `{}`: {}"
// with the JSON reader's message. Optional arguments read an absent key and null alike, as none.
class ArgumentReader {
public:
    // Borrows both; `arguments` should be an object, anything else reads as an object without keys.
    ArgumentReader(std::string_view command, JsonValue const& arguments);

    ArgumentResult<std::string> text(std::string_view key) const;
    ArgumentResult<bool> boolean(std::string_view key) const;
    // JSON integers only: a negative number, one out of range, or one with a fraction or exponent is refused.
    ArgumentResult<std::uint16_t> u16(std::string_view key) const;
    ArgumentResult<std::uint32_t> u32(std::string_view key) const;
    // Any JSON number.
    ArgumentResult<double> f64(std::string_view key) const;
    // An array of non-negative integers.
    ArgumentResult<std::vector<std::uint64_t>> index_list(std::string_view key) const;
    // Any JSON value, unchanged.
    ArgumentResult<JsonValue> value(std::string_view key) const;

    // A record read by its own reader, which gets a reader over the key's value.
    template<typename T>
    ArgumentResult<T> record(std::string_view key, JsonResult<T> (*read)(JsonReader&)) const;

    // Absent or null is none; anything else must satisfy `read`, e.g. &ArgumentReader::u32.
    template<typename T>
    ArgumentResult<std::optional<T>> optional(std::string_view key, ArgumentResult<T> (ArgumentReader::*read)(std::string_view) const) const;

private:
    ArgumentResult<JsonValue const*> find(std::string_view key) const;
    ArgumentError invalid(std::string_view key, JsonError const& error) const;

    template<typename T>
    ArgumentResult<T> read_with(std::string_view key, JsonResult<T> (JsonReader::*read)()) const;

    std::string_view m_command;
    JsonObject const* m_arguments { nullptr };
};

template<typename T>
ArgumentResult<T> ArgumentReader::read_with(std::string_view key, JsonResult<T> (JsonReader::*read)()) const
{
    auto const* value = TRY(find(key));
    auto reader = JsonReader::from_value(*value);
    auto result = (reader.*read)();
    if (result.is_error())
        return invalid(key, result.error());
    return result.release_value();
}

template<typename T>
ArgumentResult<T> ArgumentReader::record(std::string_view key, JsonResult<T> (*read)(JsonReader&)) const
{
    auto const* value = TRY(find(key));
    auto reader = JsonReader::from_value(*value);
    auto result = read(reader);
    if (result.is_error())
        return invalid(key, result.error());
    return result.release_value();
}

template<typename T>
ArgumentResult<std::optional<T>> ArgumentReader::optional(std::string_view key, ArgumentResult<T> (ArgumentReader::*read)(std::string_view) const) const
{
    auto const* value = m_arguments ? m_arguments->find(key) : nullptr;
    if (value == nullptr || value->is_null())
        return std::optional<T>();
    return std::optional<T>(TRY((this->*read)(key)));
}

}

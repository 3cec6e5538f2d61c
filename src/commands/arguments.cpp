/*
 * Turns single values of a command's JSON arguments into typed C++ values. Each typed read finds
 * its key, runs a JSON reader over the value and, on failure, wraps the reader's error with the
 * key and command name.
 */
#include "commands/arguments.h"

#include <fmt/format.h>

namespace velmora {

// Arguments that aren't an object leave the pointer null, which find treats as every key missing.
// The reader keeps only a view and a pointer, so both sources must outlive it.
ArgumentReader::ArgumentReader(std::string_view command, JsonValue const& arguments)
    : m_command(command)
    , m_arguments(arguments.is_object() ? &arguments.as_object() : nullptr)
{
}

ArgumentResult<JsonValue const*> ArgumentReader::find(std::string_view key) const
{
    auto const* value = m_arguments ? m_arguments->find(key) : nullptr;
    // A key present with null is found, so a required argument given as null fails in its type's
    // read, not as missing.
    if (value == nullptr)
        return ArgumentError { fmt::format("command {} missing required key {}", m_command, key) };
    return value;
}

ArgumentError ArgumentReader::invalid(std::string_view key, JsonError const& error) const
{
    return ArgumentError { fmt::format("invalid args `{}` for command `{}`: {}", key, m_command, error.to_string()) };
}

ArgumentResult<std::string> ArgumentReader::text(std::string_view key) const
{
    return read_with(key, &JsonReader::read_string);
}

ArgumentResult<bool> ArgumentReader::boolean(std::string_view key) const
{
    return read_with(key, &JsonReader::read_bool);
}

ArgumentResult<std::uint16_t> ArgumentReader::u16(std::string_view key) const
{
    return read_with(key, &JsonReader::read_u16);
}

ArgumentResult<std::uint32_t> ArgumentReader::u32(std::string_view key) const
{
    return read_with(key, &JsonReader::read_u32);
}

ArgumentResult<double> ArgumentReader::f64(std::string_view key) const
{
    return read_with(key, &JsonReader::read_f64);
}

ArgumentResult<std::vector<std::uint64_t>> ArgumentReader::index_list(std::string_view key) const
{
    auto const* value = TRY(find(key));
    auto reader = JsonReader::from_value(*value);
    std::vector<std::uint64_t> list;
    auto read = reader.read_array([&]() -> JsonResult<void> {
        // Elements come from the same reader that walks the array; the first bad one ends the walk
        // and the whole list is refused.
        list.push_back(TRY(reader.read_u64()));
        return {};
    });
    if (read.is_error())
        return invalid(key, read.error());
    return list;
}

ArgumentResult<JsonValue> ArgumentReader::value(std::string_view key) const
{
    return *TRY(find(key));
}

}

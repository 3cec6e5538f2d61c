#pragma once
// The JSON reader's error (serde_json's wording, with an optional line and column) and the result type that carries it.

#include "foundation/result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace velmora {

struct JsonPosition {
    std::size_t line { 1 };
    // Bytes of the line up to and including the byte at which the fault shows; 0 before the line's first byte.
    std::size_t column { 0 };

    bool operator==(JsonPosition const&) const = default;
};

class JsonError {
public:
    explicit JsonError(std::string description, std::optional<JsonPosition> position = std::nullopt);

    // "missing field `name`" and the other data errors raised while a value is matched to a record.
    static JsonError missing_field(std::string_view field);
    static JsonError duplicate_field(std::string_view field);
    // `found` is a description as made by the describe_* functions below, e.g. "integer `5`" or "map".
    static JsonError invalid_type(std::string_view found, std::string_view expected);
    static JsonError invalid_value(std::string_view found, std::string_view expected);
    static JsonError invalid_length(std::size_t length, std::string_view expected);
    static JsonError unknown_variant(std::string_view variant, std::span<std::string_view const> expected);

    std::string const& description() const { return m_description; }
    std::optional<JsonPosition> const& position() const { return m_position; }
    // Gives the error a position unless it already has one.
    void locate(JsonPosition position);
    // "{} at line {} column {}" when there is a position, else the description alone.
    std::string to_string() const;

    bool operator==(JsonError const&) const = default;

private:
    std::string m_description;
    std::optional<JsonPosition> m_position;
};

// How a found value is named in "invalid type" and "invalid value" messages.
std::string describe_unsigned(std::uint64_t value);
std::string describe_signed(std::int64_t value);
// Always with a decimal point ("floating point `5672.0`"), digits in plain notation, never an exponent.
std::string describe_float(double value);
std::string describe_bool(bool value);
// The text quoted and escaped the way Rust's Debug shows a str: string "a\"b".
std::string describe_string(std::string_view value);
// One of: "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string describe_variants(std::span<std::string_view const> names);

// A value or a JsonError, passed up with TRY like any other result.
template<typename T>
using JsonResult = Result<T, JsonError>;

}

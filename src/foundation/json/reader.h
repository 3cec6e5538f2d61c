#pragma once
// The strict JSON reader: a pull reader for hand-written record readers, with serde_json's messages and positions.

#include "foundation/json/error.h"
#include "foundation/json/value.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace velmora {

// What an absent key (object form) or a missing trailing element (array form) of a record field means.
enum class JsonFieldPresence {
    // "missing field `x`"; in the array form, too short an array.
    Required,
    // An optional value without a default: an absent key reads as none, but the array form still needs the element.
    Optional,
    // The field has a default in both forms.
    Defaulted,
};

struct JsonField {
    std::string_view name;
    JsonFieldPresence presence { JsonFieldPresence::Required };
};

constexpr JsonField required_field(std::string_view name) { return JsonField { name, JsonFieldPresence::Required }; }
constexpr JsonField optional_field(std::string_view name) { return JsonField { name, JsonFieldPresence::Optional }; }
constexpr JsonField defaulted_field(std::string_view name) { return JsonField { name, JsonFieldPresence::Defaulted }; }

struct JsonTagged;

// Reads one JSON document value by value. Every read either yields the value or the first fault, after
// which the reader is spent. Read from text, faults carry the line and column where they show, counted
// the way serde_json counts them when it reads from a stream (every byte it looked at, even one it only
// peeked at). Read from a JsonValue, the messages are those serde_json gives for its own Value, without
// a position.
class JsonReader {
public:
    using FieldReader = std::function<JsonResult<void>(std::size_t field)>;
    using ElementReader = std::function<JsonResult<void>()>;
    using EntryReader = std::function<JsonResult<void>(std::string key)>;

    explicit JsonReader(std::string_view text);
    static JsonReader from_value(JsonValue const& value);

    JsonResult<bool> read_bool();
    JsonResult<std::string> read_string();
    // Integers only, in the type's range: "invalid value: integer `70000`, expected u16",
    // "invalid type: floating point `5672.5`, expected u16".
    JsonResult<std::uint16_t> read_u16();
    JsonResult<std::uint32_t> read_u32();
    JsonResult<std::uint64_t> read_u64();
    JsonResult<std::int64_t> read_i64();
    // Any number.
    JsonResult<double> read_f64();
    // Consumes a null and answers true; before any other value answers false and consumes nothing.
    JsonResult<bool> read_null();
    // null gives none; anything else is read by `read` (a reading member such as &JsonReader::read_u16,
    // or a callable taking no arguments).
    template<typename T>
    JsonResult<std::optional<T>> read_optional(JsonResult<T> (JsonReader::*read)());
    template<std::invocable Read>
    auto read_optional(Read&& read) -> JsonResult<std::optional<typename std::invoke_result_t<Read>::ValueType>>;

    // Any value, numbers keeping their kind; a repeated key keeps its first place and its last value.
    JsonResult<JsonValue> read_value();
    // Passes over one value, checking its syntax.
    JsonResult<void> skip_value();

    // A unit-only enumeration: one of `variants` as a string, or an object whose only key is one of them and
    // whose value is null. Answers the variant's index.
    JsonResult<std::size_t> read_enum(std::span<std::string_view const> variants);

    // A record named by `expected` (e.g. "struct AmqpOptions"): an object whose keys are visited in text
    // order, or an array of the field values in declaration order. `read_field` gets the index of each
    // field present and must read exactly one value; keys that are not fields are skipped. After the
    // last key, the first absent Required field in declaration order is "missing field `x`"; a repeated
    // key is "duplicate field `x`".
    JsonResult<void> read_struct(std::string_view expected, std::span<JsonField const> fields, FieldReader const& read_field);
    // An array; `read_element` must read exactly one value each time it is called.
    JsonResult<void> read_array(ElementReader const& read_element);
    // An object with arbitrary keys, as for a map; `read_entry` must read the key's value.
    JsonResult<void> read_map(EntryReader const& read_entry);
    // An enumeration whose variant is named by the key `tag` inside the record (e.g. "kind"), the key
    // standing anywhere; `expected` names it ("internally tagged enum ConnectionSource"). Answers the
    // variant's index and a reader over the remaining members, from which the variant's record is read
    // with read_struct. Faults met there carry no position of their own; a record read around this one
    // gives them its position.
    JsonResult<JsonTagged> read_tagged(std::string_view expected, std::string_view tag, std::span<std::string_view const> variants);

    // Only white space may follow the value: otherwise "trailing characters".
    JsonResult<void> finish();

private:
    enum class Source {
        Text,
        Value,
        // The held members of a tagged record, read as serde reads its buffered content.
        Content,
    };

    enum class Sign {
        Positive,
        Negative,
    };

    JsonReader(std::string text, Source source);

    int peek();
    int next();
    void eat() { ++m_index; }
    std::optional<JsonPosition> position() const;
    JsonError error(std::string_view description) const;
    JsonError located(JsonError error) const;

    int skip_white_space();
    JsonResult<void> parse_ident(std::string_view rest);
    JsonResult<JsonNumber> parse_integer(Sign sign);
    JsonResult<JsonNumber> parse_number_tail(Sign sign, std::uint64_t significand, std::size_t start);
    JsonResult<double> parse_long_integer(Sign sign, std::size_t start);
    JsonResult<double> parse_decimal(Sign sign, std::size_t start);
    JsonResult<double> parse_exponent(Sign sign, std::size_t start);
    JsonResult<double> float_from_text(Sign sign, std::size_t start);
    JsonResult<std::string> parse_string();
    JsonResult<void> parse_escape(std::string& out);
    JsonResult<std::uint16_t> parse_hex_escape();
    JsonResult<void> skip_string();
    JsonResult<void> skip_escape();
    JsonResult<void> skip_integer();
    JsonResult<void> skip_decimal();
    JsonResult<void> skip_exponent();
    JsonResult<JsonValue> parse_value();
    JsonError peek_invalid_type(std::string_view expected);

    JsonResult<bool> next_element(bool& first);
    JsonResult<bool> next_key(bool& first);
    JsonResult<std::string> read_key();
    JsonResult<void> parse_colon();
    JsonResult<void> end_array();
    JsonResult<void> end_object();
    JsonResult<void> enter();
    void leave() { ++m_remaining_depth; }

    JsonResult<std::uint64_t> read_integer(std::uint64_t maximum, std::string_view expected);
    JsonResult<std::size_t> read_variant_name(std::span<std::string_view const> variants);
    JsonResult<std::size_t> read_enum_from_value(std::span<std::string_view const> variants);
    JsonResult<void> read_struct_elements(std::string_view expected, std::span<JsonField const> fields, FieldReader const& read_field);
    JsonResult<void> read_struct_members(std::span<JsonField const> fields, FieldReader const& read_field);
    JsonResult<void> end_struct_array(std::size_t consumed);
    JsonResult<JsonTagged> read_tagged_elements(std::string_view tag, std::span<std::string_view const> variants);
    JsonResult<JsonTagged> read_tagged_members(std::string_view tag, std::span<std::string_view const> variants);

    std::string m_text;
    std::size_t m_index { 0 };
    // One past the furthest byte looked at; positions are counted up to here.
    std::size_t m_examined { 0 };
    // serde_json's limit: the 128th array or object opened inside the others is refused.
    int m_remaining_depth { 128 };
    Source m_source { Source::Text };
};

struct JsonTagged {
    std::size_t variant { 0 };
    JsonReader content;
};

// Reads one whole document: white space may surround the value, nothing else may follow it.
JsonResult<JsonValue> parse_json(std::string_view text);

// An object whose values are all strings; a repeated key keeps its last value.
using StringMap = std::map<std::string, std::string, std::less<>>;
JsonResult<StringMap> parse_string_map(std::string_view text);

template<typename T>
JsonResult<std::optional<T>> JsonReader::read_optional(JsonResult<T> (JsonReader::*read)())
{
    return read_optional([&] { return (this->*read)(); });
}

template<std::invocable Read>
auto JsonReader::read_optional(Read&& read) -> JsonResult<std::optional<typename std::invoke_result_t<Read>::ValueType>>
{
    using Value = typename std::invoke_result_t<Read>::ValueType;
    auto is_null = read_null();
    if (is_null.is_error())
        return is_null.release_error();
    if (is_null.value())
        return std::optional<Value>();
    auto value = std::invoke(read);
    if (value.is_error())
        return value.release_error();
    return std::optional<Value>(value.release_value());
}

}

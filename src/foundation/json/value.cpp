/*
 * Stores parsed or built JSON in three layers: a number that remembers its kind, an object that is
 * a vector of members, and a value that wraps one variant over all the JSON types. Lookup,
 * replacement and removal in an object all go through position_of, which uses the hash index when
 * there is one and scans the vector otherwise. Every change to the vector must therefore leave the
 * index either empty or exact for all members. Equality runs down through the same layers, so
 * number kind and member order both count.
 */
#include "foundation/json/value.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

JsonNumber JsonNumber::from_unsigned(std::uint64_t value)
{
    JsonNumber number;
    number.m_kind = Kind::PositiveInteger;
    number.m_unsigned = value;
    return number;
}

JsonNumber JsonNumber::from_signed(std::int64_t value)
{
    // Keeps NegativeInteger for values below zero, so 5 has the same kind from either factory and
    // compares equal.
    if (value >= 0)
        return from_unsigned(static_cast<std::uint64_t>(value));
    JsonNumber number;
    number.m_kind = Kind::NegativeInteger;
    number.m_signed = value;
    return number;
}

JsonNumber JsonNumber::from_double(double value)
{
    JsonNumber number;
    number.m_kind = Kind::Float;
    number.m_float = value;
    return number;
}

std::optional<std::uint64_t> JsonNumber::as_unsigned() const
{
    if (m_kind == Kind::PositiveInteger)
        return m_unsigned;
    return std::nullopt;
}

std::optional<std::int64_t> JsonNumber::as_signed() const
{
    if (m_kind == Kind::NegativeInteger)
        return m_signed;
    // The bound keeps the cast from overflowing: 9223372036854775807 is returned,
    // 9223372036854775808 gives nullopt.
    if (m_kind == Kind::PositiveInteger && m_unsigned <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(m_unsigned);
    return std::nullopt;
}

// Integers beyond 2^53 may be rounded: 9007199254740993 comes back as 9007199254740992.
double JsonNumber::as_double() const
{
    switch (m_kind) {
    case Kind::PositiveInteger:
        return static_cast<double>(m_unsigned);
    case Kind::NegativeInteger:
        return static_cast<double>(m_signed);
    case Kind::Float:
        break;
    }
    return m_float;
}

bool JsonNumber::operator==(JsonNumber const& other) const
{
    // Kinds are compared before values, so integer 1 and float 1.0 differ. Floats follow IEEE
    // rules: NaN is unequal to itself, and 0.0 equals -0.0.
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::PositiveInteger:
        return m_unsigned == other.m_unsigned;
    case Kind::NegativeInteger:
        return m_signed == other.m_signed;
    case Kind::Float:
        break;
    }
    return m_float == other.m_float;
}

std::optional<std::size_t> JsonObject::position_of(std::string_view key) const
{
    // An empty index means a small object, not a missing key, so only a filled index may answer
    // "not found" by itself.
    if (!m_index.empty()) {
        auto it = m_index.find(std::string(key));
        if (it == m_index.end())
            return std::nullopt;
        return it->second;
    }
    for (std::size_t position = 0; position < m_members.size(); ++position) {
        if (m_members[position].first == key)
            return position;
    }
    return std::nullopt;
}

void JsonObject::rebuild_index()
{
    // Clearing comes before the size check so that an object which shrank from 16 members to 15
    // drops its index and goes back to the linear scan.
    m_index.clear();
    if (m_members.size() < indexed_from)
        return;
    m_index.reserve(m_members.size());
    for (std::size_t position = 0; position < m_members.size(); ++position)
        m_index.emplace(m_members[position].first, position);
}

JsonValue const* JsonObject::find(std::string_view key) const
{
    auto const position = position_of(key);
    // The pointer refers into the member vector, so an append that reallocates or an erase can
    // invalidate it.
    return position ? &m_members[*position].second : nullptr;
}

JsonValue* JsonObject::find(std::string_view key)
{
    return const_cast<JsonValue*>(std::as_const(*this).find(key));
}

void JsonObject::set(std::string key, JsonValue value)
{
    // Replacing a value leaves key and position alone, so the index stays right.
    if (auto const position = position_of(key)) {
        m_members[*position].second = std::move(value);
        return;
    }
    // The key is moved away here, so the index entry below reads it back from the stored member.
    // The 16th member triggers a full build; the 17th adds just its own entry, with position 16.
    m_members.emplace_back(std::move(key), std::move(value));
    if (!m_index.empty())
        m_index.emplace(m_members.back().first, m_members.size() - 1);
    else if (m_members.size() == indexed_from)
        rebuild_index();
}

void JsonObject::reserve(std::size_t count)
{
    m_members.reserve(count);
}

void JsonObject::erase(std::string_view key)
{
    auto const position = position_of(key);
    if (!position)
        return;
    // Later members move down by one, making their indexed positions stale, hence the full
    // rebuild. Each erase costs time linear in the object's size.
    m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(*position));
    rebuild_index();
}

std::vector<JsonObject::Member>::const_iterator JsonObject::begin() const { return m_members.begin(); }
std::vector<JsonObject::Member>::const_iterator JsonObject::end() const { return m_members.end(); }

// Order matters: {"a":1,"b":2} is not equal to {"b":2,"a":1}.
bool JsonObject::operator==(JsonObject const& other) const { return m_members == other.m_members; }

JsonValue::JsonValue(bool value) : m_data(value) { }
JsonValue::JsonValue(int value) : m_data(JsonNumber::from_signed(value)) { }
JsonValue::JsonValue(std::int64_t value) : m_data(JsonNumber::from_signed(value)) { }
JsonValue::JsonValue(std::uint64_t value) : m_data(JsonNumber::from_unsigned(value)) { }
JsonValue::JsonValue(unsigned value) : m_data(JsonNumber::from_unsigned(value)) { }
JsonValue::JsonValue(double value) : m_data(JsonNumber::from_double(value)) { }
JsonValue::JsonValue(JsonNumber value) : m_data(value) { }
// Without this overload a string literal would convert to bool. The pointer must be non-null and
// zero-terminated.
JsonValue::JsonValue(char const* value) : m_data(std::string(value)) { }
JsonValue::JsonValue(std::string value) : m_data(std::move(value)) { }
JsonValue::JsonValue(std::string_view value) : m_data(std::string(value)) { }
JsonValue::JsonValue(JsonArray value) : m_data(std::move(value)) { }
JsonValue::JsonValue(JsonObject value) : m_data(std::move(value)) { }

JsonValue JsonValue::object(std::initializer_list<std::pair<std::string, JsonValue>> members)
{
    JsonObject object;
    // A repeated key keeps its first position and takes its last value.
    for (auto const& [key, value] : members)
        object.set(key, value);
    return JsonValue(std::move(object));
}

// Type must list its names in the same order as the variant's alternatives, since the index is
// cast directly.
JsonValue::Type JsonValue::type() const { return static_cast<Type>(m_data.index()); }

// std::get throws std::bad_variant_access on a type mismatch, here and in the accessors below.
bool JsonValue::as_bool() const { return std::get<bool>(m_data); }
JsonNumber const& JsonValue::as_number() const { return std::get<JsonNumber>(m_data); }
std::string const& JsonValue::as_string() const { return std::get<std::string>(m_data); }
JsonArray const& JsonValue::as_array() const { return std::get<JsonArray>(m_data); }
JsonArray& JsonValue::as_array() { return std::get<JsonArray>(m_data); }
JsonObject const& JsonValue::as_object() const { return std::get<JsonObject>(m_data); }
JsonObject& JsonValue::as_object() { return std::get<JsonObject>(m_data); }

bool JsonValue::operator==(JsonValue const& other) const { return m_data == other.m_data; }

}

#pragma once
// The one JSON value type of the native side: objects keep their members in insertion order and
// numbers keep their kind (non-negative integer, negative integer, floating point) as read.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

class JsonNumber {
public:
    enum class Kind { PositiveInteger, NegativeInteger, Float };

    static JsonNumber from_unsigned(std::uint64_t value);
    // A non-negative value is stored as a positive integer, as a reader would.
    static JsonNumber from_signed(std::int64_t value);
    static JsonNumber from_double(double value);

    Kind kind() const { return m_kind; }
    bool is_integer() const { return m_kind != Kind::Float; }
    std::optional<std::uint64_t> as_unsigned() const;
    std::optional<std::int64_t> as_signed() const;
    double as_double() const;

    bool operator==(JsonNumber const&) const;

private:
    Kind m_kind { Kind::PositiveInteger };
    std::uint64_t m_unsigned { 0 };
    std::int64_t m_signed { 0 };
    double m_float { 0 };
};

class JsonValue;

using JsonArray = std::vector<JsonValue>;

// Members in insertion order. Small objects are searched linearly; large ones (a broker's answer or an
// imported file can hold tens of thousands of keys) keep a hash index so that building them stays linear.
class JsonObject {
public:
    using Member = std::pair<std::string, JsonValue>;

    JsonObject() = default;

    // Defined below JsonValue: counting members needs the complete type.
    std::size_t size() const;
    bool empty() const;
    JsonValue const* find(std::string_view key) const;
    JsonValue* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // Replaces the value of an existing key in place, else appends.
    void set(std::string key, JsonValue value);
    // Room for `count` members without moving the ones already there.
    void reserve(std::size_t count);
    void erase(std::string_view key);

    // Keys are read-only through iteration: the index depends on them.
    std::vector<Member>::const_iterator begin() const;
    std::vector<Member>::const_iterator end() const;

    bool operator==(JsonObject const&) const;

private:
    static constexpr std::size_t indexed_from = 16;

    std::optional<std::size_t> position_of(std::string_view key) const;
    void rebuild_index();

    std::vector<Member> m_members;
    // Key to position, kept only once the object has `indexed_from` members.
    std::unordered_map<std::string, std::size_t> m_index;
};

class JsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    JsonValue() = default;
    JsonValue(std::nullptr_t) { }
    JsonValue(bool value);
    JsonValue(int value);
    JsonValue(std::int64_t value);
    JsonValue(std::uint64_t value);
    JsonValue(unsigned value);
    JsonValue(double value);
    JsonValue(JsonNumber value);
    JsonValue(char const* value);
    JsonValue(std::string value);
    JsonValue(std::string_view value);
    JsonValue(JsonArray value);
    JsonValue(JsonObject value);

    // Builds an object from key/value pairs in the order given.
    static JsonValue object(std::initializer_list<std::pair<std::string, JsonValue>> members);

    Type type() const;
    bool is_null() const { return type() == Type::Null; }
    bool is_bool() const { return type() == Type::Bool; }
    bool is_number() const { return type() == Type::Number; }
    bool is_string() const { return type() == Type::String; }
    bool is_array() const { return type() == Type::Array; }
    bool is_object() const { return type() == Type::Object; }

    // Checked access: callers test the type first; a wrong type is a programming error.
    bool as_bool() const;
    JsonNumber const& as_number() const;
    std::string const& as_string() const;
    JsonArray const& as_array() const;
    JsonArray& as_array();
    JsonObject const& as_object() const;
    JsonObject& as_object();

    bool operator==(JsonValue const&) const;

private:
    std::variant<std::nullptr_t, bool, JsonNumber, std::string, JsonArray, JsonObject> m_data { nullptr };
};

inline std::size_t JsonObject::size() const { return m_members.size(); }
inline bool JsonObject::empty() const { return m_members.empty(); }

}

/*
 * Checks how JSON numbers keep their kind and how an object orders its members when they are set,
 * erased or parsed. Objects are built by hand or through parse_json, then examined in two ways:
 * iterators show the order and find shows the values, and both must agree after each change. The
 * tests share no state.
 */
#include "foundation/json/value.h"

#include "foundation/json/reader.h"
#include "foundation/json/writer.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace velmora {
namespace {

TEST(JsonValueTest, NumberKinds)
{
    struct Row {
        JsonNumber number;
        JsonNumber::Kind kind;
        std::optional<std::uint64_t> as_unsigned;
        std::optional<std::int64_t> as_signed;
        double as_double;
    };
    // The sign picks the kind, not the factory: from_signed(5) is a PositiveInteger. A conversion
    // that can't hold the number gives nullopt, so 2^64 - 1 has no signed form, and a Float has no
    // integer form even when it is whole, as 2.0 is.
    Row const rows[] = {
        { JsonNumber::from_signed(5), JsonNumber::Kind::PositiveInteger, 5, 5, 5.0 },
        { JsonNumber::from_signed(-5), JsonNumber::Kind::NegativeInteger, std::nullopt, -5, -5.0 },
        { JsonNumber::from_unsigned(18446744073709551615u), JsonNumber::Kind::PositiveInteger, 18446744073709551615u, std::nullopt, 18446744073709551615.0 },
        { JsonNumber::from_double(2.0), JsonNumber::Kind::Float, std::nullopt, std::nullopt, 2.0 },
    };
    for (auto const& row : rows) {
        EXPECT_EQ(row.number.kind(), row.kind);
        EXPECT_EQ(row.number.as_unsigned(), row.as_unsigned);
        EXPECT_EQ(row.number.as_signed(), row.as_signed);
        EXPECT_EQ(row.number.as_double(), row.as_double);
    }
    // The same quantity of another kind is another number.
    EXPECT_NE(JsonValue(2), JsonValue(2.0));
}

TEST(JsonValueTest, ObjectKeepsInsertionOrder)
{
    auto value = JsonValue::object({ { "b", JsonValue(1) }, { "a", JsonValue(2) }, { "c", JsonValue(3) } });
    auto& object = value.as_object();
    // Setting a key that exists changes the value in place; only a new key goes to the end.
    object.set("a", JsonValue("replaced"));
    object.set("d", JsonValue());
    object.erase("b");
    std::vector<std::string> keys;
    for (auto const& [key, member] : object)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "a", "c", "d" }));
    EXPECT_EQ(object.size(), 3u);
    EXPECT_EQ(*object.find("a"), JsonValue("replaced"));
    EXPECT_FALSE(object.contains("b"));
}


// Large objects switch to an index; order, replacement and removal must behave as for small ones.
TEST(JsonValueTest, LargeObjectsKeepOrderAcrossTheIndex)
{
    JsonObject object;
    for (int key = 0; key < 5000; ++key)
        object.set(fmt::format("k{}", key), JsonValue(key));
    object.set("k10", JsonValue("replaced"));
    object.erase("k0");
    // Erasing gives up the old place, so k0 comes back as the last member and k1 is now first.
    object.set("k0", JsonValue("appended"));
    ASSERT_EQ(object.size(), 5000u);
    EXPECT_EQ(object.begin()->first, "k1");
    EXPECT_EQ((object.end() - 1)->first, "k0");
    EXPECT_EQ(*object.find("k10"), JsonValue("replaced"));
    EXPECT_EQ(*object.find("k4999"), JsonValue(4999));
    EXPECT_FALSE(object.contains("k5000"));
    for (int key = 1; key < 4990; ++key)
        object.erase(fmt::format("k{}", key));
    // The loop erased k1 to k4989, which is 4989 of 5000 members: k4990 to k4999 and the appended
    // k0 remain.
    ASSERT_EQ(object.size(), 11u);
    EXPECT_EQ(object.begin()->first, "k4990");
    EXPECT_EQ(*object.find("k0"), JsonValue("appended"));
}

TEST(JsonValueTest, ParsedLargeObjectKeepsTheFirstPlaceAndLastValueOfARepeatedKey)
{
    std::string text = "{";
    for (int key = 0; key < 40000; ++key)
        text += fmt::format("\"k{}\":{},", key, key);
    // Each member before ended in a comma, so the repeated k7 can follow directly and close the
    // object.
    text += "\"k7\":\"last\"}";
    auto const parsed = parse_json(text);
    ASSERT_FALSE(parsed.is_error()) << parsed.error().to_string();
    auto const& object = parsed.value().as_object();
    EXPECT_EQ(object.size(), 40000u);
    EXPECT_EQ((object.begin() + 7)->first, "k7");
    EXPECT_EQ(*object.find("k7"), JsonValue("last"));
}

}
}

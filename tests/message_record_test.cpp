// The message record built from AMQP deliveries, the JSON form of AMQP field values and the fingerprint of
// both roads (AMQP delivery and management API item).
#include "rmq/amqp/message_record.h"

#include "foundation/json/reader.h"
#include "foundation/json/writer.h"
#include "support/amqp_test_client.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cmath>
#include <limits>

namespace velmora {
namespace {

using test_support::AmqpFields;
using test_support::FieldEntry;
using test_support::FieldTable;
using test_support::FieldValue;
using test_support::MessageProperties;

// A delivery over borrowed parts, as the AMQP client hands one out.
struct Delivery {
    Delivery(std::string exchange, std::string routing_key, std::string body)
        : exchange(std::move(exchange))
        , routing_key(std::move(routing_key))
        , body(std::move(body))
    {
    }

    std::string exchange;
    std::string routing_key;
    std::string body;
    MessageProperties properties;
    bool redelivered { false };

    JsonObject record(std::size_t truncate = default_payload_truncate) const
    {
        AmqpFields fields;
        auto const amqp_properties = test_support::to_amqp_properties(properties, fields);
        return delivery_to_record(DeliveryView { exchange, routing_key, redelivered, &amqp_properties, body }, truncate);
    }
};

std::string json_of(JsonObject const& object)
{
    return write_json(JsonValue(object));
}

std::string json_of(FieldValue const& value)
{
    AmqpFields fields;
    return write_json(field_value_to_json(fields.value(value)));
}

JsonObject parse_object(std::string_view text)
{
    auto parsed = parse_json(text);
    EXPECT_FALSE(parsed.is_error()) << text;
    return parsed.is_error() || !parsed.value().is_object() ? JsonObject() : parsed.value().as_object();
}

struct PayloadCase {
    std::string body;
    std::size_t truncate;
    std::string payload;
    std::string encoding;
};

TEST(MessageRecord, PayloadIsTextCutOnACharacterBoundaryOrBase64OfTheFirstBytes)
{
    PayloadCase const cases[] = {
        { "abc", 2, "ab", "string" },
        { "abc", 3, "abc", "string" },
        { "abc", 50000, "abc", "string" },
        { "abc", 0, "", "string" },
        { "", 0, "", "string" },
        { "\xC3\xA9", 1, "", "string" },
        { "a\xC3\xA9", 2, "a", "string" },
        { "a\xC3\xA9", 3, "a\xC3\xA9", "string" },
        { "\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC", "string" },
        { "a\xF0\x9F\x98\x80" "b", 4, "a", "string" },
        { "a\xF0\x9F\x98\x80" "b", 5, "a\xF0\x9F\x98\x80", "string" },
        { "\xFF\xFE", 1, "/w==", "base64" },
        { "\xFF\xFE", 2, "//4=", "base64" },
        { "\xFF\xFE", 50000, "//4=", "base64" },
        { "\xFF\xFE", 0, "", "base64" },
        // One bad byte anywhere makes the whole body binary, even past the cut.
        { std::string("abcd\xC0", 5), 2, "YWI=", "base64" },
        // Overlong forms and surrogates are not UTF-8.
        { "\xC0\xAF", 50000, "wK8=", "base64" },
        { "\xED\xA0\x80", 50000, "7aCA", "base64" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(testing::Message() << "body of " << test.body.size() << " bytes, truncate " << test.truncate);
        auto const record = Delivery { "", "q", test.body }.record(test.truncate);
        EXPECT_EQ(record.find("payload")->as_string(), test.payload);
        EXPECT_EQ(record.find("payload_encoding")->as_string(), test.encoding);
        EXPECT_EQ(record.find("payload_bytes")->as_number().as_unsigned(), test.body.size());
    }
}

TEST(MessageRecord, HasItsKeysAndEveryPropertyInTheFixedOrderWithoutTheClusterId)
{
    Delivery delivery { "amq.direct", "orders", "hello" };
    delivery.redelivered = true;
    // Set in an order unlike the record's, to show that the record's own order wins.
    auto& properties = delivery.properties;
    properties.app_id = "billing";
    properties.user_id = "velmora-admin";
    properties.type = "order.created";
    properties.timestamp = 1700000000;
    properties.message_id = "m-1";
    properties.expiration = "60000";
    properties.reply_to = "replies";
    properties.correlation_id = "c-7";
    properties.priority = 9;
    properties.delivery_mode = 2;
    properties.headers = FieldTable { { "b", FieldValue::i32(1) }, { "a", FieldValue::boolean(true) } };
    properties.content_encoding = "gzip";
    properties.content_type = "text/plain";
    properties.cluster_id = "never shown";

    EXPECT_EQ(json_of(delivery.record()),
        R"({"payload_bytes":5,"redelivered":true,"exchange":"amq.direct","routing_key":"orders","properties":{)"
        R"("content_type":"text/plain","content_encoding":"gzip","headers":{"a":true,"b":1},"delivery_mode":2,"priority":9,)"
        R"("correlation_id":"c-7","reply_to":"replies","expiration":"60000","message_id":"m-1","timestamp":1700000000,)"
        R"("type":"order.created","user_id":"velmora-admin","app_id":"billing"},)"
        R"("payload":"hello","payload_encoding":"string","fingerprint":"5342f90352482685a6aa","offset":null})");
}

TEST(MessageRecord, ShowsOnlyThePropertiesTheMessageCarries)
{
    Delivery bare { "", "q", "x" };
    EXPECT_EQ(write_json(*bare.record().find("properties")), "{}");

    Delivery empty_headers { "", "q", "x" };
    empty_headers.properties.headers = FieldTable {};
    empty_headers.properties.priority = 0;
    EXPECT_EQ(write_json(*empty_headers.record().find("properties")), R"({"headers":{},"priority":0})");

    Delivery cluster_only { "", "q", "x" };
    cluster_only.properties.cluster_id = "c";
    EXPECT_EQ(write_json(*cluster_only.record().find("properties")), "{}");

    // No property record at all reads like one without properties.
    auto const record = delivery_to_record(DeliveryView { "", "q", false, nullptr, "x" }, 10);
    EXPECT_EQ(write_json(*record.find("properties")), "{}");
    EXPECT_EQ(write_json(*record.find("offset")), "null");
}

TEST(MessageRecord, NamesAndPropertiesThatAreNotUtf8AreShownWithReplacementCharacters)
{
    Delivery delivery { "ex\xFF", "rk\xC3", "x" };
    delivery.properties.message_id = "id\xFF";
    auto const record = delivery.record();
    EXPECT_EQ(record.find("exchange")->as_string(), "ex\xEF\xBF\xBD");
    EXPECT_EQ(record.find("routing_key")->as_string(), "rk\xEF\xBF\xBD");
    EXPECT_EQ(record.find("properties")->as_object().find("message_id")->as_string(), "id\xEF\xBF\xBD");
    // The fingerprint is over the bytes as they came.
    EXPECT_EQ(record.find("fingerprint")->as_string(), message_fingerprint("ex\xFF", "rk\xC3", 1, "id\xFF", std::nullopt, "x"));
}

struct FieldCase {
    char const* name;
    FieldValue value;
    std::string json;
};

TEST(MessageRecord, FieldValuesOfEveryKindBecomeJson)
{
    auto const nan = std::numeric_limits<double>::quiet_NaN();
    auto const infinity = std::numeric_limits<double>::infinity();
    FieldCase const cases[] = {
        { "true", FieldValue::boolean(true), "true" },
        { "false", FieldValue::boolean(false), "false" },
        { "i8", FieldValue::i8(-128), "-128" },
        { "u8", FieldValue::u8(255), "255" },
        { "i16", FieldValue::i16(-32768), "-32768" },
        { "u16", FieldValue::u16(65535), "65535" },
        { "i32", FieldValue::i32(-2147483647 - 1), "-2147483648" },
        { "u32", FieldValue::u32(4294967295u), "4294967295" },
        { "i64", FieldValue::i64(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808" },
        { "u64", FieldValue::u64(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615" },
        { "f32", FieldValue::f32(1.5f), "1.5" },
        { "f32 widened", FieldValue::f32(0.1f), "0.10000000149011612" },
        { "f32 NaN", FieldValue::f32(std::numeric_limits<float>::quiet_NaN()), "null" },
        { "f32 infinity", FieldValue::f32(-std::numeric_limits<float>::infinity()), "null" },
        { "f64", FieldValue::f64(-2.25), "-2.25" },
        { "f64 NaN", FieldValue::f64(nan), "null" },
        { "f64 infinity", FieldValue::f64(infinity), "null" },
        { "decimal", FieldValue::decimal(2, 12345), "123.45" },
        { "decimal scale 0", FieldValue::decimal(0, 7), "7.0" },
        { "decimal largest scale", FieldValue::decimal(255, 1), "1e-255" },
        { "long string", FieldValue::text("caf\xC3\xA9"), "\"caf\xC3\xA9\"" },
        { "long string, bad bytes", FieldValue::text("a\xFF" "b\xC3"), "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"" },
        // A cut three-byte sequence is one bad sequence: one replacement character.
        { "long string, cut sequence", FieldValue::text("\xE2\x82" "x"), "\"\xEF\xBF\xBDx\"" },
        { "byte array", FieldValue::bytes("\x01\x02"), "\"AQI=\"" },
        { "empty byte array", FieldValue::bytes(""), "\"\"" },
        { "timestamp", FieldValue::timestamp(1700000000), "1700000000" },
        { "void", FieldValue::void_value(), "null" },
        { "empty array", FieldValue::array({}), "[]" },
        { "nested array", FieldValue::array({ FieldValue::i8(1), FieldValue::array({ FieldValue::text("x"), FieldValue::void_value() }), FieldValue::f64(nan) }),
            "[1,[\"x\",null],null]" },
        { "nested table", FieldValue::table({ { "z", FieldValue::table({ { "y", FieldValue::u8(2) }, { "x", FieldValue::array({ FieldValue::boolean(false) }) } }) }, { "a", FieldValue::bytes("\xFF") } }),
            R"({"a":"/w==","z":{"x":[false],"y":2}})" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(json_of(test.value), test.json);
    }
}

TEST(MessageRecord, HeaderTablesAreSortedByteWise)
{
    // Upper case before lower case, a prefix before its extensions, and bytes above 0x7F last.
    FieldTable const headers {
        { "\xC3\xA9t\xC3\xA9", FieldValue::i8(1) },
        { "aa", FieldValue::i8(2) },
        { "a", FieldValue::i8(3) },
        { "B", FieldValue::i8(4) },
        { "", FieldValue::i8(5) },
    };
    AmqpFields fields;
    EXPECT_EQ(json_of(field_table_to_json(fields.table(headers))), "{\"\":5,\"B\":4,\"a\":3,\"aa\":2,\"\xC3\xA9t\xC3\xA9\":1}");
    EXPECT_EQ(json_of(field_table_to_json(fields.table({}))), "{}");
}

struct OffsetCase {
    char const* name;
    std::optional<FieldTable> headers;
    std::string offset;
};

TEST(MessageRecord, OffsetIsTheStreamOffsetHeaderWhenItIsASigned64BitInteger)
{
    auto const offset_header = [](FieldValue value) { return FieldTable { { "other", FieldValue::i64(7) }, { "x-stream-offset", std::move(value) } }; };
    OffsetCase const cases[] = {
        { "signed 64-bit", offset_header(FieldValue::i64(42)), "42" },
        { "zero", offset_header(FieldValue::i64(0)), "0" },
        { "negative", offset_header(FieldValue::i32(-3)), "-3" },
        { "unsigned in range", offset_header(FieldValue::u64(9223372036854775807ull)), "9223372036854775807" },
        { "unsigned above the signed range", offset_header(FieldValue::u64(9223372036854775808ull)), "null" },
        { "timestamp", offset_header(FieldValue::timestamp(5)), "5" },
        { "string", offset_header(FieldValue::text("42")), "null" },
        { "float", offset_header(FieldValue::f64(42.0)), "null" },
        { "decimal", offset_header(FieldValue::decimal(0, 42)), "null" },
        { "void", offset_header(FieldValue::void_value()), "null" },
        { "other case", FieldTable { { "X-Stream-Offset", FieldValue::i64(42) } }, "null" },
        { "no such header", FieldTable { { "other", FieldValue::i64(42) } }, "null" },
        { "empty headers", FieldTable {}, "null" },
        { "no headers", std::nullopt, "null" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        Delivery delivery { "", "stream", "x" };
        delivery.properties.headers = test.headers;
        EXPECT_EQ(write_json(*delivery.record().find("offset")), test.offset);
    }
}

std::string sha256_prefix_hex(std::string_view input)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    for (int index = 0; index < 10; ++index)
        hex += fmt::format("{:02x}", digest[index]);
    return hex;
}

TEST(MessageFingerprint, MatchesTheKnownVectorsAndItsDigestInput)
{
    auto const plain = message_fingerprint("", "orders", 5, std::nullopt, std::nullopt, "hello");
    EXPECT_EQ(plain, "2068e7f2e4c0ab435a26");
    // The 30 bytes it digests: exchange, 0, routing key, 0, length, message id, 0, timestamp, payload.
    std::string const input("\x00" "orders" "\x00" "\x05\x00\x00\x00\x00\x00\x00\x00" "\x00" "\x00\x00\x00\x00\x00\x00\x00\x00" "hello", 30);
    EXPECT_EQ(sha256_prefix_hex(input), plain);

    EXPECT_EQ(message_fingerprint("amq.direct", "orders", 5, "m-1", 1700000000, "hello"), "5342f90352482685a6aa");
    // An empty message id or a zero timestamp feed the same bytes as absent ones.
    EXPECT_EQ(message_fingerprint("", "orders", 5, "", 0, "hello"), plain);
}

TEST(MessageFingerprint, UsesTheLengthButOnlyTheFirst64BytesOfTheBody)
{
    std::string const body(100, 'a');
    auto const fingerprint = message_fingerprint("", "q", body.size(), std::nullopt, std::nullopt, body);
    EXPECT_EQ(fingerprint.size(), 20u);

    auto changed_late = body;
    changed_late[64] = 'b';
    changed_late[99] = 'c';
    EXPECT_EQ(message_fingerprint("", "q", changed_late.size(), std::nullopt, std::nullopt, changed_late), fingerprint);

    auto changed_early = body;
    changed_early[63] = 'b';
    EXPECT_NE(message_fingerprint("", "q", changed_early.size(), std::nullopt, std::nullopt, changed_early), fingerprint);

    auto const longer = body + "a";
    EXPECT_NE(message_fingerprint("", "q", longer.size(), std::nullopt, std::nullopt, longer), fingerprint);

    // The record's fingerprint covers the whole body, not the cut payload.
    Delivery delivery { "", "q", body };
    EXPECT_EQ(delivery.record(3).find("fingerprint")->as_string(), fingerprint);
}

TEST(MessageFingerprint, KeepsFieldsApart)
{
    // The separators keep text from sliding from one field into the next.
    EXPECT_NE(message_fingerprint("ab", "c", 0, std::nullopt, std::nullopt, ""), message_fingerprint("a", "bc", 0, std::nullopt, std::nullopt, ""));
    EXPECT_NE(message_fingerprint("", "q", 0, "m", std::nullopt, ""), message_fingerprint("", "q", 0, std::nullopt, std::nullopt, ""));
    EXPECT_NE(message_fingerprint("", "q", 0, std::nullopt, 1, ""), message_fingerprint("", "q", 0, std::nullopt, std::nullopt, ""));
}

struct ItemCase {
    char const* name;
    char const* item;
    std::string fingerprint;
};

TEST(MessageFingerprint, OfAManagementItemIsFedLikeTheSameDelivery)
{
    auto const vector = message_fingerprint("amq.direct", "orders", 5, "m-1", 1700000000, "hello");
    auto const empty_payload = message_fingerprint("amq.direct", "orders", 5, "m-1", 1700000000, "");
    ItemCase const cases[] = {
        { "text payload",
            R"({"payload_bytes":5,"redelivered":false,"exchange":"amq.direct","routing_key":"orders","message_count":0,"properties":{"message_id":"m-1","timestamp":1700000000},"payload":"hello","payload_encoding":"string"})",
            vector },
        { "base64 payload", R"({"payload_bytes":5,"exchange":"amq.direct","routing_key":"orders","properties":{"message_id":"m-1","timestamp":1700000000},"payload":"aGVsbG8=","payload_encoding":"base64"})",
            vector },
        { "base64 that does not decode", R"({"payload_bytes":5,"exchange":"amq.direct","routing_key":"orders","properties":{"message_id":"m-1","timestamp":1700000000},"payload":"aGVsbG8","payload_encoding":"base64"})",
            empty_payload },
        { "base64 text under another encoding name is text", R"({"payload_bytes":8,"exchange":"","routing_key":"q","properties":{},"payload":"aGVsbG8=","payload_encoding":"Base64"})",
            message_fingerprint("", "q", 8, std::nullopt, std::nullopt, "aGVsbG8=") },
        { "cut payload keeps the broker's length", R"({"payload_bytes":500,"exchange":"","routing_key":"q","properties":[],"payload":"hel","payload_encoding":"string"})",
            message_fingerprint("", "q", 500, std::nullopt, std::nullopt, "hel") },
        { "no length: the payload's", R"({"exchange":"","routing_key":"q","payload":"aGVsbG8=","payload_encoding":"base64"})",
            message_fingerprint("", "q", 5, std::nullopt, std::nullopt, "hello") },
        { "negative length: the payload's", R"({"payload_bytes":-1,"exchange":"","routing_key":"q","payload":"hello"})",
            message_fingerprint("", "q", 5, std::nullopt, std::nullopt, "hello") },
        { "fractional length: the payload's", R"({"payload_bytes":5.0,"exchange":"","routing_key":"q","payload":"hi"})",
            message_fingerprint("", "q", 2, std::nullopt, std::nullopt, "hi") },
        { "wrong types read as absent", R"({"payload_bytes":"5","exchange":1,"routing_key":null,"properties":{"message_id":7,"timestamp":-1},"payload":["x"]})",
            message_fingerprint("", "", 0, std::nullopt, std::nullopt, "") },
        { "float timestamp is absent", R"({"exchange":"","routing_key":"q","properties":{"timestamp":1.5},"payload":""})",
            message_fingerprint("", "q", 0, std::nullopt, std::nullopt, "") },
        { "empty item", "{}", message_fingerprint("", "", 0, std::nullopt, std::nullopt, "") },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(management_item_fingerprint(parse_object(test.item)), test.fingerprint);
    }
}

TEST(MessageFingerprint, ARecordReadAsAManagementItemKeepsItsFingerprint)
{
    std::string binary(200, '\0');
    for (std::size_t index = 0; index < binary.size(); ++index)
        binary[index] = static_cast<char>(index * 7);
    Delivery const deliveries[] = {
        { "", "q", "hello" },
        { "amq.topic", "a.b", std::string(150, 'x') + "\xC3\xA9" },
        { "amq.direct", "bin", binary },
        { "", "", "" },
    };
    for (auto delivery : deliveries) {
        delivery.properties.message_id = "id-" + delivery.routing_key;
        delivery.properties.timestamp = 1700000001;
        // Cut to 64 bytes, the least that still carries everything the fingerprint reads.
        auto const record = delivery.record(64);
        EXPECT_EQ(management_item_fingerprint(record), record.find("fingerprint")->as_string()) << json_of(record);
    }
}

}
}

/*
 * Turns a delivered AMQP message into a JSON record and derives a short fingerprint for it, which
 * can also be computed from a message that is already a JSON item. A delivery is first wrapped in
 * a view that borrows from the envelope, then the record is built from that view, with headers
 * converted by two functions that call each other for nested tables and arrays. Both fingerprint
 * paths end in the same hash function, so they agree only while they feed it the same names,
 * length, id, timestamp and leading payload bytes. No state is kept between calls.
 */
#include "rmq/amqp/message_record.h"

#include "foundation/encoding/base64.h"
#include "foundation/encoding/utf8.h"
#include "rmq/amqp/amqp_bytes.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace velmora {

namespace {

// JSON strings are UTF-8; names and properties on the wire need not be.
JsonValue text_value(amqp_bytes_t bytes)
{
    return JsonValue(to_valid_utf8(amqp_text(bytes)));
}

// JSON has no NaN or infinity, so a header carrying one becomes null instead of producing an
// invalid document.
JsonValue finite_or_null(double value)
{
    if (!std::isfinite(value))
        return JsonValue();
    return JsonValue(value);
}

// UTF-8 continuation bytes have the top bits 10: 0xA9 masked with 0xC0 gives 0x80, while a lead
// byte such as 0xC3 gives 0xC0.
bool is_continuation_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The longest prefix of at most `limit` bytes of valid UTF-8 text that ends on a character boundary.
std::string_view cut_text(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    // The size check above keeps text[cut] in range. For "aé" (61 C3 A9) and a limit of 2, text[2]
    // is a continuation byte, so the cut steps back to 1 and leaves "a" instead of half a
    // character.
    auto cut = limit;
    while (cut > 0 && is_continuation_byte(text[cut]))
        --cut;
    return text.substr(0, cut);
}

// Writes eight bytes, lowest first, whatever the host's byte order, so fingerprints match across
// machines: 258 becomes 02 01 followed by six zero bytes.
void append_little_endian(std::string& out, std::uint64_t value)
{
    for (int byte = 0; byte < 8; ++byte)
        out.push_back(static_cast<char>((value >> (8 * byte)) & 0xFF));
}

// A property is present only if its flag bit is set; the struct field behind a clear flag has no
// meaning and must not be read. Absent properties are left out of the object rather than set to
// null, and null `properties` gives an empty object.
JsonObject properties_to_json(amqp_basic_properties_t const* properties)
{
    JsonObject out;
    if (properties == nullptr)
        return out;
    auto const flags = properties->_flags;
    auto text = [&](char const* key, amqp_flags_t flag, amqp_bytes_t const& value) {
        if (flags & flag)
            out.set(key, text_value(value));
    };
    text("content_type", AMQP_BASIC_CONTENT_TYPE_FLAG, properties->content_type);
    text("content_encoding", AMQP_BASIC_CONTENT_ENCODING_FLAG, properties->content_encoding);
    if (flags & AMQP_BASIC_HEADERS_FLAG)
        out.set("headers", field_table_to_json(properties->headers));
    if (flags & AMQP_BASIC_DELIVERY_MODE_FLAG)
        out.set("delivery_mode", JsonValue(static_cast<std::uint64_t>(properties->delivery_mode)));
    if (flags & AMQP_BASIC_PRIORITY_FLAG)
        out.set("priority", JsonValue(static_cast<std::uint64_t>(properties->priority)));
    text("correlation_id", AMQP_BASIC_CORRELATION_ID_FLAG, properties->correlation_id);
    text("reply_to", AMQP_BASIC_REPLY_TO_FLAG, properties->reply_to);
    text("expiration", AMQP_BASIC_EXPIRATION_FLAG, properties->expiration);
    text("message_id", AMQP_BASIC_MESSAGE_ID_FLAG, properties->message_id);
    if (flags & AMQP_BASIC_TIMESTAMP_FLAG)
        out.set("timestamp", JsonValue(static_cast<std::uint64_t>(properties->timestamp)));
    text("type", AMQP_BASIC_TYPE_FLAG, properties->type);
    text("user_id", AMQP_BASIC_USER_ID_FLAG, properties->user_id);
    text("app_id", AMQP_BASIC_APP_ID_FLAG, properties->app_id);
    // The cluster id is deliberately never shown.
    return out;
}

// The result points into `properties` and is valid only as long as they are. Null covers both
// missing properties and a message without headers.
amqp_table_t const* headers_of(amqp_basic_properties_t const* properties)
{
    if (properties == nullptr || !(properties->_flags & AMQP_BASIC_HEADERS_FLAG))
        return nullptr;
    return &properties->headers;
}

JsonValue stream_offset(amqp_basic_properties_t const* properties)
{
    auto const* headers = headers_of(properties);
    if (headers == nullptr)
        return JsonValue();
    // The last entry of a name wins, as it does in field_table_to_json.
    JsonValue offset;
    for (int index = 0; index < headers->num_entries; ++index) {
        auto const& entry = headers->entries[index];
        if (amqp_text(entry.key) != "x-stream-offset")
            continue;
        // Going through the JSON conversion accepts every integer width the header may have been
        // encoded with.
        auto const value = field_value_to_json(entry.value);
        auto const integer = value.is_number() ? value.as_number().as_signed() : std::nullopt;
        // A later entry that isn't a number resets the offset to null instead of leaving an
        // earlier entry's value in place.
        offset = integer ? JsonValue(*integer) : JsonValue();
    }
    return offset;
}

// The view borrows the property's raw bytes, without the UTF-8 repair the record's text gets,
// because the fingerprint hashes what was on the wire.
std::optional<std::string_view> optional_property(amqp_basic_properties_t const* properties, amqp_flags_t flag, amqp_bytes_t amqp_basic_properties_t::*field)
{
    if (properties == nullptr || !(properties->_flags & flag))
        return std::nullopt;
    return amqp_text(properties->*field);
}

// The pointer refers into `object`, so it lasts only as long as that object is unchanged. A
// missing key and a value of another type both give null.
std::string const* string_member(JsonObject const& object, std::string_view key)
{
    auto const* value = object.find(key);
    return value != nullptr && value->is_string() ? &value->as_string() : nullptr;
}

std::optional<std::uint64_t> unsigned_member(JsonObject const& object, std::string_view key)
{
    auto const* value = object.find(key);
    if (value == nullptr || !value->is_number())
        return std::nullopt;
    return value->as_number().as_unsigned();
}

// The bytes the broker took the item's payload from: base64 decoded when it says so (nothing when that text
// doesn't decode), else the text's own bytes.
std::string item_payload(JsonObject const& item)
{
    auto const* payload = string_member(item, "payload");
    if (payload == nullptr)
        return {};
    auto const* encoding = string_member(item, "payload_encoding");
    if (encoding == nullptr || *encoding != "base64")
        return *payload;
    auto decoded = base64_decode(*payload);
    if (decoded.is_error())
        return {};
    return decoded.release_value();
}

}

// The view keeps a pointer to the envelope's properties, so the envelope must not be destroyed
// before the record has been built from the view.
DeliveryView delivery_view(amqp_envelope_t const& envelope)
{
    return DeliveryView {
        amqp_text(envelope.exchange),
        amqp_text(envelope.routing_key),
        envelope.redelivered != 0,
        &envelope.message.properties,
        amqp_text(envelope.message.body),
    };
}

JsonObject delivery_to_record(DeliveryView const& delivery, std::size_t truncate)
{
    auto const& body = delivery.body;
    // The whole body is judged, not just the part shown, so the encoding doesn't depend on
    // `truncate`: a body with a bad byte at its end is base64 even when the cut prefix is plain
    // text.
    auto const is_text = is_valid_utf8(body);
    // `truncate` counts body bytes before encoding. With a limit of 4, a 10-byte binary body
    // yields 8 base64 characters, while payload_bytes still reports 10. Text may come out slightly
    // shorter than the limit, to end on a whole character.
    auto payload = is_text ? JsonValue(cut_text(body, truncate)) : JsonValue(base64_encode(body.substr(0, std::min(truncate, body.size()))));
    auto const* properties = delivery.properties;
    auto const message_id = optional_property(properties, AMQP_BASIC_MESSAGE_ID_FLAG, &amqp_basic_properties_t::message_id);
    std::optional<std::uint64_t> timestamp;
    if (properties != nullptr && (properties->_flags & AMQP_BASIC_TIMESTAMP_FLAG))
        timestamp = properties->timestamp;

    JsonObject record;
    record.reserve(9);
    record.set("payload_bytes", JsonValue(static_cast<std::uint64_t>(body.size())));
    record.set("redelivered", JsonValue(delivery.redelivered));
    record.set("exchange", JsonValue(to_valid_utf8(delivery.exchange)));
    record.set("routing_key", JsonValue(to_valid_utf8(delivery.routing_key)));
    record.set("properties", JsonValue(properties_to_json(properties)));
    record.set("payload", std::move(payload));
    record.set("payload_encoding", JsonValue(is_text ? "string" : "base64"));
    // Takes the uncut body and the raw names, so the same message has the same fingerprint
    // whatever `truncate` was.
    record.set("fingerprint", JsonValue(message_fingerprint(delivery.exchange, delivery.routing_key, body.size(), message_id, timestamp, body)));
    record.set("offset", stream_offset(properties));
    return record;
}

// Integers stay integers instead of passing through a double, which would lose precision above
// 2^53. Arrays and tables recurse, so the depth follows the nesting of the header.
JsonValue field_value_to_json(amqp_field_value_t const& value)
{
    switch (value.kind) {
    case AMQP_FIELD_KIND_BOOLEAN:
        return JsonValue(value.value.boolean != 0);
    case AMQP_FIELD_KIND_I8:
        return JsonValue(static_cast<std::int64_t>(value.value.i8));
    case AMQP_FIELD_KIND_I16:
        return JsonValue(static_cast<std::int64_t>(value.value.i16));
    case AMQP_FIELD_KIND_I32:
        return JsonValue(static_cast<std::int64_t>(value.value.i32));
    case AMQP_FIELD_KIND_I64:
        return JsonValue(static_cast<std::int64_t>(value.value.i64));
    case AMQP_FIELD_KIND_U8:
        return JsonValue(static_cast<std::uint64_t>(value.value.u8));
    case AMQP_FIELD_KIND_U16:
        return JsonValue(static_cast<std::uint64_t>(value.value.u16));
    case AMQP_FIELD_KIND_U32:
        return JsonValue(static_cast<std::uint64_t>(value.value.u32));
    case AMQP_FIELD_KIND_U64:
    // A timestamp shares the u64 member of the client's union, so both kinds read the same field.
    case AMQP_FIELD_KIND_TIMESTAMP:
        return JsonValue(static_cast<std::uint64_t>(value.value.u64));
    case AMQP_FIELD_KIND_F32:
        return finite_or_null(static_cast<double>(value.value.f32));
    case AMQP_FIELD_KIND_F64:
        return finite_or_null(value.value.f64);
    case AMQP_FIELD_KIND_DECIMAL:
        // A decimal is an integer with a count of decimal places: value 12345 with 2 decimals
        // becomes 123.45.
        return finite_or_null(static_cast<double>(value.value.decimal.value) / std::pow(10.0, static_cast<double>(value.value.decimal.decimals)));
    // rabbitmq-c reads the long string 'S' as UTF8 and the byte array 'x' as BYTES.
    case AMQP_FIELD_KIND_UTF8:
        return text_value(value.value.bytes);
    // A byte array may hold anything, so it is base64 encoded to keep every byte, where the UTF-8
    // repair used for strings could alter it.
    case AMQP_FIELD_KIND_BYTES:
        return JsonValue(base64_encode(amqp_text(value.value.bytes)));
    case AMQP_FIELD_KIND_ARRAY: {
        JsonArray elements;
        // A negative count is clamped to 0, since converting it to size_t would ask for an
        // enormous reservation.
        elements.reserve(static_cast<std::size_t>(std::max(value.value.array.num_entries, 0)));
        for (int index = 0; index < value.value.array.num_entries; ++index)
            elements.push_back(field_value_to_json(value.value.array.entries[index]));
        return JsonValue(std::move(elements));
    }
    case AMQP_FIELD_KIND_TABLE:
        return JsonValue(field_table_to_json(value.value.table));
    // A kind not handled above becomes null, so one unusual header doesn't spoil the rest of the
    // record.
    case AMQP_FIELD_KIND_VOID:
    default:
        return JsonValue();
    }
}

// Sorts indexes rather than entries, leaving the client's table untouched. Entries b=1, a=2, b=3
// give the order 1, 0, 2; the second b then replaces the first, and the result is a=2, b=3.
JsonObject field_table_to_json(amqp_table_t const& table)
{
    auto const count = static_cast<std::size_t>(std::max(table.num_entries, 0));
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    // Byte-wise, like memcmp (char_traits<char> compares as unsigned char); stable so that of two entries with
    // one name the later on the wire wins.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
        return amqp_text(table.entries[left].key) < amqp_text(table.entries[right].key);
    });
    JsonObject out;
    for (auto const index : order)
        out.set(to_valid_utf8(amqp_text(table.entries[index].key)), field_value_to_json(table.entries[index].value));
    return out;
}

// Hashes exchange, NUL, routing key, NUL, 8-byte length, message id, NUL, 8-byte timestamp and up
// to 64 payload bytes. The NULs keep "a" + "bc" apart from "ab" + "c". Any change to this layout
// changes every fingerprint, so values computed earlier would no longer match.
std::string message_fingerprint(std::string_view exchange, std::string_view routing_key, std::uint64_t payload_length,
    std::optional<std::string_view> message_id, std::optional<std::uint64_t> timestamp, std::string_view payload)
{
    std::string input;
    // The 83 covers the fixed part at its largest: 3 separators, two 8-byte numbers and 64 payload
    // bytes.
    input.reserve(exchange.size() + routing_key.size() + (message_id ? message_id->size() : 0) + 83);
    input.append(exchange);
    input.push_back('\0');
    input.append(routing_key);
    input.push_back('\0');
    append_little_endian(input, payload_length);
    if (message_id)
        input.append(*message_id);
    input.push_back('\0');
    // A missing timestamp hashes like 0, just as a missing message id hashes like an empty one.
    append_little_endian(input, timestamp.value_or(0));
    input.append(payload.substr(0, 64));

    std::array<unsigned char, EVP_MAX_MD_SIZE> digest {};
    unsigned int digest_length = 0;
    EVP_Digest(input.data(), input.size(), digest.data(), &digest_length, EVP_sha256(), nullptr);

    static constexpr char digits[] = "0123456789abcdef";
    std::string fingerprint;
    fingerprint.reserve(20);
    // Keeps the first 10 of the 32 SHA-256 bytes as 20 lowercase hex digits, high half first: 0xA7
    // becomes "a7".
    for (std::size_t index = 0; index < 10; ++index) {
        fingerprint.push_back(digits[digest[index] >> 4]);
        fingerprint.push_back(digits[digest[index] & 0x0F]);
    }
    return fingerprint;
}

std::string management_item_fingerprint(JsonObject const& item)
{
    auto const* exchange = string_member(item, "exchange");
    auto const* routing_key = string_member(item, "routing_key");
    auto const payload = item_payload(item);
    // The item's payload may be shortened, so the stated length is preferred over the size at
    // hand. A 1000-byte message cut to 100 bytes still hashes with 1000, and its first 64 bytes
    // are intact, so the fingerprint is that of the full message.
    auto const payload_length = unsigned_member(item, "payload_bytes").value_or(payload.size());

    std::optional<std::string_view> message_id;
    std::optional<std::uint64_t> timestamp;
    if (auto const* properties = item.find("properties"); properties != nullptr && properties->is_object()) {
        // The id is a view into `item`, which outlives the hash call below.
        if (auto const* id = string_member(properties->as_object(), "message_id"))
            message_id = *id;
        timestamp = unsigned_member(properties->as_object(), "timestamp");
    }
    // A missing exchange or routing key counts as empty, which is also how the default exchange's
    // name appears on the wire.
    return message_fingerprint(exchange ? std::string_view(*exchange) : std::string_view(), routing_key ? std::string_view(*routing_key) : std::string_view(),
        payload_length, message_id, timestamp, payload);
}

}

#pragma once
// A message as the interface sees it: the management API's get-messages item shape, built here from an AMQP
// delivery, and the fingerprint that names one message by its content whichever way it was read.

#include "foundation/json/value.h"

#include <amqp.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// One AMQP delivery, borrowed from the client's envelope or basic.get answer for as long as it is read.
struct DeliveryView {
    std::string_view exchange;
    std::string_view routing_key;
    bool redelivered { false };
    amqp_basic_properties_t const* properties { nullptr };
    std::string_view body;
};

DeliveryView delivery_view(amqp_envelope_t const& envelope);

inline constexpr std::size_t default_payload_truncate = 50000;

// The record's keys in their fixed order: payload_bytes, redelivered, exchange, routing_key, properties,
// payload, payload_encoding, fingerprint, offset. The payload is cut to `truncate` bytes.
JsonObject delivery_to_record(DeliveryView const& delivery, std::size_t truncate);

// Never fails: the long string ('S', rabbitmq-c's UTF8 kind) becomes text with U+FFFD for each bad sequence,
// the byte array ('x', BYTES) padded base64, a float that isn't finite and void null.
JsonValue field_value_to_json(amqp_field_value_t const& value);
// Keys in ascending byte order, whatever their order on the wire.
JsonObject field_table_to_json(amqp_table_t const& table);

// 20 lower-case hex digits: the first 10 bytes of a SHA-256 over exchange, routing key, payload length,
// message id, timestamp and the first 64 payload bytes.
std::string message_fingerprint(std::string_view exchange, std::string_view routing_key, std::uint64_t payload_length,
    std::optional<std::string_view> message_id, std::optional<std::uint64_t> timestamp, std::string_view payload);

// The fingerprint of one management API get-messages item, fed so that it equals the fingerprint of the same
// message delivered over AMQP.
std::string management_item_fingerprint(JsonObject const& item);

}

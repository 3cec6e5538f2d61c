#pragma once
// A small blocking AMQP 0-9-1 client (rabbitmq-c) for tests: logs in to the test node, declares queues,
// publishes with every basic property and any header table (confirmed one message at a time), and reads
// messages back with basic.get or a consumer, keeping each delivery's memory so that it can be viewed as the
// core's `DeliveryView`.
//
//     AmqpTestClient client(peer);
//     ASSERT_TRUE(client.connected()) << client.failure();
//     ASSERT_TRUE(client.declare_queue(queue, QueueType::Quorum));
//     ASSERT_TRUE(client.publish("", queue, "hello", properties));
//     auto message = client.get(queue, Settle::Requeue);

#include "foundation/result.h"
#include "rmq/amqp/message_record.h"
#include "support/broker_peer.h"

#include <amqp.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace velmora::test_support {

struct FieldEntry;

// One AMQP field value of any kind rabbitmq-c knows, as a test writes it down; `AmqpFields` turns it into
// rabbitmq-c's form. `text` is the long string 'S', `bytes` the byte array 'x'.
class FieldValue {
public:
    static FieldValue boolean(bool value);
    static FieldValue i8(std::int8_t value);
    static FieldValue u8(std::uint8_t value);
    static FieldValue i16(std::int16_t value);
    static FieldValue u16(std::uint16_t value);
    static FieldValue i32(std::int32_t value);
    static FieldValue u32(std::uint32_t value);
    static FieldValue i64(std::int64_t value);
    static FieldValue u64(std::uint64_t value);
    static FieldValue f32(float value);
    static FieldValue f64(double value);
    static FieldValue decimal(std::uint8_t scale, std::uint32_t value);
    static FieldValue text(std::string value);
    static FieldValue bytes(std::string value);
    static FieldValue timestamp(std::uint64_t value);
    static FieldValue void_value();
    static FieldValue array(std::vector<FieldValue> elements);
    static FieldValue table(std::vector<FieldEntry> entries);

    // The scalar part is filled in; bytes, arrays and tables point nowhere until `AmqpFields` builds them.
    amqp_field_value_t const& scalar() const { return m_scalar; }
    std::string const& byte_string() const { return m_bytes; }
    std::vector<FieldValue> const& elements() const { return m_elements; }
    std::vector<FieldEntry> const& entries() const { return m_entries; }

private:
    explicit FieldValue(char kind);

    amqp_field_value_t m_scalar {};
    std::string m_bytes;
    std::vector<FieldValue> m_elements;
    std::vector<FieldEntry> m_entries;
};

struct FieldEntry {
    std::string key;
    FieldValue value;
};

using FieldTable = std::vector<FieldEntry>;

// Owns the rabbitmq-c structures built from field values; whatever it hands out lives as long as it does.
class AmqpFields {
public:
    AmqpFields() = default;
    AmqpFields(AmqpFields const&) = delete;
    AmqpFields& operator=(AmqpFields const&) = delete;

    amqp_field_value_t value(FieldValue const& value);
    // Entries in the order given, as they go on the wire.
    amqp_table_t table(FieldTable const& table);
    amqp_bytes_t bytes(std::string_view bytes);

private:
    std::deque<std::string> m_strings;
    std::deque<std::vector<amqp_field_value_t>> m_arrays;
    std::deque<std::vector<amqp_table_entry_t>> m_tables;
};

// The basic properties of a message to publish; only the ones set are sent. The broker refuses a `user_id`
// other than the logged-in user.
struct MessageProperties {
    std::optional<std::string> content_type;
    std::optional<std::string> content_encoding;
    std::optional<FieldTable> headers;
    std::optional<std::uint8_t> delivery_mode;
    std::optional<std::uint8_t> priority;
    std::optional<std::string> correlation_id;
    std::optional<std::string> reply_to;
    std::optional<std::string> expiration;
    std::optional<std::string> message_id;
    std::optional<std::uint64_t> timestamp;
    std::optional<std::string> type;
    std::optional<std::string> user_id;
    std::optional<std::string> app_id;
    std::optional<std::string> cluster_id;
};

// Builds rabbitmq-c's property record; strings and the header table live in `fields`.
amqp_basic_properties_t to_amqp_properties(MessageProperties const& properties, AmqpFields& fields);

// A failed client step: the operation and the client's or the broker's text.
struct AmqpTestFailure {
    std::string text;
};

template<typename T>
using AmqpTestResult = Result<T, AmqpTestFailure>;

// One message read from a queue; owns the client's copy of it (properties, headers and body).
class ReceivedMessage {
public:
    explicit ReceivedMessage(amqp_envelope_t envelope);
    ~ReceivedMessage();
    ReceivedMessage(ReceivedMessage&& other) noexcept;
    ReceivedMessage& operator=(ReceivedMessage&& other) noexcept;
    ReceivedMessage(ReceivedMessage const&) = delete;
    ReceivedMessage& operator=(ReceivedMessage const&) = delete;

    // Valid while this message lives.
    DeliveryView view() const;
    std::string body() const;
    std::uint64_t delivery_tag() const { return m_envelope.delivery_tag; }
    amqp_basic_properties_t const& properties() const { return m_envelope.message.properties; }

private:
    amqp_envelope_t m_envelope {};
    bool m_owned { false };
};

enum class QueueType {
    Classic,
    Quorum,
    Stream,
};

// What happens to a message once read: acknowledged (gone from a queue), returned to the queue, or refused
// without requeue (dead-lettered when the queue has a dead-letter exchange, else dropped).
enum class Settle {
    Ack,
    Requeue,
    Reject,
};

// One message of a pipelined publish.
struct OutgoingMessage {
    std::string body;
    MessageProperties properties;
};

// What a passive queue.declare tells: the ready messages and the consumers.
struct QueueCounts {
    std::uint32_t messages { 0 };
    std::uint32_t consumers { 0 };
};

// A consumer's prefetch is the count asked for (streams refuse a consumer without one), so the broker hands out
// no more than that.
struct ConsumeOptions {
    // Consumer arguments, such as {"x-stream-offset": "first"}.
    FieldTable arguments;
    Settle settle { Settle::Ack };
    // How long to wait for each next delivery before giving up with what has come.
    std::chrono::milliseconds wait { std::chrono::seconds(10) };
};

class AmqpTestClient {
public:
    // Logs in to the peer's plain AMQP listener, as the administrator unless a user is given, and opens
    // channel 1 in confirm mode. Check `connected()` before use.
    explicit AmqpTestClient(BrokerPeer const& peer, std::string_view vhost = "/");
    AmqpTestClient(BrokerPeer const& peer, std::string_view vhost, std::string_view user, std::string_view password);
    ~AmqpTestClient();
    AmqpTestClient(AmqpTestClient const&) = delete;
    AmqpTestClient& operator=(AmqpTestClient const&) = delete;

    bool connected() const { return m_channel_open; }
    // Why the client is not connected, or the last failure.
    std::string const& failure() const { return m_failure; }

    // A durable queue of the type (quorum and stream queues are always durable).
    ::testing::AssertionResult declare_queue(std::string_view queue, QueueType type = QueueType::Classic, FieldTable const& arguments = {});
    ::testing::AssertionResult delete_queue(std::string_view queue);

    // Publishes with mandatory set and waits for the broker's confirm: fails when the message was returned
    // unrouted or nacked.
    ::testing::AssertionResult publish(std::string_view exchange, std::string_view routing_key, std::string_view body, MessageProperties const& properties = {});
    // The same for many messages, with up to `in_flight` unconfirmed at a time: fails when any was returned
    // unrouted or nacked, or a confirm doesn't come.
    ::testing::AssertionResult publish_all(std::string_view exchange, std::string_view routing_key, std::vector<OutgoingMessage> const& messages, std::size_t in_flight = 1000);

    // Passive queue.declare: fails when the queue doesn't exist.
    AmqpTestResult<QueueCounts> queue_counts(std::string_view queue);

    // basic.get: nothing when the queue is empty. A stream closes the connection on basic.get.
    AmqpTestResult<std::optional<ReceivedMessage>> get(std::string_view queue, Settle settle);

    // Consumes up to `count` (at most 65535) messages, cancels the consumer, then settles them all as told.
    // Stops early, without failing, when no delivery comes within `options.wait`.
    AmqpTestResult<std::vector<ReceivedMessage>> consume(std::string_view queue, std::size_t count, ConsumeOptions const& options = {});

    // Closes channel and connection politely; the destructor does it too.
    void close();

private:
    void open(BrokerPeer const& peer, std::string_view vhost, std::string_view user, std::string_view password);
    // The failure text of the last RPC, or nothing when it succeeded; records it as the failure.
    std::optional<std::string> rpc_failure(std::string_view operation);
    ::testing::AssertionResult settle(std::uint64_t delivery_tag, Settle settle, bool multiple);

    amqp_connection_state_t m_connection { nullptr };
    bool m_channel_open { false };
    std::string m_failure;
    // Publish sequence number of the last message sent on the channel since confirm.select.
    std::uint64_t m_published { 0 };
};

}

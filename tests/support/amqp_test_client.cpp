/*
 * Drives a message broker for tests through blocking rabbitmq-c calls on one connection and one
 * channel. Field values and properties are held in owning C++ types, and AmqpFields turns them
 * into C structs that point into its own storage, so it must outlive the call that uses them.
 * Opening comes first; afterwards m_channel_open tells whether the operations may run and
 * m_failure keeps the latest reason they can't. Synchronous calls are followed by rpc_failure,
 * which reads their outcome and can reopen the channel. Publishing waits for the broker's
 * confirms, with m_published following the channel's sequence numbers.
 */
#include "support/amqp_test_client.h"

#include <amqp_tcp_socket.h>

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <sys/time.h>

namespace velmora::test_support {

namespace {

// Views the library's bytes without copying, so the result lasts only as long as the frame or
// envelope behind it. With a length of zero the pointer, which may be null, isn't used.
std::string_view text_of(amqp_bytes_t bytes)
{
    return bytes.len == 0 ? std::string_view() : std::string_view(static_cast<char const*>(bytes.bytes), bytes.len);
}

// Lends text to the library without a copy. The const_cast is needed because amqp_bytes_t holds a
// non-const pointer; the text must outlive the call, and the result must not be given to
// amqp_bytes_free.
amqp_bytes_t borrowed(std::string_view text)
{
    return amqp_bytes_t { text.size(), const_cast<char*>(text.data()) };
}

// Splits the wait so that the microseconds stay below a million: 1500 ms becomes 1 s and 500 *
// 1000 = 500000 us.
timeval to_timeval(std::chrono::milliseconds wait)
{
    auto const count = wait.count();
    return timeval { static_cast<time_t>(count / 1000), static_cast<suseconds_t>((count % 1000) * 1000) };
}

// AMQP keeps channel 0 for the connection itself, so ordinary work starts at 1.
constexpr amqp_channel_t channel = 1;
// Limits the wait for a single frame, not for a whole publish: a frame that arrives starts the 30
// seconds anew.
constexpr auto confirm_wait = std::chrono::seconds(30);

}

// Sets only the tag that AmqpFields::value switches on. The factories then fill the matching union
// member, or the string, elements or entries kept beside it; void_value needs nothing more.
FieldValue::FieldValue(char kind)
{
    m_scalar.kind = static_cast<std::uint8_t>(kind);
}

FieldValue FieldValue::boolean(bool value)
{
    FieldValue field(AMQP_FIELD_KIND_BOOLEAN);
    field.m_scalar.value.boolean = value ? 1 : 0;
    return field;
}

FieldValue FieldValue::i8(std::int8_t value)
{
    FieldValue field(AMQP_FIELD_KIND_I8);
    field.m_scalar.value.i8 = value;
    return field;
}

FieldValue FieldValue::u8(std::uint8_t value)
{
    FieldValue field(AMQP_FIELD_KIND_U8);
    field.m_scalar.value.u8 = value;
    return field;
}

FieldValue FieldValue::i16(std::int16_t value)
{
    FieldValue field(AMQP_FIELD_KIND_I16);
    field.m_scalar.value.i16 = value;
    return field;
}

FieldValue FieldValue::u16(std::uint16_t value)
{
    FieldValue field(AMQP_FIELD_KIND_U16);
    field.m_scalar.value.u16 = value;
    return field;
}

FieldValue FieldValue::i32(std::int32_t value)
{
    FieldValue field(AMQP_FIELD_KIND_I32);
    field.m_scalar.value.i32 = value;
    return field;
}

FieldValue FieldValue::u32(std::uint32_t value)
{
    FieldValue field(AMQP_FIELD_KIND_U32);
    field.m_scalar.value.u32 = value;
    return field;
}

FieldValue FieldValue::i64(std::int64_t value)
{
    FieldValue field(AMQP_FIELD_KIND_I64);
    field.m_scalar.value.i64 = value;
    return field;
}

FieldValue FieldValue::u64(std::uint64_t value)
{
    FieldValue field(AMQP_FIELD_KIND_U64);
    field.m_scalar.value.u64 = value;
    return field;
}

FieldValue FieldValue::f32(float value)
{
    FieldValue field(AMQP_FIELD_KIND_F32);
    field.m_scalar.value.f32 = value;
    return field;
}

FieldValue FieldValue::f64(double value)
{
    FieldValue field(AMQP_FIELD_KIND_F64);
    field.m_scalar.value.f64 = value;
    return field;
}

// The value is the unscaled integer and scale counts its decimal places: scale 2 with value 314
// stands for 3.14.
FieldValue FieldValue::decimal(std::uint8_t scale, std::uint32_t value)
{
    FieldValue field(AMQP_FIELD_KIND_DECIMAL);
    field.m_scalar.value.decimal = amqp_decimal_t { scale, value };
    return field;
}

// The characters stay in m_bytes and no pointer is put into the union here, so a copied or moved
// FieldValue can't carry a stale one; AmqpFields::value sets the pointer at conversion.
FieldValue FieldValue::text(std::string value)
{
    FieldValue field(AMQP_FIELD_KIND_UTF8);
    field.m_bytes = std::move(value);
    return field;
}

// Differs from text only in the kind. Zero bytes inside the value survive, because the length
// travels with the data.
FieldValue FieldValue::bytes(std::string value)
{
    FieldValue field(AMQP_FIELD_KIND_BYTES);
    field.m_bytes = std::move(value);
    return field;
}

// Shares the union member of u64, so only the kind tells the two apart on the wire.
FieldValue FieldValue::timestamp(std::uint64_t value)
{
    FieldValue field(AMQP_FIELD_KIND_TIMESTAMP);
    field.m_scalar.value.u64 = value;
    return field;
}

FieldValue FieldValue::void_value()
{
    return FieldValue(AMQP_FIELD_KIND_VOID);
}

// Elements remain FieldValues, which lets arrays and tables nest; the C array is built only at
// conversion.
FieldValue FieldValue::array(std::vector<FieldValue> elements)
{
    FieldValue field(AMQP_FIELD_KIND_ARRAY);
    field.m_elements = std::move(elements);
    return field;
}

FieldValue FieldValue::table(std::vector<FieldEntry> entries)
{
    FieldValue field(AMQP_FIELD_KIND_TABLE);
    field.m_entries = std::move(entries);
    return field;
}

// Stores a copy and lends that out, so the caller's text may go away. m_strings must keep its
// elements in place as it grows: a short string can hold its characters inside the object, and
// moving it would break pointers given out before.
amqp_bytes_t AmqpFields::bytes(std::string_view bytes)
{
    return borrowed(m_strings.emplace_back(bytes));
}

// Converts one value and recurses through arrays and tables. Scalars are complete once copied;
// strings and containers get pointers into this object, so the result is valid only while it
// lives.
amqp_field_value_t AmqpFields::value(FieldValue const& value)
{
    auto out = value.scalar();
    switch (out.kind) {
    case AMQP_FIELD_KIND_UTF8:
    case AMQP_FIELD_KIND_BYTES:
        out.value.bytes = bytes(value.byte_string());
        break;
    case AMQP_FIELD_KIND_ARRAY: {
        // Deque elements stay where they are while the nested values add more.
        auto& elements = m_arrays.emplace_back();
        for (auto const& element : value.elements())
            elements.push_back(this->value(element));
        // data() is taken only after the last push_back, since the vector may reallocate while it
        // grows.
        out.value.array = amqp_array_t { static_cast<int>(elements.size()), elements.data() };
        break;
    }
    case AMQP_FIELD_KIND_TABLE:
        out.value.table = table(value.entries());
        break;
    default:
        break;
    }
    return out;
}

// Claims its own vector before walking the entries; a nested table adds another one through
// value(). Order and repeated keys are kept as given.
amqp_table_t AmqpFields::table(FieldTable const& table)
{
    auto& entries = m_tables.emplace_back();
    for (auto const& entry : table)
        entries.push_back(amqp_table_entry_t { bytes(entry.key), value(entry.value) });
    return amqp_table_t { static_cast<int>(entries.size()), entries.data() };
}

// The library encodes only the properties whose flag is set. A string that is present but empty is
// therefore sent, while an absent one is left out. Strings and headers point into fields, which
// has to outlive the publish.
amqp_basic_properties_t to_amqp_properties(MessageProperties const& properties, AmqpFields& fields)
{
    amqp_basic_properties_t out {};
    auto text = [&](std::optional<std::string> const& value, amqp_flags_t flag, amqp_bytes_t& field) {
        if (!value)
            return;
        out._flags |= flag;
        field = fields.bytes(*value);
    };
    text(properties.content_type, AMQP_BASIC_CONTENT_TYPE_FLAG, out.content_type);
    text(properties.content_encoding, AMQP_BASIC_CONTENT_ENCODING_FLAG, out.content_encoding);
    // A headers table that is present but empty still sets the flag and is sent as an empty table.
    if (properties.headers) {
        out._flags |= AMQP_BASIC_HEADERS_FLAG;
        out.headers = fields.table(*properties.headers);
    }
    if (properties.delivery_mode) {
        out._flags |= AMQP_BASIC_DELIVERY_MODE_FLAG;
        out.delivery_mode = *properties.delivery_mode;
    }
    if (properties.priority) {
        out._flags |= AMQP_BASIC_PRIORITY_FLAG;
        out.priority = *properties.priority;
    }
    text(properties.correlation_id, AMQP_BASIC_CORRELATION_ID_FLAG, out.correlation_id);
    text(properties.reply_to, AMQP_BASIC_REPLY_TO_FLAG, out.reply_to);
    text(properties.expiration, AMQP_BASIC_EXPIRATION_FLAG, out.expiration);
    text(properties.message_id, AMQP_BASIC_MESSAGE_ID_FLAG, out.message_id);
    if (properties.timestamp) {
        out._flags |= AMQP_BASIC_TIMESTAMP_FLAG;
        out.timestamp = *properties.timestamp;
    }
    text(properties.type, AMQP_BASIC_TYPE_FLAG, out.type);
    text(properties.user_id, AMQP_BASIC_USER_ID_FLAG, out.user_id);
    text(properties.app_id, AMQP_BASIC_APP_ID_FLAG, out.app_id);
    text(properties.cluster_id, AMQP_BASIC_CLUSTER_ID_FLAG, out.cluster_id);
    return out;
}

// Takes over the envelope's buffers, so the caller must not destroy the envelope afterwards.
ReceivedMessage::ReceivedMessage(amqp_envelope_t envelope)
    : m_envelope(envelope)
    , m_owned(true)
{
}

ReceivedMessage::~ReceivedMessage()
{
    if (m_owned)
        amqp_destroy_envelope(&m_envelope);
}

// Both objects hold the same pointers after the move, but the cleared flag in the other one makes
// sure that they are freed once.
ReceivedMessage::ReceivedMessage(ReceivedMessage&& other) noexcept
    : m_envelope(other.m_envelope)
    , m_owned(std::exchange(other.m_owned, false))
{
}

ReceivedMessage& ReceivedMessage::operator=(ReceivedMessage&& other) noexcept
{
    // Without this check, assigning a message to itself would free its buffers and then go on
    // using them.
    if (this == &other)
        return *this;
    if (m_owned)
        amqp_destroy_envelope(&m_envelope);
    m_envelope = other.m_envelope;
    m_owned = std::exchange(other.m_owned, false);
    return *this;
}

// The texts point into the envelope's heap buffers, but the properties pointer leads into this
// object itself. Take a new view after the message has moved, for instance when a vector holding
// it grows.
DeliveryView ReceivedMessage::view() const
{
    return DeliveryView {
        text_of(m_envelope.exchange),
        text_of(m_envelope.routing_key),
        m_envelope.redelivered != 0,
        &m_envelope.message.properties,
        text_of(m_envelope.message.body),
    };
}

// Returns a copy, unlike view(), so it may outlive the message.
std::string ReceivedMessage::body() const
{
    return std::string(text_of(m_envelope.message.body));
}

// Logs in as the peer's admin. A failure to connect isn't thrown: its text stays in m_failure, and
// the next operation reports it.
AmqpTestClient::AmqpTestClient(BrokerPeer const& peer, std::string_view vhost)
{
    open(peer, vhost, peer.admin_user, peer.admin_password);
}

AmqpTestClient::AmqpTestClient(BrokerPeer const& peer, std::string_view vhost, std::string_view user, std::string_view password)
{
    open(peer, vhost, user, password);
}

AmqpTestClient::~AmqpTestClient()
{
    close();
}

// Connects, logs in, opens the channel and turns on publisher confirms, in that order because each
// step needs the one before. When a step fails, the connection object is left for close() to free.
void AmqpTestClient::open(BrokerPeer const& peer, std::string_view vhost, std::string_view user, std::string_view password)
{
    m_connection = amqp_new_connection();
    // The connection owns the socket and frees it, so no path here has to.
    auto* socket = amqp_tcp_socket_new(m_connection);
    if (socket == nullptr) {
        m_failure = "can't create a socket";
        return;
    }
    // Covers only the connecting itself; the login below isn't bound by these 10 seconds.
    auto connect_wait = to_timeval(std::chrono::seconds(10));
    if (auto const status = amqp_socket_open_noblock(socket, peer.host.c_str(), peer.amqp_port, &connect_wait); status != AMQP_STATUS_OK) {
        m_failure = fmt::format("can't open {}:{} ({})", peer.host, peer.amqp_port, amqp_error_string2(status));
        return;
    }
    // amqp_login takes C strings, and a string_view need not end in a zero byte.
    std::string const vhost_text(vhost), user_text(user), password_text(password);
    // The numbers are the channel maximum (0 for no limit of the client's own), the largest frame
    // in bytes and the heartbeat. Heartbeat 0 turns heartbeats off, so a client that sits idle
    // between test steps isn't dropped for its silence.
    auto const login = amqp_login(m_connection, vhost_text.c_str(), 0, 131072, 0, AMQP_SASL_METHOD_PLAIN, user_text.c_str(), password_text.c_str());
    if (login.reply_type != AMQP_RESPONSE_NORMAL) {
        // Why, for the failure text: the broker's close, or the library's error (a timeout, a reset).
        std::string why = "no reply";
        if (login.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION) {
            why = amqp_error_string2(login.library_error);
        } else if (login.reply_type == AMQP_RESPONSE_SERVER_EXCEPTION && login.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
            // decoded is an untyped pointer, and this cast holds only for the method id tested
            // just above.
            auto const* close = static_cast<amqp_connection_close_t const*>(login.reply.decoded);
            why = fmt::format("{} {}", close->reply_code, text_of(close->reply_text));
        }
        m_failure = fmt::format("login refused ({})", why);
        return;
    }
    amqp_channel_open(m_connection, channel);
    if (rpc_failure("channel.open"))
        return;
    amqp_confirm_select(m_connection, channel);
    if (rpc_failure("confirm.select"))
        return;
    // The first publish after confirm.select gets number 1, so the count of messages sent starts
    // at 0.
    m_published = 0;
    m_channel_open = true;
}

// Reads the outcome of the synchronous call made just before it. No other call may come in
// between, because the library keeps only the latest reply. Returns nothing on success and
// otherwise the text it also stores in m_failure. A failure doesn't always end the client:
// m_channel_open tells whether it can go on.
std::optional<std::string> AmqpTestClient::rpc_failure(std::string_view operation)
{
    auto const reply = amqp_get_rpc_reply(m_connection);
    switch (reply.reply_type) {
    case AMQP_RESPONSE_NORMAL:
        return std::nullopt;
    case AMQP_RESPONSE_NONE:
        m_failure = fmt::format("{}: no reply", operation);
        break;
    case AMQP_RESPONSE_LIBRARY_EXCEPTION:
        m_failure = fmt::format("{}: {}", operation, amqp_error_string2(reply.library_error));
        m_channel_open = false;
        break;
    case AMQP_RESPONSE_SERVER_EXCEPTION:
        if (reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD) {
            auto const* close = static_cast<amqp_channel_close_t const*>(reply.reply.decoded);
            // The reply text lies in the library's memory, so it is copied into the message before
            // the calls below can replace it.
            m_failure = fmt::format("{}: channel closed {} {}", operation, close->reply_code, text_of(close->reply_text));
            // Acknowledge the close and open the channel again, so one refused step doesn't end the client.
            amqp_channel_close_ok_t close_ok {};
            amqp_send_method(m_connection, channel, AMQP_CHANNEL_CLOSE_OK_METHOD, &close_ok);
            amqp_channel_open(m_connection, channel);
            // Reads the reply directly: going through rpc_failure again would overwrite the reason
            // for the refusal in m_failure.
            m_channel_open = amqp_get_rpc_reply(m_connection).reply_type == AMQP_RESPONSE_NORMAL;
            if (m_channel_open) {
                // A new channel starts outside confirm mode and numbers its publishes from 1
                // again. If five messages went out before the refusal, the next one is number 1,
                // not 6, hence the reset of m_published.
                amqp_confirm_select(m_connection, channel);
                m_channel_open = amqp_get_rpc_reply(m_connection).reply_type == AMQP_RESPONSE_NORMAL;
                m_published = 0;
            }
        } else if (reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
            auto const* close = static_cast<amqp_connection_close_t const*>(reply.reply.decoded);
            m_failure = fmt::format("{}: connection closed {} {}", operation, close->reply_code, text_of(close->reply_text));
            amqp_connection_close_ok_t close_ok {};
            // Connection methods belong on channel 0. With the connection gone there is nothing to
            // reopen.
            amqp_send_method(m_connection, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &close_ok);
            m_channel_open = false;
        } else {
            m_failure = fmt::format("{}: unexpected method {:#x}", operation, reply.reply.id);
        }
        break;
    }
    return m_failure;
}

::testing::AssertionResult AmqpTestClient::declare_queue(std::string_view queue, QueueType type, FieldTable const& arguments)
{
    // m_failure still holds what closed the channel earlier, so a later step reports the original
    // cause.
    if (!m_channel_open)
        return ::testing::AssertionFailure() << "not connected: " << m_failure;
    // A copy, because the queue type is appended to the caller's const list. For types other than
    // quorum and stream nothing is added and the broker's default applies.
    FieldTable all = arguments;
    if (type == QueueType::Quorum)
        all.push_back(FieldEntry { "x-queue-type", FieldValue::text("quorum") });
    if (type == QueueType::Stream)
        all.push_back(FieldEntry { "x-queue-type", FieldValue::text("stream") });
    AmqpFields fields;
    // The four flags are passive, durable, exclusive and auto-delete, so the queue is durable and
    // outlives this client. Repeating a declare with equal arguments succeeds; with different ones
    // the broker closes the channel, which rpc_failure then tries to reopen.
    amqp_queue_declare(m_connection, channel, borrowed(queue), 0, 1, 0, 0, fields.table(all));
    if (auto failure = rpc_failure("queue.declare"))
        return ::testing::AssertionFailure() << *failure;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult AmqpTestClient::delete_queue(std::string_view queue)
{
    if (!m_channel_open)
        return ::testing::AssertionFailure() << "not connected: " << m_failure;
    // The two zeros are if-unused and if-empty: the queue is deleted even while it has consumers
    // or messages.
    amqp_queue_delete(m_connection, channel, borrowed(queue), 0, 0);
    if (auto failure = rpc_failure("queue.delete"))
        return ::testing::AssertionFailure() << *failure;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult AmqpTestClient::publish(std::string_view exchange, std::string_view routing_key, std::string_view body, MessageProperties const& properties)
{
    if (!m_channel_open)
        return ::testing::AssertionFailure() << "not connected: " << m_failure;
    // Owns what amqp_properties points to, so it must stay in scope until the publish call
    // returns.
    AmqpFields fields;
    auto const amqp_properties = to_amqp_properties(properties, fields);
    // The 1 is the mandatory flag. It makes the broker return a message that reaches no queue;
    // without it, such a message would be confirmed like a delivered one.
    if (auto const status = amqp_basic_publish(m_connection, channel, borrowed(exchange), borrowed(routing_key), 1, 0, &amqp_properties, borrowed(body));
        status != AMQP_STATUS_OK)
        return ::testing::AssertionFailure() << "basic.publish: " << amqp_error_string2(status);
    // Counted, so that the confirms of a later publish_all are matched to their own messages.
    ++m_published;

    // One message is in flight: the next ack or nack on the channel is its confirm.
    bool returned = false;
    while (true) {
        amqp_frame_t frame;
        auto wait = to_timeval(confirm_wait);
        // After a timeout the confirm could still arrive during a later publish and be taken for
        // that one's, so the channel is given up.
        if (auto const status = amqp_simple_wait_frame_noblock(m_connection, &frame, &wait); status != AMQP_STATUS_OK) {
            m_channel_open = false;
            m_failure = fmt::format("waiting for the confirm: {}", amqp_error_string2(status));
            return ::testing::AssertionFailure() << m_failure;
        }
        // Only methods decide the outcome; the content of a returned message is read in its own
        // case below.
        if (frame.frame_type != AMQP_FRAME_METHOD)
            continue;
        switch (frame.payload.method.id) {
        case AMQP_BASIC_ACK_METHOD:
            amqp_maybe_release_buffers(m_connection);
            // The broker sends basic.return before the ack of an unroutable message, so the flag
            // is already set when the ack arrives.
            if (returned)
                return ::testing::AssertionFailure() << "the broker returned the message unrouted";
            return ::testing::AssertionSuccess();
        case AMQP_BASIC_NACK_METHOD:
            amqp_maybe_release_buffers(m_connection);
            return ::testing::AssertionFailure() << "the broker nacked the message";
        case AMQP_BASIC_RETURN_METHOD: {
            returned = true;
            amqp_message_t message;
            // The returned message's header and body follow as separate frames. Reading them takes
            // them off the channel, and the copy is then freed unused.
            if (amqp_read_message(m_connection, channel, &message, 0).reply_type == AMQP_RESPONSE_NORMAL)
                amqp_destroy_message(&message);
            break;
        }
        // Publishing to an exchange that doesn't exist ends here, as the broker closes the channel
        // instead of confirming. It isn't reopened, and later steps report this text.
        case AMQP_CHANNEL_CLOSE_METHOD: {
            auto const* close = static_cast<amqp_channel_close_t const*>(frame.payload.method.decoded);
            m_failure = fmt::format("basic.publish: channel closed {} {}", close->reply_code, text_of(close->reply_text));
            m_channel_open = false;
            return ::testing::AssertionFailure() << m_failure;
        }
        case AMQP_CONNECTION_CLOSE_METHOD: {
            auto const* close = static_cast<amqp_connection_close_t const*>(frame.payload.method.decoded);
            m_failure = fmt::format("basic.publish: connection closed {} {}", close->reply_code, text_of(close->reply_text));
            m_channel_open = false;
            return ::testing::AssertionFailure() << m_failure;
        }
        default:
            break;
        }
    }
}

::testing::AssertionResult AmqpTestClient::publish_all(std::string_view exchange, std::string_view routing_key, std::vector<OutgoingMessage> const& messages,
    std::size_t in_flight)
{
    if (!m_channel_open)
        return ::testing::AssertionFailure() << "not connected: " << m_failure;
    // With a window of 0 nothing would be sent, and the loop would wait for confirms that can't
    // come.
    in_flight = std::max<std::size_t>(in_flight, 1);
    // Sequence numbers of the messages sent and not yet confirmed.
    std::set<std::uint64_t> unconfirmed;
    std::size_t next = 0;
    bool returned = false;
    // Alternates between filling the window and reading one frame. With five messages and a window
    // of 2, it sends 1 and 2, sends 3 once either is confirmed, and ends when the last confirm
    // empties the set. An empty list succeeds without sending.
    while (next < messages.size() || !unconfirmed.empty()) {
        while (next < messages.size() && unconfirmed.size() < in_flight) {
            // One per message, so converted strings are freed after each send instead of piling
            // up.
            AmqpFields fields;
            auto const properties = to_amqp_properties(messages[next].properties, fields);
            if (auto const status = amqp_basic_publish(m_connection, channel, borrowed(exchange), borrowed(routing_key), 1, 0, &properties, borrowed(messages[next].body));
                status != AMQP_STATUS_OK) {
                m_channel_open = false;
                m_failure = fmt::format("basic.publish: {}", amqp_error_string2(status));
                return ::testing::AssertionFailure() << m_failure;
            }
            // Counted only after a successful send, in step with the broker's own numbering. After
            // three earlier publishes on this channel, the first number here is 4.
            unconfirmed.insert(++m_published);
            ++next;
        }
        amqp_frame_t frame;
        auto wait = to_timeval(confirm_wait);
        if (auto const status = amqp_simple_wait_frame_noblock(m_connection, &frame, &wait); status != AMQP_STATUS_OK) {
            m_channel_open = false;
            m_failure = fmt::format("waiting for confirms: {}", amqp_error_string2(status));
            return ::testing::AssertionFailure() << m_failure;
        }
        if (frame.frame_type != AMQP_FRAME_METHOD)
            continue;
        switch (frame.payload.method.id) {
        case AMQP_BASIC_ACK_METHOD: {
            auto const* ack = static_cast<amqp_basic_ack_t const*>(frame.payload.method.decoded);
            // With multiple set, the ack covers each number up to and including its tag: with 4,
            // 5, 6 and 7 open, an ack of 6 leaves only 7. This relies on the set being sorted, and
            // upper_bound points past 6, so that 6 goes too.
            if (ack->multiple)
                unconfirmed.erase(unconfirmed.begin(), unconfirmed.upper_bound(ack->delivery_tag));
            else
                unconfirmed.erase(ack->delivery_tag);
            // Comes after the last use of ack, which points into the buffers that this may
            // release.
            amqp_maybe_release_buffers(m_connection);
            break;
        }
        case AMQP_BASIC_NACK_METHOD:
            amqp_maybe_release_buffers(m_connection);
            m_failure = "the broker nacked a message";
            return ::testing::AssertionFailure() << m_failure;
        case AMQP_BASIC_RETURN_METHOD: {
            amqp_message_t message;
            if (amqp_read_message(m_connection, channel, &message, 0).reply_type == AMQP_RESPONSE_NORMAL)
                amqp_destroy_message(&message);
            // Its confirm still comes: wait for all of them, so the channel is quiet afterwards.
            returned = true;
            break;
        }
        case AMQP_CHANNEL_CLOSE_METHOD:
        case AMQP_CONNECTION_CLOSE_METHOD:
            m_failure = "basic.publish: the broker closed the channel";
            m_channel_open = false;
            return ::testing::AssertionFailure() << m_failure;
        default:
            break;
        }
    }
    if (returned)
        return ::testing::AssertionFailure() << "the broker returned a message unrouted";
    return ::testing::AssertionSuccess();
}

// Asks with a passive declare, the 1 after the queue name, which creates nothing and gets the
// counts in its reply. The message count covers messages ready for delivery, not those waiting for
// an ack. For a missing queue the broker closes the channel, and rpc_failure tries to reopen it.
AmqpTestResult<QueueCounts> AmqpTestClient::queue_counts(std::string_view queue)
{
    if (!m_channel_open)
        return AmqpTestFailure { "not connected: " + m_failure };
    auto const* declared = amqp_queue_declare(m_connection, channel, borrowed(queue), 1, 0, 0, 0, amqp_empty_table);
    if (auto failure = rpc_failure("queue.declare"); failure || declared == nullptr)
        return AmqpTestFailure { failure.value_or("queue.declare failed") };
    return QueueCounts { declared->message_count, declared->consumer_count };
}

::testing::AssertionResult AmqpTestClient::settle(std::uint64_t delivery_tag, Settle settle, bool multiple)
{
    // Requeue and drop are both nacks and differ only in the last flag. With multiple set, each
    // open delivery on the channel up to the tag is settled too.
    auto const status = settle == Settle::Ack ? amqp_basic_ack(m_connection, channel, delivery_tag, multiple ? 1 : 0)
                                              : amqp_basic_nack(m_connection, channel, delivery_tag, multiple ? 1 : 0, settle == Settle::Requeue ? 1 : 0);
    // Neither ack nor nack has a reply, so the status says only that the frame was sent. A tag the
    // broker doesn't know shows up as a closed channel in a later call.
    if (status != AMQP_STATUS_OK)
        return ::testing::AssertionFailure() << "settling: " << amqp_error_string2(status);
    return ::testing::AssertionSuccess();
}

// Fetches a single message. An empty optional means that the queue was empty, which isn't a
// failure. The message is settled before it is returned, so the caller must not settle its tag
// again.
AmqpTestResult<std::optional<ReceivedMessage>> AmqpTestClient::get(std::string_view queue, Settle settle)
{
    if (!m_channel_open)
        return AmqpTestFailure { "not connected: " + m_failure };
    // The final 0 keeps the delivery open until it is settled; with no-ack the broker would
    // already have forgotten the tag.
    auto const reply = amqp_basic_get(m_connection, channel, borrowed(queue), 0);
    if (reply.reply_type != AMQP_RESPONSE_NORMAL)
        return AmqpTestFailure { rpc_failure("basic.get").value_or("basic.get failed") };
    if (reply.reply.id == AMQP_BASIC_GET_EMPTY_METHOD)
        return std::optional<ReceivedMessage>();

    auto const* ok = static_cast<amqp_basic_get_ok_t const*>(reply.reply.decoded);
    // Zeroed because a get has no consumer tag, yet amqp_destroy_envelope frees that field as
    // well; freeing null does nothing.
    amqp_envelope_t envelope {};
    envelope.channel = channel;
    envelope.delivery_tag = ok->delivery_tag;
    envelope.redelivered = ok->redelivered;
    // Duplicated because ok points into the library's buffers, while the envelope must own memory
    // that amqp_destroy_envelope can free.
    envelope.exchange = amqp_bytes_malloc_dup(ok->exchange);
    envelope.routing_key = amqp_bytes_malloc_dup(ok->routing_key);
    auto const read = amqp_read_message(m_connection, channel, &envelope.message, 0);
    if (read.reply_type != AMQP_RESPONSE_NORMAL) {
        // No ReceivedMessage owns the envelope yet, so the two copies are freed by hand.
        amqp_bytes_free(envelope.exchange);
        amqp_bytes_free(envelope.routing_key);
        m_channel_open = false;
        m_failure = "basic.get: the message's content did not come";
        return AmqpTestFailure { m_failure };
    }
    // From here the message frees the envelope, also when settling fails.
    ReceivedMessage message(envelope);
    amqp_maybe_release_buffers(m_connection);
    if (auto settled = this->settle(message.delivery_tag(), settle, false); !settled)
        return AmqpTestFailure { settled.message() };
    return std::optional<ReceivedMessage>(std::move(message));
}

// Reads up to count messages through a temporary consumer. Fewer come back, without an error, when
// none arrives within options.wait.
AmqpTestResult<std::vector<ReceivedMessage>> AmqpTestClient::consume(std::string_view queue, std::size_t count, ConsumeOptions const& options)
{
    if (!m_channel_open)
        return AmqpTestFailure { "not connected: " + m_failure };
    std::vector<ReceivedMessage> messages;
    // Must return before basic.qos, where a prefetch of 0 means no limit rather than no messages.
    if (count == 0)
        return messages;
    // The prefetch has 16 bits: 65536 would be cast to 0 and so lift the limit.
    if (count > 65535)
        return AmqpTestFailure { "consume reads at most 65535 messages at a time" };

    // A prefetch of exactly `count` keeps the broker from handing out more than are wanted; all are settled at
    // the end, after the consumer is gone, so requeued messages don't come straight back to it.
    amqp_basic_qos(m_connection, channel, 0, static_cast<std::uint16_t>(count), 0);
    if (auto failure = rpc_failure("basic.qos"))
        return AmqpTestFailure { *failure };
    AmqpFields fields;
    // No consumer tag is given, so the broker picks one. The second of the three zeros is no-ack,
    // which leaves the deliveries open until the settle at the end.
    auto const* consume_ok = amqp_basic_consume(m_connection, channel, borrowed(queue), amqp_empty_bytes, 0, 0, 0, fields.table(options.arguments));
    if (auto failure = rpc_failure("basic.consume"); failure || consume_ok == nullptr)
        return AmqpTestFailure { failure.value_or("basic.consume failed") };
    // Copied because consume_ok points into buffers that the loop may release, and basic.cancel
    // needs the tag after that.
    std::string const consumer_tag(text_of(consume_ok->consumer_tag));

    while (messages.size() < count) {
        amqp_envelope_t envelope {};
        // The wait starts anew for each message: with a count of 10 and a wait of 200 ms, slow
        // arrivals can hold the call for about 2 seconds.
        auto wait = to_timeval(options.wait);
        amqp_maybe_release_buffers(m_connection);
        auto const reply = amqp_consume_message(m_connection, &envelope, &wait, 0);
        if (reply.reply_type == AMQP_RESPONSE_NORMAL) {
            // The message takes over the envelope, so the failure returns below free what was read
            // so far.
            messages.emplace_back(envelope);
            continue;
        }
        // Running out of time keeps what was read; the consumer is still cancelled and the
        // messages settled below.
        if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && reply.library_error == AMQP_STATUS_TIMEOUT)
            break;
        if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && reply.library_error == AMQP_STATUS_UNEXPECTED_STATE) {
            // Something other than a delivery: a close ends the read, anything else is skipped.
            amqp_frame_t frame;
            // The library leaves the unexpected frame queued, so it has to be taken off here or
            // the next round would meet it again.
            if (amqp_simple_wait_frame(m_connection, &frame) != AMQP_STATUS_OK || frame.frame_type != AMQP_FRAME_METHOD)
                continue;
            if (frame.payload.method.id == AMQP_CHANNEL_CLOSE_METHOD || frame.payload.method.id == AMQP_CONNECTION_CLOSE_METHOD) {
                m_channel_open = false;
                m_failure = "basic.consume: the broker closed the channel";
                return AmqpTestFailure { m_failure };
            }
            continue;
        }
        m_channel_open = false;
        m_failure = "basic.consume: the connection failed";
        return AmqpTestFailure { m_failure };
    }

    // Cancelling doesn't settle deliveries already handed out, so their tags are still valid
    // below.
    amqp_basic_cancel(m_connection, channel, borrowed(consumer_tag));
    if (auto failure = rpc_failure("basic.cancel"))
        return AmqpTestFailure { *failure };
    // Tags rise along a channel, so settling the last one with multiple set covers the whole
    // batch: for tags 4 to 8 a single frame for 8 is enough. An empty batch has no last tag.
    if (!messages.empty()) {
        if (auto settled = settle(messages.back().delivery_tag(), options.settle, true); !settled)
            return AmqpTestFailure { settled.message() };
    }
    return messages;
}

// May be called again, since the null pointer marks a connection that is already freed.
void AmqpTestClient::close()
{
    if (m_connection == nullptr)
        return;
    // The closing handshakes need a working channel. After a failure they are skipped, and
    // destroying the connection closes the socket.
    if (m_channel_open) {
        amqp_channel_close(m_connection, channel, AMQP_REPLY_SUCCESS);
        amqp_connection_close(m_connection, AMQP_REPLY_SUCCESS);
    }
    amqp_destroy_connection(m_connection);
    m_connection = nullptr;
    m_channel_open = false;
}

}

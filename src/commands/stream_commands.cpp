#include "commands/stream_commands.h"

#include "foundation/failure_report.h"
#include "rmq/amqp/amqp_bytes.h"
#include "rmq/amqp/amqp_connection.h"
#include "rmq/amqp/message_record.h"
#include "rmq/cancel_token.h"
#include "rmq/session_registry.h"

#include <amqp.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

// GCC 12 pairs asio's coroutine-frame allocation with the wrong deallocation once enough coroutines are
// inlined into one file and warns (-Wmismatched-new-delete); asio allocates and frees frames with its own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace velmora {

namespace {

constexpr std::array<std::string_view, 5> offset_kind_names { "first", "last", "next", "offset", "timestamp" };
constexpr std::string_view consumer_tag = "velmora-stream";
constexpr amqp_channel_t stream_channel = 1;
// How long one wait for a frame may block before the cancel flag is looked at again.
constexpr std::chrono::milliseconds cancel_poll { 50 };

template<typename T>
JsonResult<T> read_value_field(JsonReader& reader, std::string_view expected, JsonResult<T> (JsonReader::*read)())
{
    static constexpr std::array fields { required_field("value") };
    T value {};
    TRY(reader.read_struct(expected, fields, [&](std::size_t) -> JsonResult<void> {
        value = TRY((reader.*read)());
        return {};
    }));
    return value;
}

// The "x-stream-offset" entry of the consume arguments.
amqp_field_value_t offset_field(StreamOffset const& offset)
{
    amqp_field_value_t field {};
    switch (offset.kind) {
    case StreamOffset::Kind::First:
    case StreamOffset::Kind::Last:
    case StreamOffset::Kind::Next:
        field.kind = AMQP_FIELD_KIND_UTF8;
        field.value.bytes = amqp_bytes_view(offset_kind_names[static_cast<std::size_t>(offset.kind)]);
        break;
    case StreamOffset::Kind::Offset:
        field.kind = AMQP_FIELD_KIND_I64;
        field.value.i64 = offset.offset;
        break;
    case StreamOffset::Kind::Timestamp:
        field.kind = AMQP_FIELD_KIND_TIMESTAMP;
        field.value.u64 = offset.timestamp;
        break;
    }
    return field;
}

// Channel, prefetch and consumer; on the connection's thread.
Result<void> start_consumer(AmqpWire& wire, std::string const& queue, StreamOffset const& offset, std::uint16_t count)
{
    TRY(wire.open_channel(stream_channel));
    amqp_basic_qos(wire.state(), stream_channel, 0, count == 0 ? 1 : count, 0);
    if (auto reply = amqp_get_rpc_reply(wire.state()); reply.reply_type != AMQP_RESPONSE_NORMAL)
        return wire.failure(reply, stream_channel);
    amqp_table_entry_t entry { amqp_bytes_view("x-stream-offset"), offset_field(offset) };
    amqp_table_t arguments { 1, &entry };
    amqp_basic_consume(wire.state(), stream_channel, amqp_bytes_view(queue), amqp_bytes_view(consumer_tag), 0, 0, 0, arguments);
    if (auto reply = amqp_get_rpc_reply(wire.state()); reply.reply_type != AMQP_RESPONSE_NORMAL)
        return wire.failure(reply, stream_channel);
    return {};
}

enum class FrameOutcome { Ignored, ConsumerEnded };

// A frame that came instead of a delivery: the broker ending the consumer, closing the channel or the connection.
Result<FrameOutcome> handle_other_frame(AmqpWire& wire)
{
    amqp_frame_t frame {};
    if (int status = amqp_simple_wait_frame(wire.state(), &frame); status != AMQP_STATUS_OK) {
        amqp_rpc_reply_t reply {};
        reply.reply_type = AMQP_RESPONSE_LIBRARY_EXCEPTION;
        reply.library_error = status;
        return wire.failure(reply, stream_channel);
    }
    if (frame.frame_type != AMQP_FRAME_METHOD)
        return FrameOutcome::Ignored;
    switch (frame.payload.method.id) {
    case AMQP_BASIC_CANCEL_METHOD:
        return FrameOutcome::ConsumerEnded;
    case AMQP_CHANNEL_CLOSE_METHOD:
    case AMQP_CONNECTION_CLOSE_METHOD: {
        amqp_rpc_reply_t reply {};
        reply.reply_type = AMQP_RESPONSE_SERVER_EXCEPTION;
        reply.reply = frame.payload.method;
        return wire.failure(reply, frame.channel);
    }
    default:
        return FrameOutcome::Ignored;
    }
}

// Turns deliveries into records on a thread of its own while the connection's thread reads on: building a record
// (fingerprint, UTF-8 checks, JSON) costs about as much as reading the delivery. rabbitmq-c's envelopes own their
// memory (body, properties and names), so one can change threads whole.
class RecordBuilder {
public:
    RecordBuilder(std::size_t expected, std::size_t truncate)
        : m_truncate(truncate)
    {
        m_records.reserve(expected);
        m_thread = std::thread([this] { build(); });
    }

    ~RecordBuilder() { finish(); }

    RecordBuilder(RecordBuilder const&) = delete;
    RecordBuilder& operator=(RecordBuilder const&) = delete;

    // Takes the envelope over. Called on the connection's thread, which also frees the envelopes already turned
    // into records: memory freed on the thread that allocated it goes straight back to that thread's arena, where
    // freeing it on the builder's thread made both threads contend for the allocator's locks.
    void add(amqp_envelope_t envelope)
    {
        bool was_empty = false;
        std::vector<amqp_envelope_t> spent;
        {
            std::lock_guard guard(m_lock);
            was_empty = m_pending.empty();
            m_pending.push_back(envelope);
            spent.swap(m_spent);
        }
        // The builder only sleeps on an empty queue: waking it for every delivery would cost a system call each.
        if (was_empty)
            m_wake.notify_one();
        destroy(spent);
    }

    // The records of every delivery added, in order.
    JsonArray finish()
    {
        if (m_thread.joinable()) {
            {
                std::lock_guard guard(m_lock);
                m_done = true;
            }
            m_wake.notify_one();
            m_thread.join();
        }
        destroy(m_spent);
        return std::move(m_records);
    }

private:
    void build()
    {
        std::deque<amqp_envelope_t> taken;
        while (true) {
            {
                std::unique_lock lock(m_lock);
                m_wake.wait(lock, [&] { return m_done || !m_pending.empty(); });
                if (m_pending.empty())
                    return;
                taken.swap(m_pending);
            }
            for (auto& envelope : taken)
                m_records.emplace_back(delivery_to_record(delivery_view(envelope), m_truncate));
            {
                std::lock_guard guard(m_lock);
                m_spent.insert(m_spent.end(), taken.begin(), taken.end());
            }
            taken.clear();
        }
    }

    static void destroy(std::vector<amqp_envelope_t>& envelopes)
    {
        for (auto& envelope : envelopes)
            amqp_destroy_envelope(&envelope);
        envelopes.clear();
    }

    std::size_t m_truncate;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<amqp_envelope_t> m_pending;
    // Turned into records, waiting for the connection's thread to free them.
    std::vector<amqp_envelope_t> m_spent;
    bool m_done { false };
    JsonArray m_records;
    std::thread m_thread;
};

// Collects up to `count` records: the first window is 4 s, each later one 700 ms from the last delivery. The
// cancel flag is looked at between waits of at most 50 ms, so a cancel ends the read within that time.
Result<JsonArray> collect(AmqpWire& wire, CancelToken const& token, std::uint16_t count, std::size_t truncate)
{
    if (count == 0)
        return JsonArray();
    RecordBuilder builder(count, truncate);
    std::size_t received = 0;
    auto deadline = std::chrono::steady_clock::now() + stream_first_window;
    while (received < count) {
        if (token.is_cancelled())
            break;
        auto const now = std::chrono::steady_clock::now();
        if (now >= deadline)
            break;
        auto const wait = std::min<std::chrono::steady_clock::duration>(deadline - now, cancel_poll);
        auto timeout = amqp_timeval(wait);
        amqp_maybe_release_buffers(wire.state());
        amqp_envelope_t envelope {};
        auto const reply = amqp_consume_message(wire.state(), &envelope, &timeout, 0);
        if (reply.reply_type == AMQP_RESPONSE_NORMAL) {
            builder.add(envelope);
            ++received;
            deadline = std::chrono::steady_clock::now() + stream_next_window;
            continue;
        }
        if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && reply.library_error == AMQP_STATUS_TIMEOUT)
            continue;
        if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && reply.library_error == AMQP_STATUS_UNEXPECTED_STATE) {
            auto outcome = TRY(handle_other_frame(wire));
            if (outcome == FrameOutcome::ConsumerEnded)
                break;
            continue;
        }
        return wire.failure(reply, stream_channel);
    }
    return builder.finish();
}

// Steps from the connect to the close; the caller registered the task and unregisters it. Jobs are named values:
// GCC 12 destroys a temporary built inside a co_await expression twice.
Task<Result<JsonValue>> read_registered(AmqpParams params, ReadStreamInput const& input, CancelToken token)
{
    CO_TRY_ASSIGN(auto connection, co_await amqp_connect(std::move(params), input.vhost));
    auto start = [queue = input.queue, offset = input.offset, count = input.count](AmqpWire& wire) { return start_consumer(wire, queue, offset, count); };
    auto started = co_await connection->run(std::move(start));
    if (started.is_error()) {
        co_await connection->close(AmqpCloseScope::ConnectionOnly);
        co_return started.release_error();
    }
    auto const truncate = input.truncate ? static_cast<std::size_t>(*input.truncate) : default_payload_truncate;
    auto read = [token, count = input.count, truncate](AmqpWire& wire) { return collect(wire, token, count, truncate); };
    auto collected = co_await connection->run(std::move(read));
    if (collected.is_error()) {
        co_await connection->close(AmqpCloseScope::ConnectionOnly);
        co_return collected.release_error();
    }
    // The deliveries were never acknowledged; they go back with the channel, and the stream keeps them anyway.
    co_await connection->close(AmqpCloseScope::ChannelsAndConnection);
    co_return JsonValue(collected.release_value());
}

}

JsonResult<StreamOffset> read_stream_offset(JsonReader& reader)
{
    auto tagged = TRY(reader.read_tagged("internally tagged enum StreamOffset", "kind", offset_kind_names));
    StreamOffset offset;
    offset.kind = static_cast<StreamOffset::Kind>(tagged.variant);
    switch (offset.kind) {
    case StreamOffset::Kind::First:
    case StreamOffset::Kind::Last:
    case StreamOffset::Kind::Next:
        // Unit variants take their other keys as they come and ignore them.
        TRY(tagged.content.skip_value());
        break;
    case StreamOffset::Kind::Offset:
        offset.offset = TRY(read_value_field(tagged.content, "struct variant StreamOffset::Offset", &JsonReader::read_i64));
        break;
    case StreamOffset::Kind::Timestamp:
        offset.timestamp = TRY(read_value_field(tagged.content, "struct variant StreamOffset::Timestamp", &JsonReader::read_u64));
        break;
    }
    return offset;
}

Task<Result<JsonValue>> read_stream(AppState& state, ReadStreamInput input)
{
    CO_TRY_ASSIGN(auto session, lookup_session(state.session_map, input.session_id));
    CO_TRY_ASSIGN(auto params, co_await require_amqp(*session));
    auto token = state.task_map.register_task(input.execution_id);
    auto outcome = co_await read_registered(std::move(params), input, token);
    state.task_map.unregister_task(input.execution_id);
    co_return log_command_failure("read_stream", std::move(outcome));
}

}

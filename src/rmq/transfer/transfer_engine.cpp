#include "rmq/transfer/transfer_engine.h"

#include "rmq/amqp/amqp_bytes.h"
#include "rmq/amqp/amqp_connection.h"
#include "rmq/amqp/message_record.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

// GCC 12 pairs asio's coroutine-frame allocation with the wrong deallocation once enough coroutines are
// inlined into one file and warns (-Wmismatched-new-delete); asio allocates and frees frames with its own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace velmora {

namespace {

constexpr amqp_channel_t consume_channel = 1;
constexpr amqp_channel_t publish_channel = 2;
// The longest a single wait for a frame blocks before the cancel flag and the deadlines are looked at again.
constexpr std::chrono::milliseconds cancel_poll { 50 };

using Clock = std::chrono::steady_clock;

amqp_rpc_reply_t library_reply(int status)
{
    amqp_rpc_reply_t reply {};
    reply.reply_type = AMQP_RESPONSE_LIBRARY_EXCEPTION;
    reply.library_error = status;
    return reply;
}

bool has_flag(amqp_basic_properties_t const& properties, amqp_flags_t flag)
{
    return (properties._flags & flag) != 0;
}

bool same_optional_bytes(amqp_basic_properties_t const& left, amqp_basic_properties_t const& right, amqp_flags_t flag, amqp_bytes_t amqp_basic_properties_t::*field)
{
    if (has_flag(left, flag) != has_flag(right, flag))
        return false;
    return !has_flag(left, flag) || amqp_text(left.*field) == amqp_text(right.*field);
}

// One copy published and not yet settled. The source envelope stays until then: a copy the broker returns is
// recognised by its content.
struct PendingCopy {
    std::uint64_t source_tag { 0 };
    std::uint64_t sequence { 0 };
    std::string exchange;
    std::string routing_key;
    amqp_envelope_t envelope {};
    bool confirmed { false };
    bool acknowledged { false };
    bool returned { false };
};

// Everything one transfer does on its connection's thread, from the channels to the close.
class TransferRun {
public:
    TransferRun(TransferInput input, CancelToken token, AppHandle& app, std::string execution_id, TransferIdentity identity, TransferTimings timings)
        : m_input(std::move(input))
        , m_token(std::move(token))
        , m_app(app)
        , m_execution_id(std::move(execution_id))
        , m_identity(std::move(identity))
        , m_timings(timings)
    {
    }

    ~TransferRun() { release_envelopes(); }

    TransferRun(TransferRun const&) = delete;
    TransferRun& operator=(TransferRun const&) = delete;

    Result<TransferResult> run(AmqpWire& wire)
    {
        m_wire = &wire;
        m_state = wire.state();
        auto outcome = transfer();
        if (outcome.is_error()) {
            auto error = with_duplicates_note(outcome.release_error());
            release_envelopes();
            wire.close(AmqpCloseScope::ConnectionOnly);
            return error;
        }
        release_envelopes();
        wire.close(m_close_scope);
        return outcome;
    }

private:
    Result<TransferResult> transfer()
    {
        TRY(m_wire->open_channel(consume_channel));
        TRY(m_wire->open_channel(publish_channel));
        amqp_confirm_select(m_state, publish_channel);
        TRY(check_reply(publish_channel));
        auto const* declared = amqp_queue_declare(m_state, consume_channel, amqp_bytes_view(m_input.queue), 1, 0, 0, 0, amqp_empty_table);
        TRY(check_reply(consume_channel));
        std::uint64_t const depth = declared ? declared->message_count : 0;

        std::uint64_t cap = 0;
        if (m_input.select) {
            m_wanted.emplace(m_input.select->begin(), m_input.select->end());
            cap = std::min<std::uint64_t>(depth, transfer_selection_scan_cap);
            m_total = m_wanted->size();
        } else {
            cap = m_input.limit ? std::min(*m_input.limit, depth) : depth;
            m_total = cap;
        }
        if (cap == 0) {
            m_result.missing = m_wanted ? m_wanted->size() : 0;
            m_close_scope = AmqpCloseScope::ConnectionOnly;
            return m_result;
        }

        // Without a selection only as many as may be taken are delivered: a message nobody chose is never handed
        // out and redelivered.
        m_prefetch = static_cast<std::uint16_t>(m_wanted ? cap : std::min<std::uint64_t>(cap, transfer_prefetch_without_selection));
        // Each acknowledgement lets the broker hand out one more: past this many, the rest wait until the consumer
        // is cancelled, so no more than `cap` are ever delivered. A selection's prefetch already covers every
        // delivery it examines, so all of its acknowledgements can wait, and go out as one.
        m_ack_budget = m_wanted ? 0 : cap - m_prefetch;
        amqp_basic_qos(m_state, consume_channel, 0, m_prefetch, 0);
        TRY(check_reply(consume_channel));
        amqp_basic_consume(m_state, consume_channel, amqp_bytes_view(m_input.queue), amqp_bytes_view(transfer_consumer_tag), 0, 0, 0, amqp_empty_table);
        TRY(check_reply(consume_channel));

        m_last_event = Clock::now();
        emit_progress(0);

        TRY(consume(cap));

        // From here on the acknowledgements wait for the one that follows the kept deliveries' return.
        m_finishing = true;
        TRY(await_confirms());
        TRY(flush_acks());
        amqp_basic_cancel(m_state, consume_channel, amqp_bytes_view(transfer_consumer_tag));
        if (auto reply = amqp_get_rpc_reply(m_state); reply.reply_type != AMQP_RESPONSE_NORMAL)
            (void)m_wire->failure(reply, consume_channel);
        for (auto tag : m_kept) {
            if (int status = amqp_basic_nack(m_state, consume_channel, tag, 0, 1); status != AMQP_STATUS_OK)
                return m_wire->failure(library_reply(status), consume_channel);
        }
        // Every earlier delivery is now acknowledged, given back or among these, so one acknowledgement with
        // "multiple" takes exactly these.
        if (!m_deferred_acks.empty()) {
            if (int status = amqp_basic_ack(m_state, consume_channel, m_deferred_acks.back(), 1); status != AMQP_STATUS_OK)
                return m_wire->failure(library_reply(status), consume_channel);
            m_acks_sent += m_deferred_copies;
            m_deferred_acks.clear();
            m_deferred_copies = 0;
        }
        // Acknowledgements have no answer: a round trip on the channel after them shows it has taken them, so a
        // transfer that reports success has removed what it counts as done.
        TRY(request_sync());
        TRY(await_syncs());

        m_result.missing = m_wanted ? m_wanted->size() : 0;
        emit_progress(m_result.done);
        m_close_scope = AmqpCloseScope::ChannelsAndConnection;
        return m_result;
    }

    Result<void> consume(std::uint64_t cap)
    {
        std::uint64_t scanned = 0;
        while (scanned < cap) {
            if (m_token.is_cancelled()) {
                m_result.cancelled = true;
                break;
            }
            if (m_wanted && m_wanted->empty())
                break;
            auto const next = TRY(next_delivery());
            if (next == Wait::Cancelled) {
                m_result.cancelled = true;
                break;
            }
            if (next == Wait::Ended)
                break;
            ++scanned;
            auto envelope = m_deliveries.front();
            m_deliveries.pop_front();
            TRY(handle(envelope));
        }
        return {};
    }

    enum class Wait { Delivery, Cancelled, Ended };

    // The next delivery, racing the cancel flag and the idle deadline.
    Result<Wait> next_delivery()
    {
        auto const deadline = Clock::now() + m_timings.idle_deadline;
        // Gathered acknowledgements go out before waiting: the broker may be holding deliveries back for them.
        if (m_deliveries.empty())
            TRY(flush_acks());
        while (m_deliveries.empty()) {
            if (m_consumer_ended)
                return Wait::Ended;
            if (m_token.is_cancelled())
                return Wait::Cancelled;
            auto const now = Clock::now();
            if (now >= deadline)
                return Wait::Ended;
            TRY(pump(std::min<Clock::duration>(deadline - now, cancel_poll)));
        }
        return Wait::Delivery;
    }

    // Takes the envelope over.
    Result<void> handle(amqp_envelope_t envelope)
    {
        auto const delivery = delivery_view(envelope);
        auto const tag = envelope.delivery_tag;
        if (m_wanted) {
            auto const& properties = *delivery.properties;
            auto const message_id = has_flag(properties, AMQP_BASIC_MESSAGE_ID_FLAG) ? std::optional(amqp_text(properties.message_id)) : std::nullopt;
            auto const timestamp = has_flag(properties, AMQP_BASIC_TIMESTAMP_FLAG) ? std::optional(properties.timestamp) : std::nullopt;
            auto const fingerprint = message_fingerprint(delivery.exchange, delivery.routing_key, delivery.body.size(), message_id, timestamp, delivery.body);
            auto const found = m_wanted->find(fingerprint);
            if (found == m_wanted->end()) {
                amqp_destroy_envelope(&envelope);
                TRY(keep(tag));
                ++m_result.skipped;
                return {};
            }
            m_wanted->erase(found);
        }

        std::string exchange;
        std::string routing_key;
        switch (m_input.target.kind) {
        case TransferTarget::Kind::Discard: {
            amqp_destroy_envelope(&envelope);
            m_ready_acks.push_back(tag);
            ++m_result.done;
            if (m_ready_acks.size() >= transfer_confirm_batch)
                TRY(flush_acks());
            return {};
        }
        case TransferTarget::Kind::Queue:
            routing_key = m_input.target.queue;
            break;
        case TransferTarget::Kind::Exchange:
            exchange = m_input.target.exchange;
            routing_key = m_input.target.routing_key;
            break;
        case TransferTarget::Kind::Origin: {
            auto origin = dead_letter_origin(envelope.message.properties);
            if (!origin) {
                amqp_destroy_envelope(&envelope);
                TRY(keep(tag));
                ++m_result.failed;
                return {};
            }
            exchange = std::move(origin->first);
            routing_key = std::move(origin->second);
            break;
        }
        }

        if (refused_user(envelope.message.properties)) {
            amqp_destroy_envelope(&envelope);
            TRY(keep(tag));
            ++m_result.failed;
            return {};
        }

        int const status = amqp_basic_publish(m_state, publish_channel, amqp_bytes_view(exchange), amqp_bytes_view(routing_key), 1, 0, &envelope.message.properties, envelope.message.body);
        m_pending.push_back(PendingCopy { tag, ++m_sequence, std::move(exchange), std::move(routing_key), envelope });
        if (status != AMQP_STATUS_OK)
            return m_wire->failure(library_reply(status), publish_channel);
        TRY(settle_until(transfer_confirm_batch - 1));
        auto const now = Clock::now();
        if (now - m_last_event >= m_timings.progress_interval) {
            m_last_event = now;
            emit_progress(m_result.done + m_pending.size());
        }
        return {};
    }

    // Sends the acknowledgements gathered in m_ready_acks, in delivery order, as far as the budget allows; the rest
    // wait for the consumer's cancel. While nothing has been kept or held back, every earlier delivery is already
    // acknowledged, so one acknowledgement of the last tag with "multiple" covers exactly these. That matters
    // beyond the frames saved: a quorum queue's channel holds back settlements past a few dozen in flight and drops
    // them if the channel closes first, so the messages would come back although their copies arrived.
    Result<void> flush_acks()
    {
        std::span<std::uint64_t const> tags = m_ready_acks;
        auto const room = m_finishing ? 0 : m_ack_budget - std::min(m_ack_budget, m_source_acks);
        auto const now = static_cast<std::size_t>(std::min<std::uint64_t>(tags.size(), room));
        auto const copies_now = std::min<std::uint64_t>(m_ready_copies, now);
        if (now > 0) {
            if (m_kept.empty() && m_deferred_acks.empty()) {
                if (int status = amqp_basic_ack(m_state, consume_channel, tags[now - 1], 1); status != AMQP_STATUS_OK)
                    return m_wire->failure(library_reply(status), consume_channel);
            } else {
                for (auto tag : tags.first(now)) {
                    if (int status = amqp_basic_ack(m_state, consume_channel, tag, 0); status != AMQP_STATUS_OK)
                        return m_wire->failure(library_reply(status), consume_channel);
                }
            }
            m_source_acks += now;
            m_acks_sent += copies_now;
        }
        auto const later = tags.subspan(now);
        m_deferred_acks.insert(m_deferred_acks.end(), later.begin(), later.end());
        m_deferred_copies += m_ready_copies - copies_now;
        m_ready_acks.clear();
        m_ready_copies = 0;
        if (m_acks_sent - m_acks_sync_requested >= transfer_confirm_batch)
            TRY(request_sync());
        return {};
    }

    // A delivery to give back at the end. What was gathered for acknowledging goes out first, so the kept one never
    // falls inside a "multiple".
    Result<void> keep(std::uint64_t tag)
    {
        TRY(flush_acks());
        m_kept.push_back(tag);
        return {};
    }

    // The broker refuses a user_id other than the connection's own unless its user may impersonate, and closes
    // the publishing channel for it; such a copy is never sent.
    bool refused_user(amqp_basic_properties_t const& properties) const
    {
        return has_flag(properties, AMQP_BASIC_USER_ID_FLAG) && !m_identity.impersonator && amqp_text(properties.user_id) != m_identity.user;
    }

    // Settles copies in publish order, waiting for confirmations, until no more than `leave` are unsettled, then
    // those whose confirmation has already come: a confirmed copy's source message is acknowledged, a refused or
    // returned one is kept. Waiting gives up when no confirmation has come for the deadline.
    Result<void> settle_until(std::size_t leave)
    {
        auto last_progress = Clock::now();
        auto confirmations = m_confirmations;
        while (!m_pending.empty()) {
            auto& copy = m_pending.front();
            if (!copy.confirmed && m_pending.size() <= leave)
                break;
            while (!copy.confirmed) {
                auto const limit = m_token.is_cancelled() ? m_timings.cancelled_confirm_deadline : m_timings.confirm_deadline;
                auto const now = Clock::now();
                if (now - last_progress >= limit)
                    return AppError::amqp(unconfirmed_text(limit));
                TRY(pump(std::min<Clock::duration>(limit - (now - last_progress), cancel_poll)));
                if (m_confirmations != confirmations) {
                    confirmations = m_confirmations;
                    last_progress = Clock::now();
                }
            }
            if (copy.acknowledged && !copy.returned) {
                m_ready_acks.push_back(copy.source_tag);
                ++m_ready_copies;
                ++m_result.done;
            } else {
                TRY(keep(copy.source_tag));
                ++m_result.failed;
            }
            amqp_destroy_envelope(&copy.envelope);
            m_pending.pop_front();
        }
        if (leave == 0 || m_ready_acks.size() >= transfer_confirm_batch / 2)
            TRY(flush_acks());
        return {};
    }

    Result<void> await_confirms() { return settle_until(0); }

    std::string unconfirmed_text(std::chrono::milliseconds limit) const
    {
        auto const waiting = m_pending.size();
        if (m_token.is_cancelled())
            return fmt::format("the transfer was cancelled while {} copies were waiting for the broker's confirmation, and none came for {} s", waiting,
                limit.count() / 1000.0);
        return fmt::format("the broker confirmed none of the {} copies waiting for its confirmation for {} s", waiting, limit.count() / 1000.0);
    }

    // A basic.qos with the same prefetch, not waited for: its answer comes after the broker has handled every
    // acknowledgement sent before it on the channel.
    Result<void> request_sync()
    {
        amqp_basic_qos_t qos {};
        qos.prefetch_count = m_prefetch;
        if (int status = amqp_send_method(m_state, consume_channel, AMQP_BASIC_QOS_METHOD, &qos); status != AMQP_STATUS_OK)
            return m_wire->failure(library_reply(status), consume_channel);
        m_syncs.push_back(m_acks_sent);
        m_acks_sync_requested = m_acks_sent;
        return {};
    }

    Result<void> await_syncs()
    {
        auto last_progress = Clock::now();
        auto outstanding = m_syncs.size();
        while (!m_syncs.empty()) {
            auto const limit = m_token.is_cancelled() ? m_timings.cancelled_confirm_deadline : m_timings.confirm_deadline;
            auto const now = Clock::now();
            if (now - last_progress >= limit)
                return AppError::amqp(fmt::format("the broker did not answer on the source queue's channel for {} s", limit.count() / 1000.0));
            TRY(pump(std::min<Clock::duration>(limit - (now - last_progress), cancel_poll)));
            if (m_syncs.size() != outstanding) {
                outstanding = m_syncs.size();
                last_progress = Clock::now();
            }
        }
        return {};
    }

    // Reads at most one delivery or one other frame, waiting up to `wait`.
    Result<void> pump(Clock::duration wait)
    {
        amqp_maybe_release_buffers(m_state);
        auto timeout = amqp_timeval(wait);
        amqp_envelope_t envelope {};
        auto const reply = amqp_consume_message(m_state, &envelope, &timeout, 0);
        if (reply.reply_type == AMQP_RESPONSE_NORMAL) {
            m_deliveries.push_back(envelope);
            return {};
        }
        if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && reply.library_error == AMQP_STATUS_TIMEOUT)
            return {};
        if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && reply.library_error == AMQP_STATUS_UNEXPECTED_STATE)
            return handle_frame();
        return m_wire->failure(reply, consume_channel);
    }

    Result<void> handle_frame()
    {
        amqp_frame_t frame {};
        if (int status = amqp_simple_wait_frame(m_state, &frame); status != AMQP_STATUS_OK)
            return m_wire->failure(library_reply(status), consume_channel);
        if (frame.frame_type != AMQP_FRAME_METHOD)
            return {};
        auto const& method = frame.payload.method;
        switch (method.id) {
        case AMQP_BASIC_ACK_METHOD: {
            auto const* ack = static_cast<amqp_basic_ack_t const*>(method.decoded);
            confirm(ack->delivery_tag, ack->multiple != 0, true);
            return {};
        }
        case AMQP_BASIC_NACK_METHOD: {
            auto const* nack = static_cast<amqp_basic_nack_t const*>(method.decoded);
            confirm(nack->delivery_tag, nack->multiple != 0, false);
            return {};
        }
        case AMQP_BASIC_RETURN_METHOD:
            return take_return(*static_cast<amqp_basic_return_t const*>(method.decoded), frame.channel);
        case AMQP_BASIC_QOS_OK_METHOD:
            if (frame.channel == consume_channel && !m_syncs.empty()) {
                m_acks_synced = m_syncs.front();
                m_syncs.pop_front();
            }
            return {};
        case AMQP_BASIC_CANCEL_METHOD:
            if (frame.channel == consume_channel)
                m_consumer_ended = true;
            return {};
        case AMQP_CHANNEL_CLOSE_METHOD:
        case AMQP_CONNECTION_CLOSE_METHOD: {
            amqp_rpc_reply_t reply {};
            reply.reply_type = AMQP_RESPONSE_SERVER_EXCEPTION;
            reply.reply = method;
            return m_wire->failure(reply, frame.channel);
        }
        default:
            return {};
        }
    }

    void confirm(std::uint64_t sequence, bool multiple, bool acknowledged)
    {
        for (auto& copy : m_pending) {
            if (copy.sequence > sequence)
                break;
            if (copy.confirmed || (!multiple && copy.sequence != sequence))
                continue;
            copy.confirmed = true;
            copy.acknowledged = acknowledged;
            ++m_confirmations;
        }
    }

    // The broker returned an unroutable copy ahead of its confirmation. Returns come in publish order, so the copy
    // is the first unconfirmed one after the last returned whose content matches.
    Result<void> take_return(amqp_basic_return_t const& returned, amqp_channel_t channel)
    {
        amqp_message_t message {};
        auto const reply = amqp_read_message(m_state, channel, &message, 0);
        if (reply.reply_type != AMQP_RESPONSE_NORMAL)
            return m_wire->failure(reply, channel);
        auto const exchange = amqp_text(returned.exchange);
        auto const routing_key = amqp_text(returned.routing_key);
        PendingCopy* match = nullptr;
        for (auto& copy : m_pending) {
            if (copy.sequence <= m_last_returned || copy.confirmed || copy.returned)
                continue;
            if (copy.exchange == exchange && copy.routing_key == routing_key && same_content(copy.envelope.message, message)) {
                match = &copy;
                break;
            }
        }
        amqp_destroy_message(&message);
        if (!match)
            return AppError::amqp("the broker returned a message that matches none of the copies waiting for confirmation");
        match->returned = true;
        m_last_returned = match->sequence;
        return {};
    }

    static bool same_content(amqp_message_t const& sent, amqp_message_t const& returned)
    {
        auto const& left = sent.properties;
        auto const& right = returned.properties;
        if (amqp_text(sent.body) != amqp_text(returned.body))
            return false;
        if (!same_optional_bytes(left, right, AMQP_BASIC_MESSAGE_ID_FLAG, &amqp_basic_properties_t::message_id))
            return false;
        if (!same_optional_bytes(left, right, AMQP_BASIC_CORRELATION_ID_FLAG, &amqp_basic_properties_t::correlation_id))
            return false;
        if (has_flag(left, AMQP_BASIC_TIMESTAMP_FLAG) != has_flag(right, AMQP_BASIC_TIMESTAMP_FLAG))
            return false;
        return !has_flag(left, AMQP_BASIC_TIMESTAMP_FLAG) || left.timestamp == right.timestamp;
    }

    Result<void> check_reply(amqp_channel_t channel)
    {
        auto const reply = amqp_get_rpc_reply(m_state);
        if (reply.reply_type != AMQP_RESPONSE_NORMAL)
            return m_wire->failure(reply, channel);
        return {};
    }

    void emit_progress(std::uint64_t done)
    {
        // At the program's exit the page may be gone; the transfer is being cut short anyway.
        if (m_wire->exiting())
            return;
        m_app.emit(transfer_progress_event, transfer_progress_json(m_execution_id, done, m_total));
    }

    // After a failure the connection's close returns every unacknowledged source message. Copies not settled yet
    // may already be at the destination, and so may those whose source acknowledgement the broker never confirmed
    // taking.
    AppError with_duplicates_note(AppError error) const
    {
        auto const doubtful = m_pending.size() + m_ready_copies + (m_acks_sent - m_acks_synced) + m_deferred_copies;
        if (doubtful == 0 || error.kind() != AppError::Kind::Amqp)
            return error;
        return AppError::amqp(fmt::format("{}; up to {} messages may now be both in the source queue and at the destination", error.text(), doubtful));
    }

    void release_envelopes()
    {
        for (auto& copy : m_pending)
            amqp_destroy_envelope(&copy.envelope);
        m_pending.clear();
        for (auto& envelope : m_deliveries)
            amqp_destroy_envelope(&envelope);
        m_deliveries.clear();
    }

    TransferInput m_input;
    CancelToken m_token;
    AppHandle& m_app;
    std::string m_execution_id;
    TransferIdentity m_identity;
    TransferTimings m_timings;

    AmqpWire* m_wire { nullptr };
    amqp_connection_state_t m_state { nullptr };
    AmqpCloseScope m_close_scope { AmqpCloseScope::ConnectionOnly };

    std::optional<std::unordered_set<std::string>> m_wanted;
    std::uint64_t m_total { 0 };
    std::uint16_t m_prefetch { 0 };
    TransferResult m_result;
    Clock::time_point m_last_event;

    // Delivered and not examined yet, in delivery order.
    std::deque<amqp_envelope_t> m_deliveries;
    bool m_consumer_ended { false };
    // Source delivery tags to give back at the end, in the order kept.
    std::vector<std::uint64_t> m_kept;

    std::deque<PendingCopy> m_pending;
    // The publish channel's sequence number of the last copy, and of the last one the broker returned.
    std::uint64_t m_sequence { 0 };
    std::uint64_t m_last_returned { 0 };
    // Confirmations received; only ever grows, so a wait can tell it made progress.
    std::uint64_t m_confirmations { 0 };

    // Consuming is over: every acknowledgement waits for the last one.
    bool m_finishing { false };
    // Source acknowledgements sent while consuming, and how many may be (none with a selection: they all wait).
    std::uint64_t m_source_acks { 0 };
    std::uint64_t m_ack_budget { std::numeric_limits<std::uint64_t>::max() };
    // Acknowledgements gathered to go out together, and how many of them are for confirmed copies.
    std::vector<std::uint64_t> m_ready_acks;
    std::uint64_t m_ready_copies { 0 };
    // Acknowledgements held back until the consumer is cancelled, and how many of them are for confirmed copies.
    std::vector<std::uint64_t> m_deferred_acks;
    std::uint64_t m_deferred_copies { 0 };
    // Source acknowledgements of confirmed copies sent, and how many the broker is known to have taken.
    std::uint64_t m_acks_sent { 0 };
    std::uint64_t m_acks_synced { 0 };
    std::uint64_t m_acks_sync_requested { 0 };
    // For each sync requested and not answered yet: the acknowledgements sent before it.
    std::deque<std::uint64_t> m_syncs;
};

}

Task<Result<TransferResult>> run_transfer(TransferInput input, AmqpParams params, CancelToken token, AppHandle& app, std::string execution_id,
    TransferIdentity identity, TransferTimings timings)
{
    auto const vhost = input.vhost;
    CO_TRY_ASSIGN(auto connection, co_await amqp_connect(std::move(params), vhost));
    auto run = std::make_shared<TransferRun>(std::move(input), std::move(token), app, std::move(execution_id), std::move(identity), timings);
    // A named job: GCC 12 destroys a temporary built inside a co_await expression twice.
    auto job = [run](AmqpWire& wire) { return run->run(wire); };
    auto outcome = co_await connection->run(std::move(job));
    co_return outcome;
}

}

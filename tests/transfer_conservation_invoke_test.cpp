// Transfers of 20,000 persistent messages lose nothing. Every run is stopped at a random point (cancelled, or
// once cut off by the broker closing its connections), and afterwards every message is found exactly once across
// the source and the destination (a discarded one nowhere) and the result's counts match what moved. Queue and
// replay runs go through transfer_messages in velmora-invoke; exchange and discard runs call the engine directly.
//
// The runs are drawn from a seed that every failure names; VELMORA_TRANSFER_SEED=<seed> draws the same ones.

#include "foundation/json/reader.h"
#include "platform/headless_app.h"
#include "rmq/amqp/message_record.h"
#include "rmq/transfer/transfer_engine.h"
#include "support/amqp_test_client.h"
#include "support/loopback_relay.h"
#include "support/session_invoke.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <thread>

namespace velmora {
namespace {

using namespace test_support;
using namespace std::chrono_literals;

constexpr std::size_t message_total = 20000;
constexpr std::string_view id_prefix = "conserve-";

std::string message_id(std::size_t index)
{
    return fmt::format("{}{:05}", id_prefix, index);
}

std::string body_of(std::size_t index)
{
    return fmt::format(R"({{"id":"{}"}})", message_id(index));
}

std::optional<std::size_t> index_of(std::string_view id)
{
    if (!id.starts_with(id_prefix))
        return std::nullopt;
    id.remove_prefix(id_prefix.size());
    std::size_t index = 0;
    auto const [end, error] = std::from_chars(id.data(), id.data() + id.size(), index);
    if (error != std::errc() || end != id.data() + id.size() || index >= message_total)
        return std::nullopt;
    return index;
}

std::string_view text_of(amqp_bytes_t bytes)
{
    return bytes.len == 0 ? std::string_view() : std::string_view(static_cast<char const*>(bytes.bytes), bytes.len);
}

// Messages `first` to `last` (excluded), persistent, each with its id as message_id and in its body.
std::vector<OutgoingMessage> messages_between(std::size_t first, std::size_t last, std::optional<std::string> expiration = std::nullopt)
{
    std::vector<OutgoingMessage> messages;
    messages.reserve(last - first);
    for (auto index = first; index < last; ++index) {
        MessageProperties properties;
        properties.delivery_mode = 2;
        properties.message_id = message_id(index);
        properties.content_type = "application/json";
        properties.expiration = expiration;
        messages.push_back(OutgoingMessage { body_of(index), std::move(properties) });
    }
    return messages;
}

// Where every message was found.
struct Census {
    std::vector<std::string> queues;
    // Per message: how often it was found, and in which of `queues` (bit i for queues[i]).
    std::vector<std::uint32_t> seen = std::vector<std::uint32_t>(message_total, 0);
    std::vector<std::uint32_t> places = std::vector<std::uint32_t>(message_total, 0);
    // Per queue, the messages in the order the queue delivered them.
    std::map<std::string, std::vector<std::size_t>> order;
    // Fingerprint of each message where it was last seen.
    std::vector<std::string> fingerprints = std::vector<std::string>(message_total);
    // Messages that aren't ours, or whose body or delivery mode changed on the way.
    std::vector<std::string> faults;

    std::size_t in(std::string const& queue) const
    {
        auto const found = order.find(queue);
        return found == order.end() ? 0 : found->second.size();
    }
};

template<typename Items>
std::string sample(Items const& items)
{
    std::string text;
    std::size_t shown = 0;
    for (auto const& item : items) {
        if (shown++ == 10) {
            text += ", …";
            break;
        }
        text += (text.empty() ? "" : ", ") + fmt::format("{}", item);
    }
    return fmt::format("{} ({})", items.size(), text);
}

// Every message is found exactly once, except those in `gone` (never) and at most `allowed_duplicates` found
// twice, once in the source and once at the destination.
testing::AssertionResult conserved(Census const& census, std::vector<bool> const& gone, std::uint64_t allowed_duplicates)
{
    std::vector<std::string> lost, back_from_gone, duplicated, misplaced;
    for (std::size_t index = 0; index < message_total; ++index) {
        auto const seen = census.seen[index];
        if (gone[index]) {
            if (seen != 0)
                back_from_gone.push_back(message_id(index));
            continue;
        }
        if (seen == 0)
            lost.push_back(message_id(index));
        else if (seen == 2 && std::popcount(census.places[index]) == 2)
            duplicated.push_back(message_id(index));
        else if (seen != 1)
            misplaced.push_back(fmt::format("{} ×{}", message_id(index), seen));
    }
    if (lost.empty() && back_from_gone.empty() && misplaced.empty() && census.faults.empty() && duplicated.size() <= allowed_duplicates)
        return testing::AssertionSuccess();
    auto failure = testing::AssertionFailure();
    if (!lost.empty())
        failure << "lost: " << sample(lost) << "\n";
    if (!back_from_gone.empty())
        failure << "discarded yet found: " << sample(back_from_gone) << "\n";
    if (duplicated.size() > allowed_duplicates)
        failure << "in both queues, more than the " << allowed_duplicates << " allowed: " << sample(duplicated) << "\n";
    if (!misplaced.empty())
        failure << "found more than once, or twice in one queue: " << sample(misplaced) << "\n";
    if (!census.faults.empty())
        failure << "changed or foreign: " << sample(census.faults) << "\n";
    for (auto const& queue : census.queues)
        failure << queue << " holds " << census.in(queue) << "\n";
    return failure;
}

// How a run ended: the result, or the error text.
struct Outcome {
    std::optional<TransferResult> result;
    std::string error;
};

// "up to N messages may now be both in the source queue and at the destination": N, or 0 when the clause is
// absent.
std::uint64_t duplicates_allowed_by(std::string const& error)
{
    static std::regex const clause("up to ([0-9]+) messages may now be both in the source queue and at the destination");
    std::smatch match;
    return std::regex_search(error, match, clause) ? std::stoull(match[1].str()) : 0;
}

class TransferConservationTest : public BrokerInvokeTest {
protected:
    void SetUp() override
    {
        BrokerInvokeTest::SetUp();
        if (!m_peer)
            return;
        if (auto const* given = std::getenv("VELMORA_TRANSFER_SEED"); given && *given)
            m_seed = std::stoull(given);
        else
            m_seed = std::random_device {}();
        m_random.seed(m_seed);
        m_vhost = unique_name("conserve");
        ASSERT_TRUE(create_vhost(peer(), m_vhost));
        ASSERT_TRUE(set_permissions(peer(), m_vhost, peer().admin_user, ".*", ".*", ".*"));
    }

    void TearDown() override
    {
        m_amqp.reset();
        if (m_peer && !m_vhost.empty()) {
            EXPECT_TRUE(delete_vhost(peer(), m_vhost));
        }
    }

    std::string seed_note() const { return fmt::format("seed {} (VELMORA_TRANSFER_SEED={} repeats these runs)", m_seed, m_seed); }

    std::uint64_t draw(std::uint64_t low, std::uint64_t high) { return std::uniform_int_distribution<std::uint64_t>(low, high)(m_random); }

    // The test's own client in the test's vhost; made again after the broker closed it.
    AmqpTestClient& amqp()
    {
        if (!m_amqp || !m_amqp->connected())
            m_amqp = std::make_unique<AmqpTestClient>(peer(), m_vhost);
        EXPECT_TRUE(m_amqp->connected()) << m_amqp->failure();
        return *m_amqp;
    }

    testing::AssertionResult declare_exchange(std::string_view exchange)
    {
        auto const reply = management_call(peer(), "PUT", fmt::format("/api/exchanges/{}/{}", path_segment(m_vhost), path_segment(exchange)),
            R"({"type":"direct","durable":true})");
        if (reply.status == 201 || reply.status == 204)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "declare exchange " << exchange << ": " << reply.status << " " << reply.body << reply.error;
    }

    testing::AssertionResult bind(std::string_view exchange, std::string_view queue, std::string_view routing_key)
    {
        auto const reply = management_call(peer(), "POST",
            fmt::format("/api/bindings/{}/e/{}/q/{}", path_segment(m_vhost), path_segment(exchange), path_segment(queue)),
            write_json(JsonValue::object({ { "routing_key", routing_key } })));
        if (reply.status == 201)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "bind " << queue << " to " << exchange << ": " << reply.status << " " << reply.body << reply.error;
    }

    // Waits until no consumer is left on the queues and they hold at least `expected` ready messages between
    // them: then whatever a transfer left unacknowledged is back. Gives up after a minute, when messages are
    // lost, and lets the census show which.
    void settle(std::vector<std::string> const& queues, std::size_t expected)
    {
        auto const deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::size_t ready = 0;
            bool consumed = false;
            for (auto const& queue : queues) {
                auto counts = amqp().queue_counts(queue);
                if (counts.is_error()) {
                    ADD_FAILURE() << counts.error().text;
                    return;
                }
                ready += counts.value().messages;
                consumed = consumed || counts.value().consumers > 0;
            }
            if (!consumed && ready >= expected)
                return;
            std::this_thread::sleep_for(50ms);
        }
    }

    // Reads every ready message of the queues and puts it back where it was; returns once the broker counts
    // them ready again, so that the next transfer sees them all.
    Census census_of(std::vector<std::string> const& queues, std::size_t expected)
    {
        settle(queues, expected);
        std::size_t found = 0;
        Census census;
        census.queues = queues;
        for (std::size_t place = 0; place < queues.size(); ++place) {
            auto const& queue = queues[place];
            auto& order = census.order[queue];
            auto counts = amqp().queue_counts(queue);
            if (counts.is_error()) {
                ADD_FAILURE() << counts.error().text;
                continue;
            }
            if (counts.value().messages == 0)
                continue;
            // The wait is only for silence: a quorum queue that has just taken back thousands of messages from a
            // closed connection can be slow to deliver the first on a busy machine, and the read ends at the count.
            auto messages = amqp().consume(queue, counts.value().messages, ConsumeOptions { {}, Settle::Requeue, 30s });
            if (messages.is_error()) {
                ADD_FAILURE() << queue << ": " << messages.error().text;
                continue;
            }
            EXPECT_EQ(messages.value().size(), counts.value().messages) << queue;
            for (auto const& message : messages.value()) {
                auto const& properties = message.properties();
                auto const id = (properties._flags & AMQP_BASIC_MESSAGE_ID_FLAG) ? text_of(properties.message_id) : std::string_view();
                auto const index = index_of(id);
                auto const body = message.body();
                if (!index) {
                    census.faults.push_back(fmt::format("{} in {}: \"{}\"", id, queue, body));
                    continue;
                }
                if (body != body_of(*index) || !(properties._flags & AMQP_BASIC_DELIVERY_MODE_FLAG) || properties.delivery_mode != 2)
                    census.faults.push_back(fmt::format("{} in {}: changed", id, queue));
                ++census.seen[*index];
                census.places[*index] |= 1u << place;
                order.push_back(*index);
                auto const view = message.view();
                std::optional<std::uint64_t> timestamp;
                if (properties._flags & AMQP_BASIC_TIMESTAMP_FLAG)
                    timestamp = properties.timestamp;
                census.fingerprints[*index] = message_fingerprint(view.exchange, view.routing_key, view.body.size(), id, timestamp, view.body);
            }
            found += messages.value().size();
        }
        settle(queues, found);
        return census;
    }

    std::string const& session()
    {
        if (m_session.empty())
            m_session = connected(save(admin_input("conserve")));
        return m_session;
    }

    JsonObject input(std::string_view queue, JsonValue target) const
    {
        return with({}, { { "vhost", m_vhost }, { "queue", queue }, { "target", std::move(target) } });
    }

    static Outcome outcome_of(JsonValue const& answer)
    {
        if (member(answer, "error").is_string())
            return Outcome { std::nullopt, member(answer, "error").as_string() };
        auto const& result = member(answer, "ok");
        auto count = [&](std::string_view key) {
            auto const& value = member(result, key);
            auto const number = value.is_number() ? value.as_number().as_unsigned() : std::nullopt;
            EXPECT_TRUE(number) << key << " in " << write_json(answer);
            return number.value_or(0);
        };
        if (!result.is_object())
            return Outcome { std::nullopt, "no result: " + write_json(answer) };
        TransferResult transferred;
        transferred.done = count("done");
        transferred.skipped = count("skipped");
        transferred.failed = count("failed");
        transferred.missing = count("missing");
        transferred.cancelled = member(result, "cancelled").is_bool() && member(result, "cancelled").as_bool();
        return Outcome { transferred, {} };
    }

    // transfer_messages in velmora-invoke, with cancel_task `cancel_after` after it was sent.
    Outcome run_command(JsonObject transfer, std::chrono::milliseconds cancel_after)
    {
        auto const execution = unique_name("transfer");
        auto const arguments = with({}, { { "sessionId", session() }, { "executionId", execution }, { "input", JsonValue(std::move(transfer)) } });
        auto const id = invoke().send("transfer_messages", JsonValue(arguments));
        if (!id)
            return Outcome { std::nullopt, "velmora-invoke took no input" };
        std::this_thread::sleep_for(cancel_after);
        call("cancel_task", with({}, { { "executionId", execution } }));
        return outcome_of(invoke().answer(*id));
    }

    // transfer_messages while the broker closes every connection of the vhost (through the management API,
    // which answers in milliseconds where each rabbitmqctl call takes seconds on a busy machine), over and over
    // from the first progress that counts a moved message until the transfer has answered. This transfer's AMQP
    // connection runs through a relay that passes the broker's bytes on slowly, so the transfer lasts.
    Outcome run_command_cut_off(JsonObject transfer)
    {
        // The test's own connection goes too; it is made again afterwards.
        m_amqp.reset();
        LoopbackRelay relay(peer().amqp_port);
        relay.slow_replies();
        auto profile = admin_input(unique_name("conserve-slow"));
        profile.set("amqp", JsonValue::object({ { "enabled", true }, { "port", relay.port() } }));
        auto const slow_session = connected(save(std::move(profile)));
        auto const execution = unique_name("transfer");
        auto const arguments = with({}, { { "sessionId", slow_session }, { "executionId", execution }, { "input", JsonValue(std::move(transfer)) } });
        auto const id = invoke().send("transfer_messages", JsonValue(arguments));
        if (!id)
            return Outcome { std::nullopt, "velmora-invoke took no input" };
        std::regex const moving(fmt::format(R"("executionId":"{}","done":[1-9])", execution));
        invoke().wait_for_output_until([&](std::string const& output) { return invoke().has_answer(*id) || std::regex_search(output, moving); });
        std::atomic<bool> answered { false };
        std::thread closer([&] {
            auto const listed = fmt::format("/api/vhosts/{}/connections?columns=name", path_segment(m_vhost));
            while (!answered.load()) {
                auto const reply = management_call(peer(), "GET", listed);
                auto parsed = parse_json(reply.body);
                if (!parsed.is_error() && parsed.value().is_array()) {
                    for (auto const& connection : parsed.value().as_array()) {
                        auto const* name = connection.is_object() ? connection.as_object().find("name") : nullptr;
                        if (name && name->is_string())
                            management_call(peer(), "DELETE", "/api/connections/" + path_segment(name->as_string()));
                    }
                }
                std::this_thread::sleep_for(20ms);
            }
        });
        auto const answer = invoke().answer(*id);
        answered = true;
        closer.join();
        return outcome_of(answer);
    }

    // The engine itself, cancelled from another thread once a progress event counts `cancel_at_done` or
    // `cancel_after` has passed, whichever comes first.
    Outcome run_engine(TransferInput transfer, std::optional<std::uint64_t> cancel_at_done, std::chrono::milliseconds cancel_after)
    {
        CancelToken token;
        std::mutex lock;
        std::condition_variable wake;
        bool reached = false;
        bool finished = false;
        std::thread canceller([&] {
            std::unique_lock held(lock);
            wake.wait_for(held, cancel_after, [&] { return reached || finished; });
            if (!finished)
                token.cancel();
        });
        Result<TransferResult> outcome = AppError::amqp("not run");
        {
            HeadlessApp app(2, [&](std::string const& event, JsonValue const& payload) {
                if (event != transfer_progress_event || !cancel_at_done)
                    return;
                auto const& done = member(payload, "done");
                if (done.is_number() && done.as_number().as_unsigned().value_or(0) >= *cancel_at_done) {
                    std::lock_guard held(lock);
                    reached = true;
                    wake.notify_all();
                }
            });
            AmqpParams params;
            params.host = peer().host;
            params.port = peer().amqp_port;
            params.user = peer().admin_user;
            params.password = peer().admin_password;
            TransferIdentity identity { peer().admin_user, false };
            auto task = run_transfer(std::move(transfer), std::move(params), token, app, unique_name("execution"), std::move(identity));
            outcome = run_task_blocking(app.runtime(), std::move(task));
        }
        {
            std::lock_guard held(lock);
            finished = true;
            wake.notify_all();
        }
        canceller.join();
        if (outcome.is_error())
            return Outcome { std::nullopt, outcome.error().display() };
        return Outcome { outcome.value(), {} };
    }

    TransferInput engine_input(std::string_view queue, TransferTarget target) const
    {
        TransferInput transfer;
        transfer.vhost = m_vhost;
        transfer.queue = std::string(queue);
        transfer.target = std::move(target);
        return transfer;
    }

    static TransferTarget exchange_target(std::string_view exchange, std::string_view routing_key)
    {
        TransferTarget target;
        target.kind = TransferTarget::Kind::Exchange;
        target.exchange = std::string(exchange);
        target.routing_key = std::string(routing_key);
        return target;
    }

    static std::string describe(TransferResult const& result)
    {

        return fmt::format("done {}, skipped {}, failed {}, missing {}{}", result.done, result.skipped, result.failed, result.missing,
            result.cancelled ? ", cancelled" : "");
    }

    std::uint64_t m_seed { 0 };
    std::mt19937_64 m_random;
    std::string m_vhost;
    std::string m_session;
    std::unique_ptr<AmqpTestClient> m_amqp;
};

class TransferBetweenQueuesTest : public TransferConservationTest {
protected:
    // Moves the messages between two queues of the type. With `cut_off_required` one of the attempts to cut a
    // transfer off must land while messages move; otherwise an attempt that misses is only checked like any other.
    void move_back_and_forth(QueueType type, bool cut_off_required)
    {
        std::string const left = "left", right = "right";
        std::vector<std::string> const queues { left, right };
        std::vector<bool> const gone(message_total, false);
        ASSERT_TRUE(amqp().declare_queue(left, type));
        ASSERT_TRUE(amqp().declare_queue(right, type));
        ASSERT_TRUE(amqp().publish_all("", left, messages_between(0, message_total)));
        auto census = census_of(queues, message_total);
        ASSERT_TRUE(conserved(census, gone, 0));

        // There and back again, each run cancelled at a random moment.
        for (int run = 0; run < 4; ++run) {
            auto const& from = run % 2 == 0 ? left : right;
            auto const& to = run % 2 == 0 ? right : left;
            auto const cancel_after = std::chrono::milliseconds(draw(0, 1500));
            SCOPED_TRACE(fmt::format("run {}: {} to {}, cancelled after {} ms", run, from, to, cancel_after.count()));
            auto const before = census.in(to);
            auto const outcome = run_command(input(from, JsonValue::object({ { "kind", "queue" }, { "queue", to } })), cancel_after);
            ASSERT_TRUE(outcome.result) << outcome.error;
            census = census_of(queues, message_total);
            ASSERT_TRUE(conserved(census, gone, 0)) << describe(*outcome.result);
            EXPECT_EQ(outcome.result->done, census.in(to) - before) << describe(*outcome.result);
            EXPECT_EQ(outcome.result->skipped + outcome.result->failed + outcome.result->missing, 0u) << describe(*outcome.result);
        }

        // The broker closes the transfer's connection mid-way: copies published but not yet settled may be at both
        // ends, no more than the error says. An attempt that finished first, or was cut off before it moved anything
        // or had anything in flight, is made again.
        bool cut_off = false;
        for (int attempt = 0; attempt < 6 && !cut_off; ++attempt) {
            auto const& from = census.in(left) >= census.in(right) ? left : right;
            auto const& to = from == left ? right : left;
            SCOPED_TRACE(fmt::format("cut-off attempt {}: {} to {}", attempt, from, to));
            auto const before = census.in(to);
            auto const outcome = run_command_cut_off(input(from, JsonValue::object({ { "kind", "queue" }, { "queue", to } })));
            auto const allowed = outcome.result ? 0 : duplicates_allowed_by(outcome.error);
            if (!outcome.result) {
                EXPECT_TRUE(outcome.error.starts_with("AMQP: ")) << outcome.error;
            }
            census = census_of(queues, message_total);
            ASSERT_TRUE(conserved(census, gone, allowed)) << (outcome.result ? describe(*outcome.result) : outcome.error);
            if (outcome.result) {
                EXPECT_EQ(outcome.result->done, census.in(to) - before) << describe(*outcome.result);
            }
            cut_off = !outcome.result && allowed > 0 && census.in(to) != before;
        }
        if (cut_off_required) {
            EXPECT_TRUE(cut_off) << "no attempt was cut off mid-way with an error naming the messages that may be at both ends";
        }
    }
};

TEST_F(TransferBetweenQueuesTest, ClassicQueuesLoseNothingWhenCancelledOrCutOff)
{
    SCOPED_TRACE(seed_note());
    move_back_and_forth(QueueType::Classic, true);
}

// A quorum queue's channel passes only a few dozen settlements on at a time and drops the rest when it closes, so
// acknowledgements sent one by one just before the close would leave moved messages in the source as well.
TEST_F(TransferBetweenQueuesTest, QuorumQueuesLoseNothingWhenCancelledOrCutOff)
{
    SCOPED_TRACE(seed_note());
    // A quorum transfer may settle everything it holds before the close reaches it, so no attempt is required to
    // be cut off mid-way; what each attempt leaves behind is checked all the same.
    move_back_and_forth(QueueType::Quorum, false);
}

TEST_F(TransferConservationTest, ReplaysToTheDeadLetterOriginLoseNothingWhenCancelled)
{
    SCOPED_TRACE(seed_note());
    // Messages reach "dead" from "origin" the broker's way, half expired and half rejected; they were first
    // published through "entry" with the key "inbound", so that is where a replay sends them.
    std::string const origin = "origin", dead = "dead", entry = "entry";
    std::vector<std::string> const queues { dead, origin };
    std::vector<bool> const gone(message_total, false);
    ASSERT_TRUE(amqp().declare_queue(dead));
    ASSERT_TRUE(amqp().declare_queue(origin, QueueType::Classic,
        FieldTable { { "x-dead-letter-exchange", FieldValue::text("") }, { "x-dead-letter-routing-key", FieldValue::text(dead) } }));
    ASSERT_TRUE(declare_exchange(entry));
    ASSERT_TRUE(bind(entry, origin, "inbound"));

    auto const half = message_total / 2;
    ASSERT_TRUE(amqp().publish_all(entry, "inbound", messages_between(0, half, "1")));
    settle({ dead }, half);
    ASSERT_TRUE(amqp().publish_all(entry, "inbound", messages_between(half, message_total)));

    // Rejects whatever "origin" holds, so that all of it is dead-lettered again.
    auto reject_all = [&] {
        auto const deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            auto const counts = amqp().queue_counts(origin);
            ASSERT_FALSE(counts.is_error()) << counts.error().text;
            if (counts.value().messages > 0) {
                auto const rejected = amqp().consume(origin, counts.value().messages, ConsumeOptions { {}, Settle::Reject, 1s });
                ASSERT_FALSE(rejected.is_error()) << rejected.error().text;
                continue;
            }
            auto const in_dead = amqp().queue_counts(dead);
            ASSERT_FALSE(in_dead.is_error()) << in_dead.error().text;
            if (in_dead.value().messages >= message_total)
                return;
            std::this_thread::sleep_for(50ms);
        }
    };
    reject_all();
    auto census = census_of(queues, message_total);
    ASSERT_TRUE(conserved(census, gone, 0));
    ASSERT_EQ(census.in(dead), message_total);

    for (int run = 0; run < 3; ++run) {
        auto const cancel_after = std::chrono::milliseconds(draw(0, 1500));
        SCOPED_TRACE(fmt::format("run {}: replay, cancelled after {} ms", run, cancel_after.count()));
        auto const outcome = run_command(input(dead, JsonValue::object({ { "kind", "origin" } })), cancel_after);
        ASSERT_TRUE(outcome.result) << outcome.error;
        census = census_of(queues, message_total);
        ASSERT_TRUE(conserved(census, gone, 0)) << describe(*outcome.result);
        EXPECT_EQ(outcome.result->done, census.in(origin)) << describe(*outcome.result);
        EXPECT_EQ(outcome.result->skipped + outcome.result->failed + outcome.result->missing, 0u) << describe(*outcome.result);
        if (run < 2)
            reject_all();
    }
}

TEST_F(TransferConservationTest, MovesThroughAnExchangeLoseNothingWhenCancelled)
{
    SCOPED_TRACE(seed_note());
    std::string const left = "left", right = "right", hub = "hub";
    std::vector<std::string> const queues { left, right };
    std::vector<bool> const gone(message_total, false);
    ASSERT_TRUE(amqp().declare_queue(left));
    ASSERT_TRUE(amqp().declare_queue(right));
    ASSERT_TRUE(declare_exchange(hub));
    ASSERT_TRUE(bind(hub, left, "to-left"));
    ASSERT_TRUE(bind(hub, right, "to-right"));
    ASSERT_TRUE(amqp().publish_all("", left, messages_between(0, message_total)));
    auto census = census_of(queues, message_total);
    ASSERT_TRUE(conserved(census, gone, 0));

    for (int run = 0; run < 4; ++run) {
        auto const& from = run % 2 == 0 ? left : right;
        auto const& to = run % 2 == 0 ? right : left;
        auto const cancel_at = draw(0, census.in(from));
        SCOPED_TRACE(fmt::format("run {}: {} to {} through {}, cancelled at {} done", run, from, to, hub, cancel_at));
        auto const before = census.in(to);
        auto const outcome = run_engine(engine_input(from, exchange_target(hub, "to-" + to)), cancel_at, 20s);
        ASSERT_TRUE(outcome.result) << outcome.error;
        census = census_of(queues, message_total);
        ASSERT_TRUE(conserved(census, gone, 0)) << describe(*outcome.result);
        EXPECT_EQ(outcome.result->done, census.in(to) - before) << describe(*outcome.result);
        EXPECT_EQ(outcome.result->skipped + outcome.result->failed + outcome.result->missing, 0u) << describe(*outcome.result);
    }

    // A key bound to nothing: the broker returns every copy, and every message stays in its queue.
    auto const from = census.in(left) >= census.in(right) ? left : right;
    // Fewer than the prefetch: the copies that come back stay unsettled until the end, so no more than that many
    // are handed out.
    auto const limit = std::min<std::uint64_t>(400, census.in(from));
    SCOPED_TRACE(fmt::format("unroutable: {} messages of {}", limit, from));
    auto transfer = engine_input(from, exchange_target(hub, "nowhere"));
    transfer.limit = limit;
    auto const orders = census.order;
    auto const outcome = run_engine(std::move(transfer), std::nullopt, 60s);
    ASSERT_TRUE(outcome.result) << outcome.error;
    EXPECT_EQ(outcome.result->done, 0u) << describe(*outcome.result);
    EXPECT_EQ(outcome.result->failed, limit) << describe(*outcome.result);
    census = census_of(queues, message_total);
    ASSERT_TRUE(conserved(census, gone, 0));
    EXPECT_EQ(census.in(from), orders.at(from).size());
}

TEST_F(TransferConservationTest, DiscardsRemoveOnlyWhatTheyCount)
{
    SCOPED_TRACE(seed_note());
    std::string const doomed = "doomed";
    std::vector<std::string> const queues { doomed };
    std::vector<bool> gone(message_total, false);
    std::size_t remaining = message_total;
    ASSERT_TRUE(amqp().declare_queue(doomed));
    ASSERT_TRUE(amqp().publish_all("", doomed, messages_between(0, message_total)));
    auto census = census_of(queues, message_total);
    ASSERT_TRUE(conserved(census, gone, 0));

    // The messages gone since the last census, which must be as many as the result says were discarded; all
    // others are still there exactly once.
    auto account = [&](Outcome const& outcome, std::set<std::size_t> const* chosen) {
        census = census_of(queues, remaining - outcome.result->done);
        std::vector<std::string> discarded_unchosen;
        std::size_t vanished = 0;
        for (std::size_t index = 0; index < message_total; ++index) {
            if (gone[index] || census.seen[index] != 0)
                continue;
            gone[index] = true;
            ++vanished;
            if (chosen && !chosen->contains(index))
                discarded_unchosen.push_back(message_id(index));
        }
        remaining -= vanished;
        EXPECT_EQ(vanished, outcome.result->done) << describe(*outcome.result);
        EXPECT_TRUE(discarded_unchosen.empty()) << "discarded without being chosen: " << sample(discarded_unchosen);
        EXPECT_TRUE(conserved(census, gone, 0)) << describe(*outcome.result);
    };

    TransferTarget discard;
    discard.kind = TransferTarget::Kind::Discard;
    {
        auto const limit = draw(1000, 8000);
        auto const cancel_after = std::chrono::milliseconds(draw(0, 800));
        SCOPED_TRACE(fmt::format("discard up to {}, cancelled after {} ms", limit, cancel_after.count()));
        auto transfer = engine_input(doomed, discard);
        transfer.limit = limit;
        auto const outcome = run_engine(std::move(transfer), std::nullopt, cancel_after);
        ASSERT_TRUE(outcome.result) << outcome.error;
        EXPECT_LE(outcome.result->done, limit);
        account(outcome, nullptr);
    }
    {
        // Chosen by fingerprint among the first 4,000 messages of the queue, so within the scan's reach.
        auto const& order = census.order.at(doomed);
        std::set<std::size_t> chosen;
        auto const reach = std::min<std::size_t>(order.size(), 4000);
        while (chosen.size() < std::min<std::size_t>(400, reach))
            chosen.insert(order[draw(0, reach - 1)]);
        std::vector<std::string> select;
        for (auto const index : chosen)
            select.push_back(census.fingerprints[index]);
        auto const cancel_after = std::chrono::milliseconds(draw(0, 600));
        SCOPED_TRACE(fmt::format("discard {} chosen, cancelled after {} ms", chosen.size(), cancel_after.count()));
        auto transfer = engine_input(doomed, discard);
        transfer.select = std::move(select);
        auto const outcome = run_engine(std::move(transfer), std::nullopt, cancel_after);
        ASSERT_TRUE(outcome.result) << outcome.error;
        EXPECT_EQ(outcome.result->done + outcome.result->missing, chosen.size()) << describe(*outcome.result);
        EXPECT_EQ(outcome.result->failed, 0u) << describe(*outcome.result);
        account(outcome, &chosen);
    }
    for (int run = 0; run < 2; ++run) {
        auto const cancel_after = std::chrono::milliseconds(draw(0, 1500));
        SCOPED_TRACE(fmt::format("discard run {}, cancelled after {} ms", run, cancel_after.count()));
        auto const outcome = run_engine(engine_input(doomed, discard), std::nullopt, cancel_after);
        ASSERT_TRUE(outcome.result) << outcome.error;
        EXPECT_EQ(outcome.result->skipped + outcome.result->failed + outcome.result->missing, 0u) << describe(*outcome.result);
        account(outcome, nullptr);
    }
}

}
}

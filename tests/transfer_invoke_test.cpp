// transfer_messages through velmora-invoke against the test node: selection by fingerprint (taken from
// get_messages, as the interface does) or by count, every target, replays of messages the broker dead-lettered
// itself, copies the broker refuses or returns, progress events, cancelling, refusals and the log lines.
#include "foundation/json/writer.h"
#include "rmq/amqp/message_record.h"
#include "support/amqp_test_client.h"
#include "support/json_text.h"
#include "support/session_invoke.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <map>

namespace velmora {
namespace {

using namespace test_support;

// Runs transfer_messages end to end. A test fills a source queue over its own AMQP connection,
// opens a session in the invoked process, sends a transfer, then compares the answer with the
// progress events, the messages at both ends and the log line. The fixture notes the queues,
// exchanges and users made through it, so that TearDown can delete them from the shared broker.
// Order matters in a test: fingerprints are peeked before the transfer, draining empties a queue
// for good and so comes after it, and the transfer log lines are read once no more calls are to be
// made.
struct Progress {
    std::uint64_t done { 0 };
    std::uint64_t total { 0 };
    bool operator==(Progress const&) const = default;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// Progress. Without it a failed comparison would print the raw bytes of the two counters; with it,
// a vector of events reads like 0/4, 3/4.
void PrintTo(Progress const& progress, std::ostream* out) { *out << progress.done << "/" << progress.total; }

// The answer a transfer should give, built whole so that one comparison covers every counter.
// result_of(3, 7, 0, 1) means three messages moved, seven looked at and put back because they were
// not chosen, no copy refused, and one chosen fingerprint not met in the queue.
JsonValue result_of(std::uint64_t done, std::uint64_t skipped, std::uint64_t failed, std::uint64_t missing, bool cancelled = false)
{
    return JsonValue::object({ { "done", done }, { "skipped", skipped }, { "failed", failed }, { "missing", missing }, { "cancelled", cancelled } });
}

JsonValue queue_target(std::string_view queue) { return JsonValue::object({ { "kind", "queue" }, { "queue", queue } }); }
// The routing key is written even when it is empty: an exchange target without `routingKey` is
// turned down while the arguments are read, before any transfer starts.
JsonValue exchange_target(std::string_view exchange, std::string_view routing_key)
{
    return JsonValue::object({ { "kind", "exchange" }, { "exchange", exchange }, { "routingKey", routing_key } });
}
// For the kinds that need nothing beyond their name, "discard" and "origin".
JsonValue kind_target(std::string_view kind) { return JsonValue::object({ { "kind", kind } }); }

// Bodies "{prefix}0", "{prefix}1", ...
std::vector<std::string> numbered(std::string_view prefix, std::size_t count)
{
    std::vector<std::string> bodies;
    for (std::size_t index = 0; index < count; ++index)
        bodies.push_back(fmt::format("{}{}", prefix, index));
    return bodies;
}

// Every message gets the same properties, so tests that must tell messages apart do it by body.
std::vector<OutgoingMessage> outgoing(std::vector<std::string> const& bodies, MessageProperties const& properties = {})
{
    std::vector<OutgoingMessage> messages;
    for (auto const& body : bodies)
        messages.push_back(OutgoingMessage { body, properties });
    return messages;
}

std::vector<std::string> bodies_of(std::vector<ReceivedMessage> const& messages)
{
    std::vector<std::string> bodies;
    for (auto const& message : messages)
        bodies.push_back(message.body());
    return bodies;
}

// Properties as JSON text, made by the program's own record conversion, so that an original and
// its copy can be compared as strings. Exchange, routing key and the redelivered flag lie outside
// this text; tests that care about them read them from view().
std::string properties_of(ReceivedMessage const& message)
{
    auto const record = delivery_to_record(message.view(), default_payload_truncate);
    return write_json(*record.find("properties"));
}

class TransferTest : public BrokerInvokeTest {
protected:
    // With no peer there is no broker to clean up and peer() can't be used, so it stops at once.
    // Otherwise the test's own connection goes first, so that it holds no channel on the queues
    // being deleted. Queues and users must go without error; the reply to deleting an exchange is
    // not checked.
    void TearDown() override
    {
        if (!m_peer)
            return;
        m_amqp.reset();
        for (auto const& queue : m_queues)
            EXPECT_TRUE(delete_queue(peer(), "/", queue));
        for (auto const& exchange : m_exchanges)
            management_call(peer(), "DELETE", "/api/exchanges/%2F/" + path_segment(exchange));
        for (auto const& user : m_users)
            EXPECT_TRUE(delete_user(peer(), user));
    }

    // One connection for the whole test, opened at first use. A failed connection is recorded as a
    // test failure at each call, but the client is still returned: googletest's ASSERT macros
    // can't be used in a function that returns a value.
    AmqpTestClient& amqp()
    {
        if (!m_amqp)
            m_amqp = std::make_unique<AmqpTestClient>(peer());
        EXPECT_TRUE(m_amqp->connected()) << m_amqp->failure();
        return *m_amqp;
    }

    // A classic queue of this test in "/", removed afterwards.
    std::string make_queue(std::string_view prefix, FieldTable const& arguments = {})
    {
        // Names are unique for each call, so leftovers of another run on the same broker can't be
        // mistaken for this test's messages. The name is noted for TearDown even when declaring
        // fails, because the check above it doesn't stop the function.
        auto name = unique_name(prefix);
        EXPECT_TRUE(amqp().declare_queue(name, QueueType::Classic, arguments));
        m_queues.push_back(name);
        return name;
    }

    std::string make_exchange(std::string_view prefix, std::string_view type = "direct")
    {
        auto name = unique_name(prefix);
        // %2F is the default virtual host "/" encoded for the path. The management API answers 201
        // for a new exchange and 204 for one that was already there, and both are accepted.
        auto const reply = management_call(peer(), "PUT", "/api/exchanges/%2F/" + path_segment(name), fmt::format(R"({{"type":"{}","durable":true}})", type));
        EXPECT_TRUE(reply.status == 201 || reply.status == 204) << reply.status << " " << reply.body;
        m_exchanges.push_back(name);
        return name;
    }

    void bind(std::string_view exchange, std::string_view queue, std::string_view routing_key)
    {
        auto const reply = management_call(peer(), "POST", fmt::format("/api/bindings/%2F/e/{}/q/{}", path_segment(exchange), path_segment(queue)),
            write_json(JsonValue::object({ { "routing_key", routing_key } })));
        EXPECT_EQ(reply.status, 201) << reply.body;
    }

    void unbind(std::string_view exchange, std::string_view queue, std::string_view routing_key)
    {
        // The last path segment is the binding's properties key. For a binding without arguments
        // that is its routing key, which is why the key can be used here directly. An empty
        // routing key is written differently there, so this helper is for non-empty keys.
        auto const reply = management_call(peer(), "DELETE",
            fmt::format("/api/bindings/%2F/e/{}/q/{}/{}", path_segment(exchange), path_segment(queue), path_segment(routing_key)));
        EXPECT_EQ(reply.status, 204) << reply.body;
    }

    // Publishes to the default exchange, which routes by queue name, so no binding is needed. The
    // bodies go in one after another and therefore sit in the queue in vector order; the tests on
    // selection, limits and remaining order count on that.
    std::string queue_with(std::string_view prefix, std::vector<std::string> const& bodies, MessageProperties const& properties = {})
    {
        auto queue = make_queue(prefix);
        if (!bodies.empty()) {
            EXPECT_TRUE(amqp().publish_all("", queue, outgoing(bodies, properties)));
        }
        return queue;
    }

    // The name is the profile's name, which the log puts in brackets after the transfer's
    // description. A test that passes another name here must pass the same one to info_line.
    std::string admin_session(std::string_view name = "xfer") { return connected(save(admin_input(name))); }

    // With neither `select` nor `limit` the transfer takes the whole queue. Tests add one of them
    // with set() afterwards.
    static JsonObject input_for(std::string_view queue, JsonValue target)
    {
        return with({}, { { "vhost", "/" }, { "queue", queue }, { "target", std::move(target) } });
    }

    // The execution id stands beside `input`, not inside it. It is what progress events carry and
    // what cancel_task takes, so a test that looks at events or cancels has to choose the id
    // itself.
    static JsonObject arguments_for(std::string_view session, std::string_view execution, JsonObject input)
    {
        return with({}, { { "sessionId", session }, { "executionId", execution }, { "input", JsonValue(std::move(input)) } });
    }

    // Runs one transfer under `execution` and answers its answer line.
    JsonValue transfer(std::string_view session, JsonObject input, std::string_view execution)
    {
        return call("transfer_messages", arguments_for(session, execution, std::move(input)));
    }

    // The same under a fresh execution id, when the events don't matter.
    JsonValue transfer(std::string_view session, JsonObject input) { return transfer(session, std::move(input), unique_name("execution")); }

    // Every "transfer-progress" payload written so far, in order.
    std::vector<JsonValue> all_progress_events()
    {
        // Answers and events share one output stream, so lines that are not progress events are
        // passed over. The output is read afresh at each call and holds what has been written up
        // to then; tests take the transfer's answer first, so that its last event is already
        // there.
        std::vector<JsonValue> events;
        for (auto const& line : lines_of(invoke().output())) {
            auto const parsed = parse(line);
            if (member(parsed, "event") == JsonValue("transfer-progress"))
                events.push_back(member(parsed, "payload"));
        }
        return events;
    }

    // The progress of one execution, in order; each event's shape is checked on the way.
    std::vector<Progress> progress_of(std::string_view execution)
    {
        std::vector<Progress> found;
        for (auto const& event : all_progress_events()) {
            if (member(event, "executionId") != JsonValue(execution))
                continue;
            EXPECT_EQ(keys_of(event), (std::vector<std::string> { "executionId", "done", "total" })) << write_json(event);
            // A value that is no number, or not an unsigned one, becomes empty and fails the check
            // below. It still goes into the list as 0, so that the number of events stays right
            // and a later comparison shows the whole sequence.
            auto const done = member(event, "done").is_number() ? member(event, "done").as_number().as_unsigned() : std::nullopt;
            auto const total = member(event, "total").is_number() ? member(event, "total").as_number().as_unsigned() : std::nullopt;
            EXPECT_TRUE(done && total) << write_json(event);
            found.push_back(Progress { done.value_or(0), total.value_or(0) });
        }
        return found;
    }

    // Takes every message out of the queue, in queue order.
    std::vector<ReceivedMessage> drain(std::string_view queue)
    {
        // Fetches and acknowledges one message at a time until the broker answers that the queue
        // is empty. It doesn't wait for messages still on their way: where they may arrive late, a
        // test first calls wait_for_queue_messages. After an error it reports a failure and
        // returns what it has.
        std::vector<ReceivedMessage> messages;
        while (true) {
            auto message = amqp().get(queue, Settle::Ack);
            EXPECT_FALSE(message.is_error()) << (message.is_error() ? message.error().text : "");
            if (message.is_error() || !message.value())
                return messages;
            messages.push_back(std::move(*message.value()));
        }
    }

    std::vector<std::string> drained_bodies(std::string_view queue) { return bodies_of(drain(queue)); }

    // Body → fingerprint of the first `count` messages of the queue, peeked through get_messages.
    std::map<std::string, std::string> fingerprints(std::string_view session, std::string_view queue, std::uint32_t count)
    {
        // Requeueing puts the messages back for the transfer to find, but the broker marks them
        // redelivered from then on. A fingerprint taken here can match later only because that
        // mark plays no part in it.
        auto const items = ok(call("get_messages",
            with({}, { { "sessionId", session }, { "vhost", "/" }, { "queue", queue }, { "count", JsonValue(std::uint64_t { count }) }, { "requeue", true } })));
        std::map<std::string, std::string> found;
        if (!items.is_array())
            return found;
        for (auto const& item : items.as_array())
            found[member(item, "payload").as_string()] = member(item, "fingerprint").as_string();
        // The body is the key, so two messages with equal bodies would share one entry and fail
        // this count. Queues used here need distinct bodies, as numbered() makes them.
        EXPECT_EQ(found.size(), count);
        return found;
    }

    // The exact line a finished transfer logs. For ten messages discarded from a queue q under the
    // profile xfer it is "INFO  [commands] transfer Discard from q in / [xfer]: 10 done, 0
    // skipped, 0 failed, 0 missing", with " (cancelled)" added after a cancel. `description` holds
    // the target, the source and the virtual host.
    std::string info_line(std::string_view description, std::string_view profile, JsonValue const& result) const
    {
        auto const count = [&](std::string_view key) { return *member(result, key).as_number().as_unsigned(); };
        return fmt::format("INFO  [commands] transfer {} [{}]: {} done, {} skipped, {} failed, {} missing{}", description, profile, count("done"), count("skipped"),
            count("failed"), count("missing"), member(result, "cancelled") == JsonValue(true) ? " (cancelled)" : "");
    }

    // The transfer lines of the log, once the process has ended.
    std::vector<std::string> transfer_lines()
    {
        // The text searched for follows the bracketed category at any level, so it finds the INFO
        // line of a finished transfer as well as the WARN line of a failed one. An empty answer
        // therefore means that neither was written.
        std::vector<std::string> found;
        for (auto const& line : log_lines()) {
            if (line.find("] transfer ") != std::string::npos)
                found.push_back(line);
        }
        return found;
    }

    std::unique_ptr<AmqpTestClient> m_amqp;
    std::vector<std::string> m_queues;
    std::vector<std::string> m_exchanges;
    std::vector<std::string> m_users;
};

TEST_F(TransferTest, SelectionTakesTheChosenFingerprintsAndReturnsTheRestInOrder)
{
    auto const source = queue_with("xfer-select", numbered("s", 10));
    auto const destination = make_queue("xfer-select-to");
    auto const session = admin_session();
    // The fingerprints come from the same session and the same command the interface uses, not
    // from a calculation in the test, so this also shows that get_messages and the transfer agree
    // on them.
    auto const prints = fingerprints(session, source, 10);
    ASSERT_EQ(prints.size(), 10u);

    // A duplicate counts once; a fingerprint never met is missing, so the whole queue is examined.
    auto const execution = unique_name("execution");
    auto input = input_for(source, queue_target(destination));
    // Five entries but four different fingerprints, one of which belongs to no message. The three
    // that exist are moved, the other seven of the ten messages are skipped, and the fourth
    // fingerprint is missing.
    input.set("select", JsonArray { prints.at("s2"), prints.at("s5"), prints.at("s5"), prints.at("s7"), "00000000000000000000" });
    auto const first = ok(transfer(session, input, execution));
    EXPECT_EQ(keys_of(first), (std::vector<std::string> { "done", "skipped", "failed", "missing", "cancelled" }));
    EXPECT_EQ(first, result_of(3, 7, 0, 1));
    auto const events = progress_of(execution);
    ASSERT_GE(events.size(), 2u);
    // For a selection the total is the number of different fingerprints, not of messages in the
    // queue. With one of them missing the last event stays at 3 of 4.
    EXPECT_EQ(events.front(), (Progress { 0, 4 }));
    EXPECT_EQ(events.back(), (Progress { 3, 4 }));

    // Once every fingerprint is found the transfer stops: s9 behind it was never examined and is not skipped.
    input.set("select", JsonArray { prints.at("s8") });
    auto const second = ok(transfer(session, input));
    // The source now holds s0, s1, s3, s4, s6, s8 and s9. The five ahead of s8 are looked at and
    // skipped, s8 moves, and that ends the search.
    EXPECT_EQ(second, result_of(1, 5, 0, 0));

    // Skipped messages were delivered to the transfer and given back, so this checks that they
    // returned to their old places, both after a full pass and after one that stopped early.
    EXPECT_EQ(drained_bodies(source), (std::vector<std::string> { "s0", "s1", "s3", "s4", "s6", "s9" }));
    EXPECT_EQ(drained_bodies(destination), (std::vector<std::string> { "s2", "s5", "s7", "s8" }));
    auto const description = fmt::format("Queue {{ queue: \"{}\" }} from {} in /", destination, source);
    EXPECT_EQ(transfer_lines(), (std::vector<std::string> { info_line(description, "xfer", first), info_line(description, "xfer", second) }));
}

TEST_F(TransferTest, ALimitTakesOnlyThatManyAndLeavesTheRestInOrder)
{
    auto const source = queue_with("xfer-limit", numbered("d", 100));
    auto const session = admin_session();
    auto const execution = unique_name("execution");
    auto input = input_for(source, kind_target("discard"));
    input.set("limit", 10);
    EXPECT_EQ(ok(transfer(session, input, execution)), result_of(10, 0, 0, 0));
    // The total is the limit, not the queue's 100 messages. Ten messages are done well within one
    // progress interval, so just the first and the last event are expected.
    EXPECT_EQ(progress_of(execution), (std::vector<Progress> { { 0, 10 }, { 10, 10 } }));

    auto expected = numbered("d", 100);
    // A limit takes from the head of the queue: d0 to d9 are gone and d10 is now first.
    expected.erase(expected.begin(), expected.begin() + 10);
    EXPECT_EQ(drained_bodies(source), expected);
    EXPECT_EQ(transfer_lines(), std::vector<std::string> { info_line(fmt::format("Discard from {} in /", source), "xfer", result_of(10, 0, 0, 0)) });
}

// Every acknowledgement lets the broker hand out one more message, so those past the limit would otherwise come
// back to the queue marked redelivered.
TEST_F(TransferTest, MessagesBeyondALimitAreNeverDelivered)
{
    auto const destination = make_queue("xfer-limit-to");
    auto const session = admin_session();
    struct Case {
        std::size_t messages;
        std::uint64_t limit;
    };
    // Under the prefetch of 500, and past it, where the last 500 acknowledgements wait for the consumer's cancel.
    for (auto const sizes : { Case { 100, 10 }, Case { 1000, 700 } }) {
        for (auto const& target : { kind_target("discard"), queue_target(destination) }) {
            SCOPED_TRACE(fmt::format("{} of {} to {}", sizes.limit, sizes.messages, write_json(target)));
            // A fresh source for each run, and one that nothing has read before. A redelivered
            // mark found below can then come only from the transfer itself. With 1000 messages and
            // a limit of 700, the 300 that remain must all be unmarked.
            auto const source = queue_with("xfer-limit", numbered("d", sizes.messages));
            auto input = input_for(source, target);
            input.set("limit", sizes.limit);
            EXPECT_EQ(ok(transfer(session, input)), result_of(sizes.limit, 0, 0, 0));
            auto const rest = drain(source);
            EXPECT_EQ(rest.size(), sizes.messages - sizes.limit);
            for (auto const& message : rest)
                EXPECT_FALSE(message.view().redelivered) << message.body();
        }
    }
}

TEST_F(TransferTest, NothingToTakeAnswersZeroesAndAnEmptySelectionStillReports)
{
    auto const full = queue_with("xfer-nothing", numbered("n", 3));
    auto const empty = make_queue("xfer-empty");
    auto const destination = make_queue("xfer-nothing-to");
    auto const session = admin_session();
    struct Case {
        char const* name;
        std::string queue;
        // Absent and empty are different here. Without `select` every message is chosen, while an
        // empty array chooses none, so the case must be able to say which of the two it sends.
        std::optional<JsonValue> select;
        std::optional<JsonValue> limit;
        JsonValue result;
        std::vector<Progress> events;
    };
    // An empty event list means that consuming did not begin: the answer is known from the limit
    // or from the queue being empty. The empty selection does begin, and so reports a first and a
    // last event, both 0 of 0.
    Case const cases[] = {
        { "limit 0", full, std::nullopt, JsonValue(0), result_of(0, 0, 0, 0), {} },
        { "empty queue", empty, std::nullopt, std::nullopt, result_of(0, 0, 0, 0), {} },
        // Nothing is consumed from an empty queue, so a chosen fingerprint is simply missing.
        { "selection on an empty queue", empty, JsonValue(JsonArray { "0123456789abcdef0123" }), std::nullopt, result_of(0, 0, 0, 1), {} },
        // Consuming starts and stops at once.
        { "empty selection", full, JsonValue(JsonArray {}), std::nullopt, result_of(0, 0, 0, 0), { { 0, 0 }, { 0, 0 } } },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        auto input = input_for(test.queue, queue_target(destination));
        if (test.select)
            input.set("select", *test.select);
        if (test.limit)
            input.set("limit", *test.limit);
        auto const execution = unique_name("execution");
        EXPECT_EQ(ok(transfer(session, input, execution)), test.result);
        EXPECT_EQ(progress_of(execution), test.events);
    }
    // The cases share this queue, so one check after the loop covers them all: a message taken,
    // lost or moved out of place by any of them would show here or in the destination.
    EXPECT_EQ(drained_bodies(full), numbered("n", 3));
    EXPECT_TRUE(drain(destination).empty());
}

TEST_F(TransferTest, EachTargetCarriesTheMessageUnchanged)
{
    auto const destination = make_queue("xfer-target-to");
    auto const exchange = make_exchange("xfer-target-x");
    bind(exchange, destination, "route");
    auto const session = admin_session();

    // The headers mix text, integers of two widths, and a table inside an array, so that a copy
    // which flattened a nested value or changed it would differ in the comparison below.
    MessageProperties properties;
    properties.content_type = "application/json";
    properties.content_encoding = "identity";
    properties.headers = FieldTable {
        { "tenant", FieldValue::text("north") },
        { "attempt", FieldValue::i32(3) },
        { "trace", FieldValue::array({ FieldValue::text("a"), FieldValue::table({ { "hop", FieldValue::i64(2) } }) }) },
    };
    properties.delivery_mode = 2;
    properties.priority = 4;
    properties.correlation_id = "c-9";
    properties.reply_to = "replies";
    // Milliseconds, so ten minutes: long enough that neither the original nor its copy expires
    // while the test runs.
    properties.expiration = "600000";
    properties.message_id = "m-9";
    properties.timestamp = 1700000001;
    properties.type = "order.paid";
    // The broker accepts a user_id only if it names the user of the publishing connection, unless
    // that user may impersonate. The message is published twice, by the test and by the transfer,
    // so the name must suit both.
    properties.user_id = peer().admin_user;
    properties.app_id = "billing";

    struct Case {
        char const* name;
        JsonValue target;
        std::string description;
        // Where the copies are read back, or none when they go nowhere.
        bool delivered;
        std::string exchange;
        std::string routing_key;
    };
    Case const cases[] = {
        { "queue", queue_target(destination), fmt::format("Queue {{ queue: \"{}\" }}", destination), true, "", destination },
        { "exchange", exchange_target(exchange, "route"), fmt::format("Exchange {{ exchange: \"{}\", routing_key: \"route\" }}", exchange), true, exchange, "route" },
        { "default exchange", exchange_target("", destination), fmt::format("Exchange {{ exchange: \"\", routing_key: \"{}\" }}", destination), true, "", destination },
        { "discard", kind_target("discard"), "Discard", false, "", "" },
    };
    std::vector<std::string> expected_lines;
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        auto const source = make_queue("xfer-target");
        ASSERT_TRUE(amqp().publish("", source, "{\"total\":12}", properties));
        // The second body is not valid UTF-8 and contains a zero byte; the explicit length keeps
        // the string from ending there. It has no properties set, so the copy must not gain any
        // either.
        ASSERT_TRUE(amqp().publish("", source, std::string("\xFF\x00\x01", 3)));
        // Reads what the source really holds and puts it back, so that copies are compared with
        // messages that came through the broker the same way, not with the values set above.
        auto originals = amqp().consume(source, 2, ConsumeOptions { {}, Settle::Requeue });
        ASSERT_FALSE(originals.is_error()) << originals.error().text;
        ASSERT_EQ(originals.value().size(), 2u);

        auto const result = ok(transfer(session, input_for(source, test.target)));
        EXPECT_EQ(result, result_of(2, 0, 0, 0));
        expected_lines.push_back(info_line(fmt::format("{} from {} in /", test.description, source), "xfer", result));
        EXPECT_TRUE(drain(source).empty());
        if (!test.delivered)
            continue;
        // The destination is emptied in every case that delivers, so the next one starts from
        // nothing and a count of two belongs to it alone.
        auto const copies = drain(destination);
        ASSERT_EQ(copies.size(), 2u);
        for (std::size_t index = 0; index < 2; ++index) {
            EXPECT_EQ(copies[index].body(), originals.value()[index].body());
            EXPECT_EQ(properties_of(copies[index]), properties_of(originals.value()[index]));
            // A queue target is published through the default exchange with the queue's name as
            // routing key, so its copies show an empty exchange. The original's own exchange and
            // key are not kept on the copy.
            EXPECT_EQ(copies[index].view().exchange, test.exchange);
            EXPECT_EQ(copies[index].view().routing_key, test.routing_key);
        }
    }
    EXPECT_EQ(transfer_lines(), expected_lines);
}

// The broker makes the x-death headers here: messages rejected or expired from queues with a dead-letter
// exchange that leads to the source queue, one of them dead-lettered twice.
TEST_F(TransferTest, OriginReplaysDeadLetteredMessagesToTheirFirstDeadLettering)
{
    auto const dead = make_queue("xfer-dead");
    auto const dead_letters = make_exchange("xfer-dlx", "fanout");
    bind(dead_letters, dead, "");
    auto const to_dead = FieldTable { { "x-dead-letter-exchange", FieldValue::text(dead_letters) } };
    auto const origin = make_exchange("xfer-origin");
    auto const rejecting = make_queue("xfer-rejecting", to_dead);
    bind(origin, rejecting, "rejected");
    auto with_ttl = to_dead;
    // With a time to live of 0 a message expires on arrival unless a consumer takes it at once.
    // Nothing consumes from these queues, so the messages go straight on to the dead-letter
    // exchange.
    with_ttl.push_back({ "x-message-ttl", FieldValue::i32(0) });
    auto const expiring = make_queue("xfer-expiring", with_ttl);
    bind(origin, expiring, "expired");
    bind(origin, expiring, "message-expired");
    // Twice: rejected from the first hop, then expired from the second, whose dead-letter exchange leads on.
    auto const hops = make_exchange("xfer-hops", "fanout");
    auto const first_hop = make_queue("xfer-first-hop", FieldTable { { "x-dead-letter-exchange", FieldValue::text(hops) } });
    bind(origin, first_hop, "twice");
    // The path of "twice" is: origin to the first hop, rejected there; the hops exchange to this
    // queue, expired here; then the dead-letter exchange to the source. Its x-death header
    // therefore tells of two queues, and a replay has to choose between them.
    auto const second_hop = make_queue("xfer-second-hop", with_ttl);
    bind(hops, second_hop, "");

    ASSERT_TRUE(amqp().publish_all(origin, "rejected", outgoing({ "rejected-1", "rejected-2" })));
    ASSERT_TRUE(amqp().publish(origin, "twice", "twice"));
    for (auto const& queue : { rejecting, first_hop }) {
        // Rejecting without requeueing is what makes the broker dead-letter a message, and this
        // must come before the wait below. Two messages are waiting in the first queue and one in
        // the first hop.
        auto rejected = amqp().consume(queue, queue == rejecting ? 2 : 1, ConsumeOptions { {}, Settle::Reject });
        ASSERT_FALSE(rejected.is_error()) << rejected.error().text;
    }
    ASSERT_TRUE(amqp().publish(origin, "expired", "expired"));
    MessageProperties short_lived;
    short_lived.expiration = "0";
    short_lived.message_id = "short-lived";
    ASSERT_TRUE(amqp().publish(origin, "message-expired", "message-expired", short_lived));
    ASSERT_TRUE(amqp().publish("", dead, "never-dead-lettered"));
    // Two rejected, one dead-lettered twice, two expired and one published directly make six. The
    // broker passes dead letters on in its own time, so the test has to wait for them before it
    // reads the queue.
    ASSERT_TRUE(wait_for_queue_messages(peer(), "/", dead, 6));

    // What the broker wrote, to compare the copies with.
    std::map<std::string, std::string> dead_lettered;
    {
        auto messages = amqp().consume(dead, 6, ConsumeOptions { {}, Settle::Requeue });
        ASSERT_FALSE(messages.is_error()) << messages.error().text;
        for (auto const& message : messages.value())
            dead_lettered[message.body()] = properties_of(message);
    }
    ASSERT_EQ(dead_lettered.size(), 6u);
    EXPECT_NE(dead_lettered["twice"].find("\"x-death\":[{"), std::string::npos) << dead_lettered["twice"];
    // The broker takes the expiration property away when it dead-letters a message, or the message
    // could expire again in the queue it lands in. The quotes in the search matter: x-death keeps
    // the old value under "original-expiration", which must not count as a match.
    EXPECT_EQ(dead_lettered["message-expired"].find("\"expiration\""), std::string::npos) << dead_lettered["message-expired"];

    // The expiring queue would only expire the copies again: its routes now lead to a queue that keeps them.
    auto const landing = make_queue("xfer-landing");
    for (auto const* key : { "expired", "message-expired" }) {
        unbind(origin, expiring, key);
        bind(origin, landing, key);
    }

    auto const session = admin_session();
    auto const result = ok(transfer(session, input_for(dead, kind_target("origin"))));
    // The message published straight to the queue has no x-death header and so no origin to go
    // back to. It counts as failed without ending the transfer, and the other five are moved.
    EXPECT_EQ(result, result_of(5, 0, 1, 0));

    struct Landing {
        std::string queue;
        std::vector<std::string> bodies;
        // Empty when the key is not checked: two messages with different keys land in the same
        // queue there.
        std::string routing_key;
    };
    Landing const landings[] = {
        { rejecting, { "rejected-1", "rejected-2" }, "rejected" },
        { landing, { "expired", "message-expired" }, "" },
        // The first dead-lettering, not the latest: back to the first hop, not through the hops exchange.
        { first_hop, { "twice" }, "twice" },
        { second_hop, {}, "" },
    };
    for (auto const& place : landings) {
        SCOPED_TRACE(place.queue);
        auto const copies = drain(place.queue);
        EXPECT_EQ(bodies_of(copies), place.bodies);
        for (auto const& copy : copies) {
            EXPECT_EQ(copy.view().exchange, origin);
            if (!place.routing_key.empty()) {
                EXPECT_EQ(copy.view().routing_key, place.routing_key);
            }
            // The replayed copy still carries the x-death header and everything else the broker
            // wrote, with nothing added or removed.
            EXPECT_EQ(properties_of(copy), dead_lettered[copy.body()]);
        }
    }
    // A copy of "twice" sent through the hops exchange would expire in the second hop and come
    // back here. Finding just the message without an origin shows that none had returned that way.
    EXPECT_EQ(drained_bodies(dead), std::vector<std::string> { "never-dead-lettered" });
    EXPECT_EQ(transfer_lines(), std::vector<std::string> { info_line(fmt::format("Origin from {} in /", dead), "xfer", result) });
}

TEST_F(TransferTest, CopiesTheBrokerReturnsOrRefusesStayInTheSource)
{
    auto const unbound = make_exchange("xfer-unbound");
    // One message fills this queue, and with reject-publish the broker then refuses a new one
    // instead of dropping the oldest. That is a negative confirmation, whereas the other two cases
    // have no queue to route to.
    auto const full = make_queue("xfer-full", FieldTable { { "x-max-length", FieldValue::i32(1) }, { "x-overflow", FieldValue::text("reject-publish") } });
    ASSERT_TRUE(amqp().publish("", full, "already"));
    auto const session = admin_session();

    struct Case {
        char const* name;
        JsonValue target;
        std::string description;
    };
    Case const cases[] = {
        { "no binding", exchange_target(unbound, "nowhere"), fmt::format("Exchange {{ exchange: \"{}\", routing_key: \"nowhere\" }}", unbound) },
        { "default exchange, empty key", exchange_target("", ""), "Exchange { exchange: \"\", routing_key: \"\" }" },
        { "queue at its length limit", queue_target(full), fmt::format("Queue {{ queue: \"{}\" }}", full) },
    };
    std::vector<std::string> expected_lines;
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        auto const source = queue_with("xfer-refused", numbered("r", 3));
        auto const result = ok(transfer(session, input_for(source, test.target)));
        // Each refused copy is counted by itself and the transfer still answers normally. Nothing
        // was removed from the source, so the three messages are checked to be there in their old
        // order.
        EXPECT_EQ(result, result_of(0, 0, 3, 0));
        expected_lines.push_back(info_line(fmt::format("{} from {} in /", test.description, source), "xfer", result));
        EXPECT_EQ(drained_bodies(source), numbered("r", 3));
    }
    EXPECT_EQ(drained_bodies(full), std::vector<std::string> { "already" });
    EXPECT_EQ(transfer_lines(), expected_lines);
}

TEST_F(TransferTest, AnExchangeThatDoesNotExistFailsTheTransferAndLosesNothing)
{
    auto const source = queue_with("xfer-no-exchange", numbered("x", 5));
    auto const session = admin_session();
    auto const missing_exchange = unique_name("xfer-missing");
    // Publishing to an exchange that doesn't exist is a channel error in AMQP, not the refusal of
    // one message. The transfer therefore ends with an error instead of counting failed copies,
    // and the deliveries it hadn't acknowledged go back to the queue.
    auto const failure = error(transfer(session, input_for(source, exchange_target(missing_exchange, "k"))));
    EXPECT_TRUE(failure.starts_with("AMQP: ")) << failure;
    EXPECT_NE(failure.find("NOT_FOUND"), std::string::npos) << failure;
    EXPECT_EQ(drained_bodies(source), numbered("x", 5));
    auto const lines = log_lines();
    EXPECT_TRUE(starting_with(lines, "INFO  [commands] transfer").empty());
    // The warning ends with the very text the caller was given, and it is the one problem logged.
    // No INFO line with counts may stand beside it.
    EXPECT_EQ(problems(lines),
        std::vector<std::string> { fmt::format("WARN  [logging] transfer Exchange {{ exchange: \"{}\", routing_key: \"k\" }} from {} in / [xfer] failed: {}", missing_exchange,
            source, failure) });
}

// A copy naming another user in user_id is refused by the broker unless the transfer's user may impersonate.
TEST_F(TransferTest, ACopyForAnotherUserNeedsTheImpersonatorTag)
{
    auto const impersonator = unique_name("xfer-impersonator");
    auto const password = unique_name("password");
    // The management tag lets this user open a session that talks to the management API;
    // impersonator lets its messages name somebody else in user_id.
    ASSERT_TRUE(create_user(peer(), impersonator, password, "management,impersonator"));
    m_users.push_back(impersonator);
    ASSERT_TRUE(set_permissions(peer(), "/", impersonator, ".*", ".*", ".*"));
    auto const source = make_queue("xfer-user");
    auto const destination = make_queue("xfer-user-to");
    MessageProperties someone_else;
    someone_else.user_id = unique_name("someone-else");
    {
        // The messages can't be put into the source over the fixture's own connection, because the
        // broker checks user_id on that publish too. The block closes this connection before the
        // transfers begin.
        AmqpTestClient as_impersonator(peer(), "/", impersonator, password);
        ASSERT_TRUE(as_impersonator.connected()) << as_impersonator.failure();
        ASSERT_TRUE(as_impersonator.publish_all("", source, outgoing(numbered("u", 2), someone_else)));
    }

    // The administrator has no impersonator tag: the copies fail and stay, the transfer itself does not.
    auto const admin = admin_session();
    auto const refused = ok(transfer(admin, input_for(source, queue_target(destination))));
    // RabbitMQ answers a user_id it doesn't accept by closing the channel, not by refusing the
    // single message. Two failed and no error means that the transfer has to get over this and
    // still account for each message. Both stay in the source, where the second transfer finds
    // them.
    EXPECT_EQ(refused, result_of(0, 0, 2, 0));

    auto input = admin_input("impersonating");
    input.set("username", impersonator);
    input.set("password", password);
    auto const impersonating = connected(save(std::move(input)));
    auto const moved = ok(transfer(impersonating, input_for(source, queue_target(destination))));
    EXPECT_EQ(moved, result_of(2, 0, 0, 0));

    EXPECT_TRUE(drain(source).empty());
    auto const copies = drain(destination);
    EXPECT_EQ(bodies_of(copies), numbered("u", 2));
    for (auto const& copy : copies)
        EXPECT_NE(properties_of(copy).find(fmt::format("\"user_id\":\"{}\"", *someone_else.user_id)), std::string::npos) << properties_of(copy);
    auto const description = fmt::format("Queue {{ queue: \"{}\" }} from {} in /", destination, source);
    EXPECT_EQ(transfer_lines(), (std::vector<std::string> { info_line(description, "xfer", refused), info_line(description, "impersonating", moved) }));
}

TEST_F(TransferTest, RefusalsComeBeforeAnythingRunsAndWriteNoLine)
{
    auto const source = queue_with("xfer-refusals", numbered("k", 2));
    auto const destination = make_queue("xfer-refusals-to");
    auto watcher = admin_input("watcher");
    watcher.set("username", peer().monitor_user);
    watcher.set("password", peer().monitor_password);
    watcher.set("advanced", JsonValue::object({ { "readOnly", true } }));
    // Saved from a copy, because `watcher` is changed below and saved again as a second profile.
    // The first session keeps the name and the AMQP setting it was opened with.
    auto const read_only = connected(save(watcher));
    // A read-only profile is refused as such even with AMQP off.
    watcher.set("name", "watcher without amqp");
    watcher.set("amqp", JsonValue::object({ { "enabled", false }, { "port", peer().amqp_port } }));
    auto const read_only_off = connected(save(watcher));
    auto off_input = admin_input("amqp off");
    off_input.set("amqp", JsonValue::object({ { "enabled", false }, { "port", peer().amqp_port } }));
    auto const off = connected(save(std::move(off_input)));

    std::string const refusal = "\"watcher\" is read-only: messages can't be moved or deleted on it";
    struct Case {
        char const* name;
        std::string session;
        JsonValue target;
        std::string text;
    };
    // The cases fix the order of the checks as well as their texts: a session must exist, and a
    // read-only profile is named as the reason before AMQP being off is. Each target kind is
    // tried, since even a discard changes the source.
    Case const cases[] = {
        { "read-only, queue", read_only, queue_target(destination), refusal },
        { "read-only, exchange", read_only, exchange_target("", destination), refusal },
        { "read-only, origin", read_only, kind_target("origin"), refusal },
        { "read-only, discard", read_only, kind_target("discard"), refusal },
        { "read-only without AMQP", read_only_off, kind_target("discard"), "\"watcher without amqp\" is read-only: messages can't be moved or deleted on it" },
        { "AMQP off", off, kind_target("discard"),
            "invalid input: This needs AMQP access, which is off for this connection. Turn it on in the connection's Advanced settings." },
        { "unknown session", "no-such-session", kind_target("discard"), "session no-such-session is not connected" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(error(transfer(test.session, input_for(source, test.target))), test.text);
    }
    // These look back over all the cases together: no event, no message moved or removed, and no
    // line in the log. A refusal is told to the caller alone and is not logged as a warning
    // either.
    EXPECT_TRUE(all_progress_events().empty());
    EXPECT_EQ(drained_bodies(source), numbered("k", 2));
    EXPECT_TRUE(drain(destination).empty());
    EXPECT_TRUE(transfer_lines().empty());
    EXPECT_TRUE(problems(log_lines()).empty());
}

TEST_F(TransferTest, ProgressIsThrottledAndEachTransferReportsUnderItsOwnId)
{
    // Enough to take several progress intervals to move on any machine this runs on.
    std::size_t const count = 30000;
    auto const source = queue_with("xfer-progress", numbered("p", count));
    auto const destination = make_queue("xfer-progress-to");
    auto const small = queue_with("xfer-progress-small", numbered("q", 3));
    auto const session = admin_session();

    auto const large_execution = unique_name("execution");
    auto const small_execution = unique_name("execution");
    // Taken before the call is sent, so the measured time covers the whole transfer and more. The
    // bound on the number of events can then not be too tight.
    auto const started = std::chrono::steady_clock::now();
    // send() doesn't wait for the answer, so the second transfer is started while the large one
    // may still be running. That is what makes telling their events apart by execution id worth
    // checking.
    auto const large = invoke().send("transfer_messages", JsonValue(arguments_for(session, large_execution, input_for(source, queue_target(destination)))));
    auto const other = invoke().send("transfer_messages", JsonValue(arguments_for(session, small_execution, input_for(small, kind_target("discard")))));
    ASSERT_TRUE(large && other);
    auto const large_result = ok(invoke().answer(*large));
    auto const elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_EQ(large_result, result_of(count, 0, 0, 0));
    EXPECT_EQ(ok(invoke().answer(*other)), result_of(3, 0, 0, 0));

    auto const events = progress_of(large_execution);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), (Progress { 0, count }));
    EXPECT_EQ(events.back(), (Progress { count, count }));
    // The first and the last, and between them at least one but at most one per 200 ms of the whole call.
    EXPECT_GT(events.size(), 2u) << elapsed.count() << " ms";
    // If the call took 1150 ms, 1150 / 200 gives 5, so at most 7 events are allowed: five between
    // the first and the last.
    EXPECT_LE(events.size(), 2 + static_cast<std::size_t>(elapsed.count() / 200)) << elapsed.count() << " ms";
    for (std::size_t index = 1; index < events.size(); ++index) {
        EXPECT_LE(events[index].done, events[index].total);
        EXPECT_GE(events[index].done, events[index - 1].done);
    }
    EXPECT_EQ(progress_of(small_execution), (std::vector<Progress> { { 0, 3 }, { 3, 3 } }));
    // Counts events under any id: those of the large transfer and the two of the small one. One
    // more would mean an event under an id that nobody asked for.
    EXPECT_EQ(all_progress_events().size(), events.size() + 2);
    EXPECT_TRUE(wait_for_queue_messages(peer(), "/", destination, count));
}

TEST_F(TransferTest, CancelSettlesWhatWasSentAndLeavesTheRestInTheSource)
{
    std::size_t const count = 20000;
    auto const source = queue_with("xfer-cancel", numbered("c", count));
    auto const destination = make_queue("xfer-cancel-to");
    auto const session = admin_session("cancel");
    auto const execution = unique_name("execution");
    auto const running = invoke().send("transfer_messages", JsonValue(arguments_for(session, execution, input_for(source, queue_target(destination)))));
    ASSERT_TRUE(running);
    // The first progress event shows that the transfer is under way. Cancelling before that would
    // test something else: a task that may not have started yet.
    ASSERT_TRUE(invoke().wait_for_output(fmt::format("\"executionId\":\"{}\"", execution)));
    // cancel_task answers at once with null and tells nothing about the outcome. The counts come
    // in the transfer's own answer, which is read next.
    EXPECT_EQ(ok(call("cancel_task", with({}, { { "executionId", execution } }))), JsonValue());
    auto const result = ok(invoke().answer(*running));

    EXPECT_EQ(member(result, "cancelled"), JsonValue(true)) << write_json(result);
    // How far it gets depends on the machine, so the number is taken from the answer and
    // everything else is checked against it. It must be below 20000, or the cancel came too late
    // to show anything.
    auto const done = member(result, "done").as_number().as_unsigned().value_or(0);
    EXPECT_LT(done, count);
    EXPECT_EQ(result, result_of(done, 0, 0, 0, true));
    auto const events = progress_of(execution);
    ASSERT_FALSE(events.empty());
    // The last event agrees with the answer, and the total is still the whole queue: a cancel
    // doesn't lower it to what was done.
    EXPECT_EQ(events.back(), (Progress { done, count }));
    EXPECT_TRUE(wait_for_queue_messages(peer(), "/", destination, done));
    // Together the two queues must hold every message once: with 1200 done, 1200 at the
    // destination and 18800 here. The broker needs a moment to put back what the transfer had been
    // given, hence the wait.
    EXPECT_TRUE(wait_for_queue_messages(peer(), "/", source, count - done));
    auto const description = fmt::format("Queue {{ queue: \"{}\" }} from {} in /", destination, source);
    auto const lines = transfer_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], info_line(description, "cancel", result));
    EXPECT_TRUE(lines[0].ends_with(" (cancelled)")) << lines[0];
}

// The arguments are read before anything else: the dispatcher's texts, and no session is even looked up.
TEST_F(SessionInvokeTest, TransferArgumentTexts)
{
    struct Case {
        char const* name;
        JsonObject arguments;
        std::string_view text;
    };
    // Well formed in itself, so each case below spoils or leaves out one thing and its text can
    // come from that alone.
    auto const base = with({}, { { "vhost", "/" }, { "queue", "q" }, { "target", JsonValue::object({ { "kind", "discard" } }) } });
    // The session id belongs to no session. If a faulty argument got past the reading, the answer
    // would be that the session is not connected, and the comparison would fail.
    auto const arguments = [](JsonObject input_object) {
        return with({}, { { "sessionId", "no-such-session" }, { "executionId", "e" }, { "input", JsonValue(std::move(input_object)) } });
    };
    Case const cases[] = {
        { "negative limit", arguments(with(base, { { "limit", -1 } })),
            "invalid args `input` for command `transfer_messages`: invalid value: integer `-1`, expected u64" },
        { "fractional limit", arguments(with(base, { { "limit", 2.5 } })),
            "invalid args `input` for command `transfer_messages`: invalid type: floating point `2.5`, expected u64" },
        { "exchange without routing key", arguments(with(base, { { "target", JsonValue::object({ { "kind", "exchange" }, { "exchange", "x" } }) } })),
            "invalid args `input` for command `transfer_messages`: missing field `routingKey`" },
        { "unknown kind", arguments(with(base, { { "target", JsonValue::object({ { "kind", "move" } }) } })),
            "invalid args `input` for command `transfer_messages`: unknown variant `move`, expected one of `queue`, `exchange`, `origin`, `discard`" },
        { "no input", with({}, { { "sessionId", "no-such-session" }, { "executionId", "e" } }), "command transfer_messages missing required key input" },
        { "no execution id", with({}, { { "sessionId", "no-such-session" }, { "input", JsonValue(base) } }),
            "command transfer_messages missing required key executionId" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(error(call("transfer_messages", test.arguments)), test.text);
    }
    // Well formed, the same call gets as far as the session.
    EXPECT_EQ(error(call("transfer_messages", arguments(base))), "session no-such-session is not connected");
    EXPECT_TRUE(problems(log_lines()).empty());
}

}
}

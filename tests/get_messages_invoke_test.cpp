// get_messages through velmora-invoke against the test run's RabbitMQ node; the same messages read over AMQP
// with the test client show that both roads give one message the same fingerprint.
#include "rmq/amqp/message_record.h"
#include "support/amqp_test_client.h"
#include "support/session_invoke.h"

#include <algorithm>

namespace velmora {
namespace {

using namespace test_support;

class GetMessagesTest : public BrokerInvokeTest {
protected:
    void TearDown() override
    {
        for (auto const& queue : m_queues)
            EXPECT_TRUE(delete_queue(peer(), "/", queue));
    }

    AmqpTestClient& amqp()
    {
        if (!m_amqp)
            m_amqp = std::make_unique<AmqpTestClient>(peer());
        EXPECT_TRUE(m_amqp->connected()) << m_amqp->failure();
        return *m_amqp;
    }

    // A queue of this test in "/", removed afterwards.
    std::string make_queue(std::string_view prefix, QueueType type = QueueType::Classic)
    {
        auto name = unique_name(prefix);
        EXPECT_TRUE(amqp().declare_queue(name, type));
        m_queues.push_back(name);
        return name;
    }

    std::string admin_session() { return connected(save(admin_input("messages"))); }

    // `truncate`: absent when not given; JSON null is sent as null.
    JsonValue get_messages(std::string_view session, std::string_view queue, std::uint32_t count, bool requeue, std::optional<JsonValue> truncate = std::nullopt,
        std::string_view vhost = "/")
    {
        auto arguments = with({}, { { "sessionId", session }, { "vhost", vhost }, { "queue", queue }, { "count", JsonValue(std::uint64_t { count }) }, { "requeue", requeue } });
        if (truncate)
            arguments.set("truncate", *truncate);
        return call("get_messages", std::move(arguments));
    }

    // Takes every message out of the queue over AMQP and counts them.
    std::size_t take_all(std::string_view queue)
    {
        std::size_t count = 0;
        while (true) {
            auto message = amqp().get(queue, Settle::Ack);
            EXPECT_FALSE(message.is_error()) << (message.is_error() ? message.error().text : "");
            if (message.is_error() || !message.value())
                return count;
            ++count;
        }
    }

    std::unique_ptr<AmqpTestClient> m_amqp;
    std::vector<std::string> m_queues;
};

// Every basic property and a header of every kind RabbitMQ carries.
MessageProperties every_property(BrokerPeer const& peer)
{
    MessageProperties properties;
    properties.content_type = "text/plain";
    properties.content_encoding = "identity";
    properties.headers = FieldTable {
        { "bool", FieldValue::boolean(true) },
        { "i8", FieldValue::i8(-8) },
        { "u8", FieldValue::u8(8) },
        { "i16", FieldValue::i16(-16) },
        { "u16", FieldValue::u16(16) },
        { "i32", FieldValue::i32(-32) },
        { "u32", FieldValue::u32(32) },
        { "i64", FieldValue::i64(-64) },
        { "f32", FieldValue::f32(1.5f) },
        { "f64", FieldValue::f64(2.25) },
        { "decimal", FieldValue::decimal(2, 12345) },
        { "text", FieldValue::text("caf\xC3\xA9") },
        { "bytes", FieldValue::bytes("\x01\x02") },
        { "timestamp", FieldValue::timestamp(1700000000) },
        { "void", FieldValue::void_value() },
        { "array", FieldValue::array({ FieldValue::i32(1), FieldValue::array({ FieldValue::text("x") }), FieldValue::table({}) }) },
        { "table", FieldValue::table({ { "z", FieldValue::boolean(false) }, { "a", FieldValue::bytes("\xFF") } }) },
    };
    properties.delivery_mode = 2;
    properties.priority = 5;
    properties.correlation_id = "c-7";
    properties.reply_to = "replies";
    properties.expiration = "600000";
    properties.message_id = "m-1";
    properties.timestamp = 1700000000;
    properties.type = "order.created";
    properties.user_id = peer.admin_user;
    properties.app_id = "billing";
    properties.cluster_id = "never shown";
    return properties;
}

// Not UTF-8 from its first byte on, so that any cut of it stays binary.
std::string binary_body()
{
    std::string body(200, '\0');
    for (std::size_t index = 0; index < body.size(); ++index)
        body[index] = static_cast<char>(255 - index);
    return body;
}

// 100 characters of two bytes each.
std::string long_text()
{
    std::string text;
    for (int index = 0; index < 100; ++index)
        text += "\xC3\xA9";
    return text;
}

std::vector<std::string> payloads_of(JsonValue const& records)
{
    std::vector<std::string> payloads;
    if (!records.is_array())
        return payloads;
    for (auto const& record : records.as_array())
        payloads.push_back(member(record, "payload").is_string() ? member(record, "payload").as_string() : "");
    std::sort(payloads.begin(), payloads.end());
    return payloads;
}

TEST_F(GetMessagesTest, RecordsCarryTheFingerprintOfTheSameMessageDeliveredOverAmqp)
{
    auto const queue = make_queue("records");
    MessageProperties identified;
    identified.message_id = "bin-1";
    identified.timestamp = 1700000002;
    ASSERT_TRUE(amqp().publish("", queue, "hello", every_property(peer())));
    ASSERT_TRUE(amqp().publish("", queue, binary_body(), identified));
    ASSERT_TRUE(amqp().publish("", queue, long_text()));
    auto const session = admin_session();

    auto const items = ok(get_messages(session, queue, 3, true));
    ASSERT_TRUE(items.is_array()) << write_json(items);
    ASSERT_EQ(items.as_array().size(), 3u);
    auto deliveries = amqp().consume(queue, 3, ConsumeOptions { {}, Settle::Requeue });
    ASSERT_FALSE(deliveries.is_error()) << deliveries.error().text;
    ASSERT_EQ(deliveries.value().size(), 3u);

    char const* const encodings[] = { "string", "base64", "string" };
    for (std::size_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        auto const& item = items.as_array()[index];
        auto const keys = keys_of(item);
        // The broker's keys as it sent them, then the fingerprint.
        EXPECT_EQ(keys, (std::vector<std::string> { "payload_bytes", "redelivered", "exchange", "routing_key", "message_count", "properties", "payload", "payload_encoding", "fingerprint" }));
        auto const record = JsonValue(delivery_to_record(deliveries.value()[index].view(), default_payload_truncate));
        EXPECT_EQ(member(item, "fingerprint"), member(record, "fingerprint"));
        EXPECT_EQ(member(item, "payload_encoding"), JsonValue(encodings[index]));
        for (auto const* key : { "payload_bytes", "exchange", "routing_key", "payload", "payload_encoding" })
            EXPECT_EQ(member(item, key), member(record, key)) << key;
    }
    EXPECT_EQ(member(items.as_array()[0], "fingerprint"), JsonValue(message_fingerprint("", queue, 5, "m-1", 1700000000, "hello")));
    EXPECT_EQ(member(items.as_array()[1], "payload"), JsonValue(base64_encode(binary_body())));

    // Over AMQP every property and header kind survives the trip through the broker; the cluster id is never shown.
    auto const record = delivery_to_record(deliveries.value()[0].view(), default_payload_truncate);
    EXPECT_EQ(write_json(*record.find("properties")),
        R"({"content_type":"text/plain","content_encoding":"identity","headers":{"array":[1,["x"],{}],"bool":true,"bytes":"AQI=","decimal":123.45,)"
        R"("f32":1.5,"f64":2.25,"i16":-16,"i32":-32,"i64":-64,"i8":-8,"table":{"a":"/w==","z":false},"text":"café","timestamp":1700000000,)"
        R"("u16":16,"u32":32,"u8":8,"void":null},"delivery_mode":2,"priority":5,"correlation_id":"c-7","reply_to":"replies","expiration":"600000",)"
        R"("message_id":"m-1","timestamp":1700000000,"type":"order.created","user_id":"velmora-admin","app_id":"billing"})");
}

TEST_F(GetMessagesTest, ACutOfAtLeast64BytesKeepsTheFingerprint)
{
    auto const queue = make_queue("cut");
    ASSERT_TRUE(amqp().publish("", queue, binary_body()));
    ASSERT_TRUE(amqp().publish("", queue, long_text()));
    auto const session = admin_session();
    auto const whole = ok(get_messages(session, queue, 2, true));
    auto const cut = ok(get_messages(session, queue, 2, true, JsonValue(64)));
    ASSERT_EQ(whole.as_array().size(), 2u);
    ASSERT_EQ(cut.as_array().size(), 2u);
    EXPECT_EQ(member(cut.as_array()[0], "payload"), JsonValue(base64_encode(binary_body().substr(0, 64))));
    EXPECT_EQ(member(cut.as_array()[1], "payload"), JsonValue(long_text().substr(0, 64)));
    for (std::size_t index = 0; index < 2; ++index) {
        EXPECT_EQ(member(cut.as_array()[index], "payload_bytes"), JsonValue(200));
        EXPECT_EQ(member(cut.as_array()[index], "fingerprint"), member(whole.as_array()[index], "fingerprint"));
    }

    // A shorter cut still counts the whole body, but the payload it shows is all the broker sent.
    auto const short_cut = ok(get_messages(session, queue, 2, true, JsonValue(10)));
    EXPECT_EQ(member(short_cut.as_array()[1], "payload"), JsonValue(long_text().substr(0, 10)));
    EXPECT_EQ(member(short_cut.as_array()[1], "payload_bytes"), JsonValue(200));
}

TEST_F(GetMessagesTest, RequeueLeavesTheMessagesAndOtherwiseTakesThemOut)
{
    for (auto const type : { QueueType::Classic, QueueType::Quorum }) {
        SCOPED_TRACE(type == QueueType::Classic ? "classic" : "quorum");
        auto const queue = make_queue(type == QueueType::Classic ? "classic" : "quorum", type);
        for (auto const* body : { "one", "two", "three" })
            ASSERT_TRUE(amqp().publish("", queue, body));
        auto const session = admin_session();

        EXPECT_EQ(payloads_of(ok(get_messages(session, queue, 2, true))), (std::vector<std::string> { "one", "two" }));
        EXPECT_EQ(payloads_of(ok(get_messages(session, queue, 10, true))), (std::vector<std::string> { "one", "three", "two" }));
        EXPECT_EQ(ok(get_messages(session, queue, 2, false)).as_array().size(), 2u);
        EXPECT_EQ(take_all(queue), 1u);
    }
}

TEST_F(GetMessagesTest, TruncateAbsentOrNullAsksFor50000Bytes)
{
    auto const queue = make_queue("truncate");
    std::string const body(60000, 'a');
    ASSERT_TRUE(amqp().publish("", queue, body));
    auto const session = admin_session();
    struct Case {
        char const* name;
        std::optional<JsonValue> truncate;
        std::size_t length;
    };
    Case const cases[] = {
        { "absent", std::nullopt, 50000 },
        { "null", JsonValue(), 50000 },
        { "zero", JsonValue(0), 0 },
        { "100", JsonValue(100), 100 },
        { "above the body", JsonValue(70000), 60000 },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        auto const items = ok(get_messages(session, queue, 1, true, test.truncate));
        ASSERT_TRUE(items.is_array() && items.as_array().size() == 1) << write_json(items);
        EXPECT_EQ(member(items.as_array()[0], "payload"), JsonValue(body.substr(0, test.length)));
        EXPECT_EQ(member(items.as_array()[0], "payload_bytes"), JsonValue(60000));
    }
}

TEST_F(GetMessagesTest, AQueueWithASpaceInTheDefaultVirtualHostAndAnEmptyQueue)
{
    auto const queue = make_queue("a b");
    auto const session = admin_session();
    EXPECT_EQ(ok(get_messages(session, queue, 5, true)), JsonValue(JsonArray()));
    ASSERT_TRUE(amqp().publish("", queue, "spaced"));
    auto const items = ok(get_messages(session, queue, 5, false));
    ASSERT_EQ(items.as_array().size(), 1u);
    EXPECT_EQ(member(items.as_array()[0], "routing_key"), JsonValue(queue));
    EXPECT_EQ(member(items.as_array()[0], "payload"), JsonValue("spaced"));
    EXPECT_EQ(ok(get_messages(session, queue, 5, false)), JsonValue(JsonArray()));
    EXPECT_TRUE(problems(log_lines()).empty());
}

TEST_F(GetMessagesTest, AReadOnlyProfilePeeksButIsRefusedTakingMessagesOut)
{
    auto const queue = make_queue("read-only");
    ASSERT_TRUE(amqp().publish("", queue, "stays"));
    auto input = admin_input("watcher");
    input.set("username", peer().monitor_user);
    input.set("password", peer().monitor_password);
    input.set("advanced", JsonValue::object({ { "readOnly", true } }));
    auto const session = connected(save(std::move(input)));

    auto const peeked = ok(get_messages(session, queue, 1, true));
    EXPECT_EQ(payloads_of(peeked), std::vector<std::string> { "stays" });
    auto const refusal = "\"watcher\" is read-only: nothing that changes the broker can be done on it";
    EXPECT_EQ(error(get_messages(session, queue, 1, false)), refusal);
    EXPECT_EQ(take_all(queue), 1u);
    EXPECT_EQ(problems(log_lines()), std::vector<std::string> { std::string("WARN  [logging] get_messages failed: ") + refusal });
}

TEST_F(GetMessagesTest, UnknownSessionsAndBadArgumentsAreRefusedWithoutALogLine)
{
    EXPECT_EQ(error(get_messages("no-such-session", "q", 1, true)), "session no-such-session is not connected");
    EXPECT_EQ(error(call("get_messages", with({}, { { "vhost", "/" }, { "queue", "q" }, { "requeue", true } }))),
        "command get_messages missing required key sessionId");
    EXPECT_EQ(error(call("get_messages", with({}, { { "sessionId", "s" }, { "vhost", "/" }, { "queue", "q" }, { "count", -1 }, { "requeue", true } }))),
        "invalid args `count` for command `get_messages`: invalid value: integer `-1`, expected u32");
    EXPECT_EQ(error(call("get_messages", with({}, { { "sessionId", "s" }, { "vhost", "/" }, { "queue", "q" }, { "count", 1 }, { "requeue", true }, { "truncate", "all" } }))),
        "invalid args `truncate` for command `get_messages`: invalid type: string \"all\", expected u32");
    EXPECT_TRUE(problems(log_lines()).empty());
}

TEST_F(GetMessagesTest, AStreamAnswersWithTheBrokersRefusal)
{
    auto const queue = make_queue("stream", QueueType::Stream);
    auto const session = admin_session();
    auto const broker = management_call(peer(), ManagementCall("POST", "/api/queues/%2F/" + path_segment(queue) + "/get",
        R"({"count":1,"ackmode":"ack_requeue_true","encoding":"auto","truncate":50000})"));
    ASSERT_EQ(broker.status, 400) << broker.body;
    auto const reason = parse_json(broker.body).value().as_object().find("reason")->as_string();
    EXPECT_EQ(error(get_messages(session, queue, 1, true)), reason);
    EXPECT_EQ(problems(log_lines()), std::vector<std::string> { "WARN  [logging] get_messages failed: " + reason });
}

// Not get_messages itself, but the other road to the same record: a stream's deliveries carry their offset.
TEST_F(GetMessagesTest, RecordsOfStreamDeliveriesCarryTheirOffset)
{
    auto const queue = make_queue("offsets", QueueType::Stream);
    for (auto const* body : { "first", "second", "third" })
        ASSERT_TRUE(amqp().publish("", queue, body));
    auto deliveries = amqp().consume(queue, 3, ConsumeOptions { { { "x-stream-offset", FieldValue::text("first") } }, Settle::Ack });
    ASSERT_FALSE(deliveries.is_error()) << deliveries.error().text;
    ASSERT_EQ(deliveries.value().size(), 3u);
    for (std::size_t index = 0; index < 3; ++index) {
        auto const record = delivery_to_record(deliveries.value()[index].view(), default_payload_truncate);
        EXPECT_EQ(write_json(*record.find("offset")), std::to_string(index));
        EXPECT_EQ(keys_of(JsonValue(record)).back(), "offset");
    }
}

}
}

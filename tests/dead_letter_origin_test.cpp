// Where a dead-lettered message came from: header fixtures for every way "x-death" can be short of an origin, and
// one message the test node really dead-letters twice.
#include "rmq/transfer/transfer_engine.h"

#include "rmq/amqp/message_record.h"
#include "support/amqp_test_client.h"
#include "support/broker_peer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace velmora {
namespace {

using namespace test_support;

using Origin = std::optional<std::pair<std::string, std::string>>;

FieldValue keys(std::initializer_list<char const*> names)
{
    std::vector<FieldValue> elements;
    for (auto const* name : names)
        elements.push_back(FieldValue::text(name));
    return FieldValue::array(std::move(elements));
}

// One dead-lettering as RabbitMQ records it, the keys the origin doesn't need included.
FieldValue death(char const* exchange, FieldValue routing_keys, char const* queue)
{
    return FieldValue::table({
        { "count", FieldValue::i64(1) },
        { "exchange", FieldValue::text(exchange) },
        { "queue", FieldValue::text(queue) },
        { "reason", FieldValue::text("rejected") },
        { "routing-keys", std::move(routing_keys) },
        { "time", FieldValue::timestamp(1700000000) },
    });
}

FieldTable with_deaths(std::vector<FieldValue> deaths)
{
    return { { "x-trace", FieldValue::text("t") }, { "x-death", FieldValue::array(std::move(deaths)) } };
}

struct OriginCase {
    char const* name;
    std::optional<FieldTable> headers;
    Origin origin;
};

TEST(DeadLetterOrigin, TakesTheLastTableOfXDeath)
{
    OriginCase const cases[] = {
        { "no headers", std::nullopt, std::nullopt },
        { "empty headers", FieldTable {}, std::nullopt },
        { "no x-death", FieldTable { { "x-first-death-exchange", FieldValue::text("x") } }, std::nullopt },
        { "x-death a table", FieldTable { { "x-death", death("x", keys({ "k" }), "q") } }, std::nullopt },
        { "x-death a text", FieldTable { { "x-death", FieldValue::text("x") } }, std::nullopt },
        { "empty array", with_deaths({}), std::nullopt },
        { "array without tables", with_deaths({ FieldValue::text("x"), FieldValue::i32(1), keys({ "k" }) }), std::nullopt },
        { "one dead-lettering", with_deaths({ death("orders", keys({ "eu", "us" }), "q") }), Origin { { "orders", "eu" } } },
        { "several: the last table is the first dead-lettering",
            with_deaths({ death("retry", keys({ "later" }), "q2"), FieldValue::text("x"), death("orders", keys({ "first" }), "q1"), FieldValue::i32(7) }), Origin { { "orders", "first" } } },
        { "last table unusable, no fall-back to an earlier one", with_deaths({ death("retry", keys({ "later" }), "q2"), FieldValue::table({ { "queue", FieldValue::text("q1") } }) }),
            std::nullopt },
        { "routing-keys empty: queue", with_deaths({ death("orders", keys({}), "q") }), Origin { { "orders", "q" } } },
        { "routing-keys first not a string: queue", with_deaths({ death("orders", FieldValue::array({ FieldValue::i32(5), FieldValue::text("k") }), "q") }), Origin { { "orders", "q" } } },
        { "routing-keys not an array: queue", with_deaths({ death("orders", FieldValue::text("k"), "q") }), Origin { { "orders", "q" } } },
        { "no routing key and no queue",
            with_deaths({ FieldValue::table({ { "exchange", FieldValue::text("orders") }, { "routing-keys", keys({}) }, { "queue", FieldValue::i32(1) } }) }), std::nullopt },
        { "no routing-keys, no queue", with_deaths({ FieldValue::table({ { "exchange", FieldValue::text("orders") } }) }), std::nullopt },
        { "no exchange", with_deaths({ FieldValue::table({ { "routing-keys", keys({ "k" }) }, { "queue", FieldValue::text("q") } }) }), std::nullopt },
        { "exchange not a string",
            with_deaths({ FieldValue::table({ { "exchange", FieldValue::i32(0) }, { "routing-keys", keys({ "k" }) }, { "queue", FieldValue::text("q") } }) }), std::nullopt },
        { "empty exchange is the default one", with_deaths({ death("", keys({ "q" }), "q") }), Origin { { "", "q" } } },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        MessageProperties properties;
        properties.headers = row.headers;
        AmqpFields fields;
        auto const amqp_properties = to_amqp_properties(properties, fields);
        EXPECT_EQ(dead_letter_origin(amqp_properties), row.origin);
    }
}

class DeadLetterOriginBrokerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_peer == nullptr)
            return;
        for (auto const& queue : m_queues)
            EXPECT_TRUE(delete_queue(*m_peer, "/", queue));
    }

    std::string make_queue(AmqpTestClient& client, std::string_view prefix, FieldTable const& arguments = {})
    {
        auto name = unique_name(prefix);
        m_queues.push_back(name);
        EXPECT_TRUE(client.declare_queue(name, QueueType::Classic, arguments));
        return name;
    }

    BrokerPeer const* m_peer { nullptr };
    std::vector<std::string> m_queues;
};

// Published to amq.direct, dropped from a full queue into a second one, expired from there into a third: the
// origin is the publish, not the second dead-lettering.
TEST_F(DeadLetterOriginBrokerTest, GivesTheFirstDeadLetteringOfARealMessage)
{
    REQUIRE_BROKER_PEER(peer);
    m_peer = &peer;
    AmqpTestClient client(peer);
    ASSERT_TRUE(client.connected()) << client.failure();

    auto const last = make_queue(client, "dlo-last");
    auto const expiring = make_queue(client, "dlo-expiring",
        { { "x-message-ttl", FieldValue::i32(0) }, { "x-dead-letter-exchange", FieldValue::text("") }, { "x-dead-letter-routing-key", FieldValue::text(last) } });
    auto const full = make_queue(client, "dlo-full",
        { { "x-max-length", FieldValue::i32(0) }, { "x-dead-letter-exchange", FieldValue::text("") }, { "x-dead-letter-routing-key", FieldValue::text(expiring) } });
    auto const routing_key = full + ".key";
    auto const bound = management_call(peer, "POST", "/api/bindings/%2F/e/amq.direct/q/" + path_segment(full), R"({"routing_key":")" + routing_key + R"("})");
    ASSERT_EQ(bound.status, 201) << bound.body << bound.error;

    ASSERT_TRUE(client.publish("amq.direct", routing_key, "twice dead"));
    auto consumed = client.consume(last, 1);
    ASSERT_FALSE(consumed.is_error()) << consumed.error().text;
    ASSERT_EQ(consumed.value().size(), 1u);
    auto const& properties = consumed.value().front().properties();

    // Both dead-letterings are there, the latest first.
    ASSERT_TRUE(properties._flags & AMQP_BASIC_HEADERS_FLAG);
    auto const headers = field_table_to_json(properties.headers);
    auto const* deaths = headers.find("x-death");
    ASSERT_TRUE(deaths != nullptr && deaths->is_array());
    ASSERT_EQ(deaths->as_array().size(), 2u);
    EXPECT_EQ(*deaths->as_array()[0].as_object().find("queue"), JsonValue(expiring));
    EXPECT_EQ(*deaths->as_array()[1].as_object().find("queue"), JsonValue(full));

    EXPECT_EQ(dead_letter_origin(properties), (Origin { { "amq.direct", routing_key } }));
}

}
}

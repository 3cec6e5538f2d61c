// get_messages in process: its path, its request body and the fingerprints it adds, and against loopback stubs
// the answers a broker never gives (not JSON, not an array, items that already carry a fingerprint). The broker
// itself is met in get_messages_invoke_test.
#include "commands/get_messages_command.h"

#include "foundation/json/reader.h"
#include "foundation/json/writer.h"
#include "foundation/runtime/async.h"
#include "foundation/runtime/async_runtime.h"
#include "rmq/amqp/message_record.h"
#include "support/fake_app.h"
#include "support/json_text.h"
#include "support/loopback_http_stub.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test_support;

namespace {

TEST(GetMessagesPath, EncodesBothNamesByteByByte)
{
    EXPECT_EQ(get_messages_path("/", "a b"), "queues/%2F/a%20b/get");
    EXPECT_EQ(get_messages_path("", "q"), "queues//q/get");
    EXPECT_EQ(get_messages_path("Az09-._~", "%?#/\xC3\xA9"), "queues/Az09-._~/%25%3F%23%2F%C3%A9/get");
}

TEST(GetMessagesBody, AsksForTextOrBase64WithTheChosenAckModeAndCut)
{
    struct Case {
        bool requeue;
        std::optional<std::uint32_t> truncate;
        std::string body;
    };
    Case const cases[] = {
        { true, std::nullopt, R"({"count":5,"ackmode":"ack_requeue_true","encoding":"auto","truncate":50000})" },
        { false, 0, R"({"count":5,"ackmode":"ack_requeue_false","encoding":"auto","truncate":0})" },
        { true, 4294967295u, R"({"count":5,"ackmode":"ack_requeue_true","encoding":"auto","truncate":4294967295})" },
    };
    for (auto const& test : cases)
        EXPECT_EQ(write_json(get_messages_body(GetMessagesInput { "s", "/", "q", 5, test.requeue, test.truncate })), test.body);
}

TEST(GetMessagesFingerprints, GoLastOnEveryObjectOfAnArrayAndNowhereElse)
{
    auto const item = R"({"payload_bytes":5,"exchange":"","routing_key":"orders","properties":{},"payload":"hello","payload_encoding":"string"})";
    auto const fingerprint = message_fingerprint("", "orders", 5, std::nullopt, std::nullopt, "hello");
    EXPECT_EQ(fingerprint, "2068e7f2e4c0ab435a26");

    struct Case {
        std::string answer;
        std::string expected;
    };
    Case const cases[] = {
        { fmt::format("[{}]", item),
            R"([{"payload_bytes":5,"exchange":"","routing_key":"orders","properties":{},"payload":"hello","payload_encoding":"string","fingerprint":"2068e7f2e4c0ab435a26"}])" },
        // A fingerprint the item already has is replaced where it stands.
        { R"([{"fingerprint":"old","payload_bytes":5,"exchange":"","routing_key":"orders","payload":"hello"}])",
            R"([{"fingerprint":"2068e7f2e4c0ab435a26","payload_bytes":5,"exchange":"","routing_key":"orders","payload":"hello"}])" },
        { R"([1,"x",null,[],{}])", fmt::format(R"([1,"x",null,[],{{"fingerprint":"{}"}}])", message_fingerprint("", "", 0, std::nullopt, std::nullopt, "")) },
        { "[]", "[]" },
        { R"({"payload":"hello"})", R"({"payload":"hello"})" },
        { "7", "7" },
        { "null", "null" },
    };
    for (auto const& test : cases)
        EXPECT_EQ(write_json(with_fingerprints(parse(test.answer))), test.expected) << test.answer;
}

class GetMessagesCommandTest : public testing::Test {
protected:
    // A session whose management API is the stub.
    void open_session_on(LoopbackHttpStub const& stub, bool read_only = false)
    {
        auto session = std::make_shared<BrokerSession>();
        session->profile_name = "stubbed";
        session->api_base_url = stub.url() + "/api";
        session->user_name = "guest";
        session->read_only = read_only;
        auto client = HttpClient::create(HttpClientOptions {});
        ASSERT_FALSE(client.is_error());
        session->http = client.release_value();
        m_state.session_map.insert("s1", std::move(session));
    }

    Result<JsonValue> get(bool requeue)
    {
        return run_task_blocking(m_runtime, get_messages(m_state, GetMessagesInput { "s1", "/", "a b", 3, requeue, std::nullopt }));
    }

    LogCapture m_log;
    AsyncRuntime m_runtime { 2 };
    AppState m_state;
};

TEST_F(GetMessagesCommandTest, PostsTheRequestAndAnswersTheArrayWithFingerprints)
{
    LoopbackHttpStub broker(LoopbackHttpStub::Mode::Answer, 200, R"([{"fingerprint":1,"payload":"hello","payload_encoding":"string"},"odd"])");
    open_session_on(broker);
    auto const answer = get(false);
    ASSERT_FALSE(answer.is_error()) << answer.error().display();
    EXPECT_EQ(write_json(answer.value()),
        fmt::format(R"([{{"fingerprint":"{}","payload":"hello","payload_encoding":"string"}},"odd"])", message_fingerprint("", "", 5, std::nullopt, std::nullopt, "hello")));
    auto const requests = broker.requests();
    ASSERT_EQ(requests.size(), 1u);
    auto const& request = requests[0];
    EXPECT_TRUE(request.starts_with("POST /api/queues/%2F/a%20b/get HTTP/1.1\r\n")) << request;
    EXPECT_TRUE(request.ends_with("\r\n\r\n" R"({"count":3,"ackmode":"ack_requeue_false","encoding":"auto","truncate":50000})")) << request;
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(GetMessagesCommandTest, AnAnswerThatIsNotJsonIsARequestErrorThatIsNotLogged)
{
    struct Case {
        std::string body;
        std::string error;
    };
    Case const cases[] = {
        { "<html>", "the messages aren't JSON: expected value at line 1 column 1" },
        { "", "the messages aren't JSON: EOF while parsing a value at line 1 column 0" },
    };
    for (auto const& test : cases) {
        LoopbackHttpStub broker(LoopbackHttpStub::Mode::Answer, 200, test.body);
        open_session_on(broker);
        auto const answer = get(true);
        ASSERT_TRUE(answer.is_error());
        EXPECT_EQ(answer.error().kind(), AppError::Kind::Request);
        EXPECT_EQ(answer.error().display(), test.error);
    }
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(GetMessagesCommandTest, AReadOnlySessionPeeksButIsRefusedTakingBeforeAnythingIsSent)
{
    LoopbackHttpStub broker(LoopbackHttpStub::Mode::Answer, 200, "[]");
    open_session_on(broker, true);
    auto const refused = get(false);
    ASSERT_TRUE(refused.is_error());
    auto const refusal = "\"stubbed\" is read-only: nothing that changes the broker can be done on it";
    EXPECT_EQ(refused.error().display(), refusal);
    EXPECT_TRUE(broker.requests().empty());

    auto const peeked = get(true);
    ASSERT_FALSE(peeked.is_error()) << peeked.error().display();
    EXPECT_EQ(write_json(peeked.value()), "[]");
    EXPECT_EQ(broker.requests().size(), 1u);
    EXPECT_EQ(m_log.lines(), std::vector<std::string> { std::string("WARN  [logging] get_messages failed: ") + refusal });
}

TEST_F(GetMessagesCommandTest, AnUnknownSessionIsNotLogged)
{
    auto const answer = get(true);
    ASSERT_TRUE(answer.is_error());
    EXPECT_EQ(answer.error().display(), "session s1 is not connected");
    EXPECT_TRUE(m_log.lines().empty());
}

}

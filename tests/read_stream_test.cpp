// read_stream in process, where its task entry can be watched: a cancel that lands before the first wait, and
// the failures before and after the registration. The command's whole road is met in read_stream_invoke_test.
#include "commands/stream_commands.h"

#include "commands/task_commands.h"
#include "foundation/json/writer.h"
#include "foundation/runtime/async.h"
#include "foundation/runtime/async_runtime.h"
#include "support/amqp_test_client.h"
#include "support/broker_peer.h"
#include "support/fake_app.h"
#include "support/loopback_http_stub.h"
#include "support/loopback_relay.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <future>
#include <thread>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using namespace test_support;

// Runs the command on a runtime and an AppState owned by the test, so the session map, the task
// map and the log can be inspected directly, even while a read is under way.
class ReadStreamInProcess : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_BROKER_PEER(peer);
        m_peer = &peer;
    }

    void TearDown() override
    {
        if (m_peer && !m_stream.empty()) {
            EXPECT_TRUE(delete_queue(*m_peer, "/", m_stream));
        }
    }

    // An ASSERT that fails in here leaves only this helper; the calling test goes on.
    void stream_with(std::size_t messages)
    {
        m_stream = unique_name("read-stream-in-process");
        AmqpTestClient client(*m_peer);
        ASSERT_TRUE(client.connected()) << client.failure();
        ASSERT_TRUE(client.declare_queue(m_stream, QueueType::Stream));
        for (std::size_t index = 0; index < messages; ++index)
            ASSERT_TRUE(client.publish("", m_stream, fmt::format("m{}", index)));
    }

    // A session whose AMQP inputs reach `port` on 127.0.0.1 as the administrator, or none.
    void add_session(std::optional<std::uint16_t> port)
    {
        // Without a port the session has no AMQP inputs at all, which is how the command
        // recognises that AMQP is off.
        auto session = std::make_shared<BrokerSession>();
        session->profile_name = "in process";
        if (port) {
            AmqpInputs inputs;
            inputs.host = "127.0.0.1";
            inputs.port = *port;
            inputs.user_name = m_peer->admin_user;
            inputs.password = m_peer->admin_password;
            session->amqp = inputs;
        }
        // The id must match the one that input() fills in.
        m_state.session_map.insert("s1", std::move(session));
    }

    // The offset keeps its type's default. The uncancelled read below gets three messages
    // published before it began, so it depends on that default starting at the beginning of the
    // stream.
    ReadStreamInput input(std::string execution_id, std::uint16_t count) const
    {
        ReadStreamInput input;
        input.session_id = "s1";
        input.execution_id = std::move(execution_id);
        input.vhost = "/";
        input.queue = m_stream;
        input.count = count;
        return input;
    }

    // Blocks the calling thread until the task is done, so a test that wants to act during the
    // read has to call this from another thread.
    Result<JsonValue> read(ReadStreamInput input) { return run_task_blocking(m_runtime, read_stream(m_state, std::move(input))); }

    LogCapture m_log;
    AsyncRuntime m_runtime { 2 };
    AppState m_state;
    BrokerPeer const* m_peer { nullptr };
    std::string m_stream;
};

// The flag is read at the first wait: a cancel during the connect ends the read there, although the stream
// would have delivered at once.
TEST_F(ReadStreamInProcess, ACancelBeforeTheFirstWaitEndsTheReadThere)
{
    stream_with(3);
    LoopbackRelay relay(m_peer->amqp_port, LoopbackRelay::Start::Held);
    add_session(relay.port());
    // The explicit launch policy matters: a deferred call would not start before get(), and the
    // loop below would wait for a registration that never comes.
    auto reading = std::async(std::launch::async, [&] { return read(input("early", 10)); });
    // Registered before it connects; the connect can't finish while the gate is shut.
    bool registered = false;
    // Gives up after 2000 turns of 5 ms, about ten seconds.
    for (int turn = 0; turn < 2000 && !registered; ++turn) {
        registered = m_state.task_map.contains("early");
        if (!registered)
            std::this_thread::sleep_for(5ms);
    }
    // Whether the task was registered is asserted only after the gate is open and the result
    // collected. Returning earlier would hang, because the future's destructor waits for a read
    // that is still held at the relay.
    EXPECT_EQ(cancel_task(m_state, "early"), JsonValue());
    relay.release();
    auto const records = reading.get();
    ASSERT_TRUE(registered);
    ASSERT_FALSE(records.is_error()) << records.error().display();
    // Three messages were waiting, so an empty array proves that the cancel was seen before any
    // delivery was taken. It still counts as success.
    EXPECT_EQ(write_json(records.value()), "[]");
    EXPECT_EQ(m_state.task_map.size(), 0u);
    EXPECT_TRUE(m_log.lines().empty());

    // Uncancelled, the same read gets every message.
    LoopbackRelay open_relay(m_peer->amqp_port, LoopbackRelay::Start::Held);
    // The second read also goes through a relay, this time with its gate already open, so the
    // cancel is what sets the two results apart.
    open_relay.release();
    m_state.session_map.remove("s1");
    add_session(open_relay.port());
    auto const all = read(input("late", 10));
    ASSERT_FALSE(all.is_error()) << all.error().display();
    EXPECT_EQ(all.value().as_array().size(), 3u);
}

TEST_F(ReadStreamInProcess, FailuresBeforeTheRegistrationLeaveTheTaskMapAloneAndTheLogQuiet)
{
    stream_with(1);
    // No session has been added yet, so "s1" is unknown.
    auto const unknown = read(input("unknown", 1));
    ASSERT_TRUE(unknown.is_error());
    EXPECT_EQ(unknown.error().display(), "session s1 is not connected");

    add_session(std::nullopt);
    auto const off = read(input("off", 1));
    ASSERT_TRUE(off.is_error());
    EXPECT_EQ(off.error().kind(), AppError::Kind::InvalidInput);
    EXPECT_EQ(off.error().display(),
        "invalid input: This needs AMQP access, which is off for this connection. Turn it on in the connection's Advanced settings.");
    EXPECT_EQ(m_state.task_map.size(), 0u);
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(ReadStreamInProcess, AConnectFailureIsLoggedAndUnregistered)
{
    stream_with(0);
    // Nothing accepts connections on this port, so the read fails while connecting, after its task
    // was registered.
    auto const port = refused_loopback_port();
    add_session(port);
    auto const failed = read(input("refused", 1));
    ASSERT_TRUE(failed.is_error());
    auto const text = failed.error().display();
    EXPECT_TRUE(text.starts_with(fmt::format("AMQP: can't open 127.0.0.1:{} (", port))) << text;
    // The same text goes to the log, so the password must not appear in it.
    EXPECT_EQ(text.find(m_peer->admin_password), std::string::npos) << text;
    EXPECT_EQ(m_state.task_map.size(), 0u);
    EXPECT_EQ(m_log.lines(), std::vector<std::string> { "WARN  [logging] read_stream failed: " + text });
}

}
}

// The program exits while an AMQP connection's thread is still busy over TLS: the thread is stopped (a connect,
// which can't be cut short, is let go after the bound) before the crypto library's exit-time clean-up, and the
// exit status stays 0. Each case runs in a child process forked from a test process that has no connection
// threads; the runtime is gone before the exit, as in the application.
#include "rmq/amqp/amqp_connection.h"

#include "foundation/runtime/async_runtime.h"
#include "support/amqp_test_client.h"
#include "support/broker_peer.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using namespace test_support;

AmqpParams tls_params(BrokerPeer const& peer, std::uint16_t port)
{
    AmqpParams params;
    params.host = "localhost";
    params.port = port;
    params.user = peer.admin_user;
    params.password = peer.admin_password;
    params.tls = true;
    params.ca_certificates = read_file(peer.tls_ca);
    return params;
}

// Set by the waiting job once it has returned; read by an exit handler that runs after the connection threads
// were shut down.
std::atomic<bool> read_returned { false };

void require_the_read_returned()
{
    if (!read_returned)
        std::_Exit(6);
}

// Reads the next records of a stream nobody publishes to, as a stream read does, between short frame time-outs
// until the socket fails: a read left waiting, with no end of its own.
bool wait_for_nothing(AmqpWire& wire, std::string const& stream, std::atomic<bool>& waiting)
{
    if (wire.open_channel(1).is_error())
        std::_Exit(3);
    amqp_basic_qos(wire.state(), 1, 0, 10, 0);
    if (amqp_get_rpc_reply(wire.state()).reply_type != AMQP_RESPONSE_NORMAL)
        std::_Exit(4);
    amqp_table_entry_t offset { amqp_cstring_bytes("x-stream-offset"), {} };
    offset.value.kind = AMQP_FIELD_KIND_UTF8;
    offset.value.value.bytes = amqp_cstring_bytes("next");
    amqp_table_t arguments { 1, &offset };
    amqp_basic_consume(wire.state(), 1, amqp_cstring_bytes(stream.c_str()), amqp_empty_bytes, 0, 0, 0, arguments);
    if (amqp_get_rpc_reply(wire.state()).reply_type != AMQP_RESPONSE_NORMAL)
        std::_Exit(5);
    waiting = true;
    while (true) {
        timeval timeout { 0, 50000 };
        amqp_envelope_t envelope {};
        auto const reply = amqp_consume_message(wire.state(), &envelope, &timeout, 0);
        if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && reply.library_error == AMQP_STATUS_TIMEOUT)
            continue;
        if (reply.reply_type == AMQP_RESPONSE_NORMAL) {
            amqp_destroy_envelope(&envelope);
            continue;
        }
        read_returned = true;
        return false;
    }
}

void leave_a_read_waiting(BrokerPeer const& peer, std::string const& stream)
{
    // Registered before the first connection makes the exit-time owner, so it runs after the owner's shut-down:
    // the waiting read must have been cut short, not let go.
    std::atexit(require_the_read_returned);
    auto waiting = std::make_shared<std::atomic<bool>>(false);
    {
        AsyncRuntime runtime(2);
        auto connection = run_task_blocking(runtime, amqp_connect(tls_params(peer, peer.amqps_port), "/"));
        if (connection.is_error())
            std::_Exit(2);
        auto job = [waiting, stream](AmqpWire& wire) { return wait_for_nothing(wire, stream, *waiting); };
        spawn_task(runtime, [](std::unique_ptr<AmqpConnection> connection, decltype(job) job) -> Task<void> {
            co_await connection->run(std::move(job));
        }(connection.release_value(), std::move(job)));
        while (!*waiting)
            std::this_thread::sleep_for(10ms);
    }
    std::exit(0);
}

void leave_a_connect_waiting(BrokerPeer const& peer)
{
    // Takes the connection and never answers the TLS handshake.
    int const listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::_Exit(2);
    {
        AsyncRuntime runtime(2);
        spawn_task(runtime, [](AmqpParams params) -> Task<void> { (void)co_await amqp_connect(std::move(params), "/"); }(tls_params(peer, ntohs(address.sin_port))));
        if (::accept(listener, nullptr, nullptr) < 0)
            std::_Exit(3);
    }
    std::exit(0);
}

class AmqpExit : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_BROKER_PEER(peer);
        m_peer = &peer;
    }

    BrokerPeer const* m_peer { nullptr };
};

TEST_F(AmqpExit, ExitingWithAStreamReadWaitingOverTlsEndsCleanly)
{
    auto const stream = unique_name("exit-stream");
    {
        AmqpTestClient client(*m_peer);
        ASSERT_TRUE(client.connected()) << client.failure();
        ASSERT_TRUE(client.declare_queue(stream, QueueType::Stream));
    }
    EXPECT_EXIT(leave_a_read_waiting(*m_peer, stream), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(delete_queue(*m_peer, "/", stream));
}

TEST_F(AmqpExit, ExitingWithATlsHandshakeUnansweredEndsCleanly)
{
    EXPECT_EXIT(leave_a_connect_waiting(*m_peer), testing::ExitedWithCode(0), "");
}

}
}

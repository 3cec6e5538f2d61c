// Sessions and connection tests whose broker is reached through an SSH tunnel, against the test run's OpenSSH
// server and broker: the management API and AMQP through the tunnels, TLS names kept, tunnels stopped on close.
#include "commands/connection_test_command.h"
#include "foundation/json/writer.h"
#include "foundation/runtime/async.h"
#include "foundation/runtime/async_runtime.h"
#include "profiles/connection_store.h"
#include "rmq/amqp/amqp_connection.h"
#include "rmq/amqp/amqp_params.h"
#include "rmq/management/management_request.h"
#include "rmq/open_session.h"
#include "support/broker_peer.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/loopback_http_stub.h"
#include "support/memory_secret_store.h"
#include "support/ssh_peer.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test_support;

namespace {

// Passes the first connection on to a port on 127.0.0.1 and hangs up on every later one: of a session's two
// tunnels to the same SSH server, the management tunnel opens and the AMQP tunnel's handshake fails.
class FirstConnectionRelay {
public:
    explicit FirstConnectionRelay(std::uint16_t target_port)
        : m_listener(listen_on_loopback(m_port))
    {
        // Started in the body, when every member the thread touches has been constructed.
        if (m_listener >= 0)
            m_accepting = std::thread([this, target_port] { accept_connections(target_port); });
    }

    // The order matters. The flag and the shutdown get the accepting thread out of its blocking
    // accept, and it is joined before m_pumping is looked at because it is the one that assigns
    // m_pumping. The listener is closed last, so its descriptor number can't be reused while a
    // thread still holds it.
    ~FirstConnectionRelay()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_accepting.joinable())
            m_accepting.join();
        if (m_pumping.joinable())
            m_pumping.join();
        ::close(m_listener);
    }

    bool listening() const { return m_listener >= 0; }
    std::uint16_t port() const { return m_port; }

private:
    void accept_connections(std::uint16_t target_port)
    {
        bool relayed = false;
        while (!m_stop) {
            int const client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            // The destructor's shutdown makes the accept fail, which is how this loop normally
            // ends.
            if (client < 0)
                return;
            // Closed without a byte exchanged, so the SSH client sees a hang-up where it expects
            // the server's identification.
            if (relayed) {
                ::close(client);
                continue;
            }
            // Set before the next accept, so m_pumping is assigned only once; assigning to a
            // std::thread that is still joinable would terminate the program.
            relayed = true;
            m_pumping = std::thread([this, client, target_port] { pump(client, connect_local(target_port)); });
        }
    }

    // Owns both sockets and closes them on the way out. A server of -1, from a failed connect,
    // skips the loop and just hangs up on the client.
    void pump(int client, int server)
    {
        pollfd ends[2] = { { client, POLLIN, 0 }, { server, POLLIN, 0 } };
        char buffer[16 * 1024];
        while (server >= 0 && !m_stop) {
            // The 100 ms limit lets an idle relay notice m_stop, so the destructor's join doesn't
            // wait for traffic.
            if (::poll(ends, 2, 100) <= 0)
                continue;
            // Any event counts, a hang-up or error included: the recv below then returns 0 or less
            // and ends the relay. If both ends are ready the client goes first, and poll reports
            // the server's waiting bytes again on the next round.
            bool const from_client = ends[0].revents != 0;
            int const from = from_client ? client : server;
            int const to = from_client ? server : client;
            auto const count = ::recv(from, buffer, sizeof buffer, 0);
            // A partial send also ends the relay, since the rest of the buffer would otherwise be
            // lost from the middle of the SSH stream.
            if (count <= 0 || ::send(to, buffer, static_cast<std::size_t>(count), MSG_NOSIGNAL) != count)
                break;
        }
        ::close(client);
        if (server >= 0)
            ::close(server);
    }

    // Declared before m_listener because listen_on_loopback writes the chosen port into it while
    // m_listener is initialised; in the other order the zero here would overwrite that port.
    std::uint16_t m_port { 0 };
    int m_listener;
    std::atomic<bool> m_stop { false };
    std::thread m_accepting;
    std::thread m_pumping;
};

class SshTunnelSessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_SSH_PEER(ssh);
        REQUIRE_BROKER_PEER(broker);
        m_ssh = &ssh;
        m_broker = &broker;
        auto known_hosts = KnownHosts::load(m_data.path());
        ASSERT_FALSE(known_hosts.is_error());
        m_known_hosts = known_hosts.release_value();
        // Filed under the id that plain_profile gives its profile. The profile itself carries no
        // passwords, so the two ids have to stay the same for a session to find them.
        ASSERT_FALSE(m_secrets->set("tunnelled", SecretKind::Password, m_broker->admin_password).is_error());
        ASSERT_FALSE(m_secrets->set("tunnelled", SecretKind::SshPassword, m_ssh->password).is_error());
    }

    SshTunnelOptions tunnel(SshAuthMethod method = SshAuthMethod::Password) const
    {
        return SshTunnelOptions { true, m_ssh->host, m_ssh->port, m_ssh->user, method, std::nullopt, false };
    }

    // The broker as the SSH server sees it: plain management API and AMQP on 127.0.0.1.
    ConnectionProfile plain_profile() const
    {
        ConnectionProfile profile;
        profile.id = "tunnelled";
        profile.name = "through the bastion";
        profile.source = ManualSource { m_broker->host, m_broker->http_port };
        profile.username = m_broker->admin_user;
        profile.has_password = true;
        profile.amqp = AmqpOptions { true, std::nullopt, m_broker->amqp_port, false };
        profile.ssh_tunnel = tunnel();
        return profile;
    }

    // Both over TLS under the name the certificates carry, "localhost".
    ConnectionProfile tls_profile() const
    {
        // Starting from the plain profile keeps its id, and with it the stored secrets, as well as
        // the SSH tunnel; only the broker's addresses and the TLS settings are replaced.
        auto profile = plain_profile();
        profile.source = UriSource { m_broker->management_tls_url() };
        profile.tls = TlsOptions { true, m_broker->tls_ca.string(), m_broker->tls_client_cert.string(), m_broker->tls_client_key.string(), false };
        profile.amqp = AmqpOptions { true, std::nullopt, m_broker->amqps_port, true };
        return profile;
    }

    Result<OpenedSession> open(ConnectionProfile const& profile)
    {
        return run_task_blocking(m_runtime, open_session(profile, *m_secrets, *m_known_hosts));
    }

    // The path leaves out the "/api/" prefix: "whoami" here is "/api/whoami" in a hand-written
    // request. The request holds a share of the session until it is done.
    Result<std::string> get(std::shared_ptr<BrokerSession> session, std::string path)
    {
        ManagementRequest request { HttpMethod::Get, std::move(path), std::nullopt, std::move(session) };
        return run_task_blocking(m_runtime, management_request(std::move(request)));
    }

    // Two things can go wrong: an error, or a success with no parameters because the session has
    // no AMQP. Both are recorded as failures and give default parameters, since a fatal assertion
    // can't be used in a function that returns a value.
    AmqpParams params_of(BrokerSession& session)
    {
        auto params = run_task_blocking(m_runtime, amqp_params(session));
        EXPECT_FALSE(params.is_error());
        EXPECT_TRUE(!params.is_error() && params.value());
        return params.is_error() || !params.value() ? AmqpParams {} : *params.value();
    }

    // Copies the ports under the session's lock, in the order of session.tunnels: the tests take
    // the first as the management tunnel and the second as the AMQP one. The copy stays usable
    // after the session is closed and its tunnels are gone.
    std::vector<std::uint16_t> local_ports(BrokerSession& session)
    {
        std::vector<std::uint16_t> ports;
        std::lock_guard guard(session.tunnels_mutex);
        for (auto const& tunnel : session.tunnels)
            ports.push_back(tunnel->local_port());
        return ports;
    }

    LogCapture m_log;
    SshPeer const* m_ssh { nullptr };
    BrokerPeer const* m_broker { nullptr };
    TempFolder m_data;
    AsyncRuntime m_runtime { 2 };
    // Shared, because the connection tests below hand this same store to their AppState.
    std::shared_ptr<MemorySecretStore> m_secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<KnownHosts> m_known_hosts;
};

TEST_F(SshTunnelSessionTest, ASessionReachesTheManagementApiAndAmqpThroughItsTwoTunnels)
{
    auto opened = open(plain_profile());
    ASSERT_FALSE(opened.is_error()) << opened.error().display();
    auto& [session, server] = opened.value();
    EXPECT_TRUE(server.server_version.has_value());
    EXPECT_EQ(server.user, m_broker->admin_user);
    auto const ports = local_ports(*session);
    ASSERT_EQ(ports.size(), 2u);

    auto overview = get(session, "overview");
    ASSERT_FALSE(overview.is_error()) << overview.error().display();
    EXPECT_NE(overview.value().find("\"rabbitmq_version\""), std::string::npos);

    auto const params = params_of(*session);
    EXPECT_EQ(params.host, "127.0.0.1");
    // The address is the local end of the second tunnel, while tls_server_name still carries the
    // broker's own host.
    EXPECT_EQ(params.port, ports[1]);
    EXPECT_EQ(params.tls_server_name, m_broker->host);
    EXPECT_TRUE(amqp_answers_through(params.port));

    // A management request under way through the tunnel: its head half sent.
    int const in_flight = connect_local(ports[0]);
    ASSERT_GE(in_flight, 0);
    auto const request = http_get_request(m_broker->host, "/api/whoami", m_broker->admin_user, m_broker->admin_password);
    // With only half of the head sent, the broker can't answer before the session is closed, so
    // the answer further down has to travel through a tunnel that is already closing.
    auto const half = request.size() / 2;
    ASSERT_EQ(::send(in_flight, request.data(), half, MSG_NOSIGNAL), static_cast<ssize_t>(half));

    // Closing stops both accept loops: their ports refuse new connections, and the request still completes.
    run_task_blocking(m_runtime, close_session(*session));
    for (auto const port : ports) {
        EXPECT_EQ(connect_local(port), -1) << port;
        // Read straight after the connect, before another call can change errno. ECONNREFUSED
        // shows that nobody listens on the port any more, which a bare -1 would not.
        EXPECT_EQ(errno, ECONNREFUSED) << port;
    }
    // Sends the other half and collects the reply on the connection made before the close.
    auto const answer = exchange_through(in_flight, std::string_view(request).substr(half));
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    ::close(in_flight);
}

// The connections go to the tunnels' local ends while TLS still sends and checks the broker's own name.
TEST_F(SshTunnelSessionTest, OverTlsTheBrokersNameIsKeptThroughTheTunnels)
{
    auto opened = open(tls_profile());
    ASSERT_FALSE(opened.is_error()) << opened.error().display();
    auto& session = opened.value().session;
    auto whoami = get(session, "whoami");
    ASSERT_FALSE(whoami.is_error()) << whoami.error().display();
    EXPECT_NE(whoami.value().find(m_broker->admin_user), std::string::npos);

    auto const params = params_of(*session);
    EXPECT_EQ(params.host, "127.0.0.1");
    EXPECT_TRUE(params.tls);
    EXPECT_EQ(params.tls_server_name, "localhost");
    EXPECT_TRUE(run_task_blocking(m_runtime, probe_amqp_protocol(params.host, params.port, true, "localhost")));

    // A real AMQP connection through the tunnel checks the broker's certificate against that name.
    auto connection = run_task_blocking(m_runtime, amqp_connect(params, "/"));
    ASSERT_FALSE(connection.is_error()) << connection.error().display();
    run_task_blocking(m_runtime, connection.value()->close());
    // Without it the certificate would have to name 127.0.0.1, which it doesn't.
    auto without_name = params;
    // The full parameters have just connected, so the missing name is the only difference that can
    // explain the failure.
    without_name.tls_server_name.reset();
    EXPECT_TRUE(run_task_blocking(m_runtime, amqp_connect(without_name, "/")).is_error());
    run_task_blocking(m_runtime, close_session(*session));
}

TEST_F(SshTunnelSessionTest, TheProtocolProbeWantsConnectionStart)
{
    struct Row {
        char const* name;
        std::uint16_t port;
        bool tls;
        bool answered;
    };
    // The probe goes straight to the ports, without a tunnel, and gives a plain false for every
    // kind of failure. The management API row matters most: that port accepts the connection, so
    // merely connecting must not count as an answer.
    Row const rows[] = {
        { "AMQP", m_broker->amqp_port, false, true },
        { "AMQP over TLS", m_broker->amqps_port, true, true },
        { "TLS to a plain AMQP port", m_broker->amqp_port, true, false },
        { "the management API", m_broker->http_port, false, false },
        { "nothing listening", refused_loopback_port(), false, false },
    };
    for (auto const& row : rows)
        EXPECT_EQ(run_task_blocking(m_runtime, probe_amqp_protocol("127.0.0.1", row.port, row.tls, "localhost")), row.answered) << row.name;
}

TEST_F(SshTunnelSessionTest, TheAgentIsRefusedAfterTheHandshakeWithTheServerRemembered)
{
    auto profile = plain_profile();
    profile.ssh_tunnel = tunnel(SshAuthMethod::Agent);
    auto opened = open(profile);
    ASSERT_TRUE(opened.is_error());
    EXPECT_EQ(opened.error().display(), "ssh tunnel error: SSH agent authentication is not yet supported");
    // The data folder starts empty, so a file with exactly this one entry shows that the handshake
    // had finished and the server's key was stored before the agent was turned down. The doubled
    // braces are fmt's way of writing single ones.
    EXPECT_EQ(read_file(m_data.path() / "ssh_known_hosts.json"),
        fmt::format("{{\n  \"{}:{}\": \"{}\"\n}}", m_ssh->host, m_ssh->port, m_ssh->host_key_fingerprint));
}

TEST_F(SshTunnelSessionTest, WhenOnlyTheAmqpTunnelFailsTheSessionOpensWithoutAmqpAndSaysWhy)
{
    FirstConnectionRelay relay(m_ssh->port);
    ASSERT_TRUE(relay.listening());
    auto profile = plain_profile();
    profile.ssh_tunnel->port = relay.port();
    auto opened = open(profile);
    ASSERT_FALSE(opened.is_error()) << opened.error().display();
    auto& session = *opened.value().session;
    // The management tunnel alone is left, and session.amqp is emptied with it, so amqp_params
    // below succeeds with no value rather than failing.
    EXPECT_EQ(local_ports(session).size(), 1u);
    EXPECT_FALSE(session.amqp.has_value());
    auto const params = run_task_blocking(m_runtime, amqp_params(session));
    EXPECT_TRUE(!params.is_error() && !params.value());

    auto const lines = m_log.lines();
    // Only the beginning is compared, because the rest is the SSH client's own description of the
    // hang-up. Exactly one such line is expected.
    auto const warned = std::count_if(lines.begin(), lines.end(), [](std::string const& line) {
        return line.starts_with("WARN  [rmq] no AMQP tunnel for \"through the bastion\": ssh tunnel error: ");
    });
    EXPECT_EQ(warned, 1) << fmt::format("{}", fmt::join(lines, "\n"));
    run_task_blocking(m_runtime, close_session(session));
}

class SshTunnelConnectionTest : public SshTunnelSessionTest {
protected:
    void SetUp() override
    {
        SshTunnelSessionTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so without
        // this check the lines below would run with the fixture half prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        auto store = load_connection_store(m_data.path());
        ASSERT_FALSE(store.is_error());
        m_state.connection_store = store.release_value();
        m_state.secret_store = m_secrets;
        m_state.known_hosts = m_known_hosts;
    }

    // Unlike a saved profile, the input carries both passwords itself. The AMQP port is a
    // parameter so that a test can point the probe at a closed port while the management API stays
    // reachable.
    ConnectionProfileInput input(std::uint16_t amqp_port) const
    {
        ConnectionProfileInput input;
        input.name = "through the bastion";
        input.source = ManualSource { m_broker->host, m_broker->http_port };
        input.username = m_broker->admin_user;
        input.password = m_broker->admin_password;
        input.amqp = AmqpOptions { true, std::nullopt, amqp_port, false };
        input.ssh_tunnel = tunnel();
        input.ssh_password = m_ssh->password;
        return input;
    }

    // Gives the result as JSON, or the error's text in its place, so an unexpected error shows up
    // readably in the failed comparison.
    std::string test(ConnectionProfileInput input)
    {
        auto result = run_task_blocking(m_runtime, test_connection(m_state, std::move(input)));
        if (result.is_error())
            return result.error().display();
        return write_json(result.value());
    }

    AppState m_state;
};

TEST_F(SshTunnelConnectionTest, TheAmqpProbeAsksTheBrokerBehindTheTunnel)
{
    auto const reached = test(input(m_broker->amqp_port));
    // Only the two ends of the JSON are compared; the text between them describes the server that
    // answered.
    EXPECT_TRUE(reached.starts_with(R"({"success":true,"message":"Connected to )")) << reached;
    EXPECT_TRUE(reached.ends_with(R"(,"amqpReachable":true})")) << reached;

    // The tunnel to a closed port opens and its local end accepts; the broker's answer is what is missing.
    auto const unreached = test(input(refused_loopback_port()));
    // The test as a whole still succeeds: the management API decides "success", and an AMQP port
    // that doesn't answer shows only in "amqpReachable".
    EXPECT_TRUE(unreached.starts_with(R"({"success":true,)")) << unreached;
    EXPECT_TRUE(unreached.ends_with(R"(,"amqpReachable":false})")) << unreached;
}

}

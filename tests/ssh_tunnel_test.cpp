// SSH tunnels against the test run's OpenSSH server, forwarding to the test broker: logins and their refusals,
// the host-key check and the remembered hosts file, and what the local end does while forwarding and after a
// close. Public-key logins with every key format are in ssh_key_login_test.
#include "ssh/ssh_tunnel.h"

#include "foundation/runtime/async.h"
#include "foundation/runtime/async_runtime.h"
#include "support/broker_peer.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/loopback_http_stub.h"
#include "support/ssh_peer.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test_support;

namespace {

// Another key's fingerprint: what a server that changed its key was remembered with.
constexpr std::string_view stale_fingerprint = "SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU";

class SshTunnelTest : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_SSH_PEER(ssh);
        REQUIRE_BROKER_PEER(broker);
        m_ssh = &ssh;
        m_broker = &broker;
        load_known_hosts();
    }

    void load_known_hosts()
    {
        auto loaded = KnownHosts::load(m_data.path());
        ASSERT_FALSE(loaded.is_error()) << loaded.error().display();
        m_known_hosts = loaded.release_value();
    }

    SshTunnelRequest request(SshCredentials credentials, std::uint16_t target_port) const
    {
        return SshTunnelRequest { m_ssh->host, m_ssh->port, m_ssh->user, std::move(credentials), m_broker->host, target_port };
    }

    SshTunnelRequest password_request(std::uint16_t target_port) const
    {
        return request(SshPasswordCredentials { m_ssh->password }, target_port);
    }

    Result<std::shared_ptr<TunnelHandle>> open(SshTunnelRequest request)
    {
        return run_task_blocking(m_runtime, open_ssh_tunnel(std::move(request), *m_known_hosts));
    }

    std::string failure_of(SshTunnelRequest request)
    {
        auto opened = open(std::move(request));
        if (!opened.is_error()) {
            run_task_blocking(m_runtime, opened.value()->close());
            return "opened";
        }
        return opened.error().display();
    }

    void close(TunnelHandle& tunnel) { run_task_blocking(m_runtime, tunnel.close()); }

    std::filesystem::path known_hosts_file() const { return m_data.path() / "ssh_known_hosts.json"; }
    std::string host_key_name() const { return fmt::format("{}:{}", m_ssh->host, m_ssh->port); }

    SshPeer const* m_ssh { nullptr };
    BrokerPeer const* m_broker { nullptr };
    TempFolder m_data;
    AsyncRuntime m_runtime { 2 };
    std::shared_ptr<KnownHosts> m_known_hosts;
};

TEST_F(SshTunnelTest, APasswordTunnelCarriesAmqpAndRemembersTheServersKey)
{
    auto opened = open(password_request(m_broker->amqp_port));
    ASSERT_FALSE(opened.is_error()) << opened.error().display();
    auto& tunnel = *opened.value();
    EXPECT_EQ(tunnel.local_host(), "127.0.0.1");
    EXPECT_NE(tunnel.local_port(), 0);
    EXPECT_TRUE(amqp_answers_through(tunnel.local_port()));
    // Several at once, each through its own channel of the one SSH connection.
    EXPECT_TRUE(amqp_answers_through(tunnel.local_port()));

    // The fingerprint is the one ssh-keygen shows for the server's ed25519 key, written exactly so.
    EXPECT_EQ(read_file(known_hosts_file()), fmt::format("{{\n  \"{}\": \"{}\"\n}}", host_key_name(), m_ssh->host_key_fingerprint));
    close(tunnel);
}

// The server offers rsa-sha2-512 and rsa-sha2-256; an RSA key signs with SHA-256.
TEST_F(SshTunnelTest, AnRsaKeySignsWithSha256)
{
    TempFolder keys;
    auto const key = keys.path() / "id_rsa";
    auto const made = command_output(fmt::format("ssh-keygen -q -t rsa -b 2048 -N '' -C velmora-rsa-test -f '{}' 2>&1", key.string()));
    ASSERT_EQ(made.status, 0) << made.output;
    auto const public_line = read_file(key.string() + ".pub");
    ASSERT_TRUE(authorize_public_key(*m_ssh, public_line));

    auto opened = open(request(SshPrivateKeyCredentials { key.string(), std::nullopt }, m_broker->amqp_port));
    ASSERT_FALSE(opened.is_error()) << opened.error().display();
    EXPECT_TRUE(amqp_answers_through(opened.value()->local_port()));
    close(*opened.value());

    // "ssh-rsa {base64 key} comment": the key as the server's log quotes it.
    auto const key_text = public_line.substr(8, public_line.find(' ', 8) - 8);
    auto const log = read_file(m_ssh->log);
    EXPECT_NE(log.find("attempting public key rsa-sha2-256 " + key_text), std::string::npos);
    EXPECT_EQ(log.find("public key rsa-sha2-512 " + key_text), std::string::npos);
}

TEST_F(SshTunnelTest, RefusedLoginsAndTheAgent)
{
    struct Row {
        char const* name;
        SshCredentials credentials;
        std::uint16_t ssh_port;
        std::string display;
    };
    Row const rows[] = {
        { "wrong password", SshPasswordCredentials { "not-" + m_ssh->password }, m_ssh->port, "ssh tunnel error: SSH authentication failed" },
        // The server takes the password and asks for a key too: a partial success is a refusal.
        { "partial success", SshPasswordCredentials { m_ssh->password }, m_ssh->two_factor_port, "ssh tunnel error: SSH authentication failed" },
        { "agent", SshAgentCredentials {}, m_ssh->port, "ssh tunnel error: SSH agent authentication is not yet supported" },
    };
    for (auto const& row : rows) {
        auto tunnel_request = request(row.credentials, m_broker->amqp_port);
        tunnel_request.ssh_port = row.ssh_port;
        EXPECT_EQ(failure_of(std::move(tunnel_request)), row.display) << row.name;
    }
    // Each refusal came after the handshake: both servers' keys are remembered and on disk.
    auto const written = read_file(known_hosts_file());
    EXPECT_NE(written.find(fmt::format("\"{}\": \"{}\"", host_key_name(), m_ssh->host_key_fingerprint)), std::string::npos) << written;
    EXPECT_NE(written.find(fmt::format("\"{}:{}\": \"{}\"", m_ssh->host, m_ssh->two_factor_port, m_ssh->host_key_fingerprint)), std::string::npos) << written;
}

TEST_F(SshTunnelTest, AChangedHostKeyIsRefusedBeforeLoginAndTheRememberedOneStays)
{
    auto const seeded = fmt::format("{{\"{}\":\"{}\"}}", host_key_name(), stale_fingerprint);
    std::ofstream(known_hosts_file()) << seeded;
    load_known_hosts();

    // A wrong password: had it been sent before the key check, the login's refusal would be the answer.
    EXPECT_EQ(failure_of(request(SshPasswordCredentials { "not-" + m_ssh->password }, m_broker->amqp_port)),
        fmt::format("ssh tunnel error: SSH host key mismatch! Expected fingerprint {}, got {}. This could mean the server was reconfigured, or an "
                    "attacker is intercepting the connection. Remove the stale entry from ssh_known_hosts.json only if you're sure the change is "
                    "legitimate.",
            stale_fingerprint, m_ssh->host_key_fingerprint));
    EXPECT_EQ(read_file(known_hosts_file()), seeded);
    EXPECT_EQ(m_known_hosts->map.at(host_key_name()), stale_fingerprint);
}

// The file is written right after the handshake: a failed write ends the opening before any credential is
// sent, and the server stays remembered in memory for the next save.
TEST_F(SshTunnelTest, AHostsFileThatCantBeWrittenEndsTheOpeningBeforeTheLogin)
{
    m_known_hosts->path = m_data.path() / "missing-folder" / "ssh_known_hosts.json";
    // A wrong password: had the login come first, its refusal would be the answer.
    EXPECT_EQ(failure_of(request(SshPasswordCredentials { "not-" + m_ssh->password }, m_broker->amqp_port)),
        "io error: No such file or directory");
    EXPECT_EQ(m_known_hosts->map.at(host_key_name()), m_ssh->host_key_fingerprint);
    EXPECT_FALSE(std::filesystem::exists(m_known_hosts->path));
}

TEST_F(SshTunnelTest, UnreachableAndUnresolvableServers)
{
    auto refused = password_request(m_broker->amqp_port);
    refused.ssh_port = refused_loopback_port();
    EXPECT_EQ(failure_of(std::move(refused)), "ssh tunnel error: Connection refused");

    auto unresolvable = password_request(m_broker->amqp_port);
    unresolvable.ssh_host = "no-such-host.invalid";
    EXPECT_EQ(failure_of(std::move(unresolvable)), "ssh tunnel error: could not resolve to any address");
    EXPECT_FALSE(std::filesystem::exists(known_hosts_file()));
}

// A server that accepts the connection and never says a word: the wait ends at the bound.
TEST_F(SshTunnelTest, ASilentServerEndsTheWaitAtTheBound)
{
    LoopbackHttpStub silent(LoopbackHttpStub::Mode::Silent, 200, "");
    ASSERT_TRUE(silent.listening());
    auto tunnel_request = password_request(m_broker->amqp_port);
    tunnel_request.ssh_port = silent.port();
    EXPECT_EQ(failure_of(std::move(tunnel_request)), "ssh tunnel error: the SSH server did not answer within 15 s");
}

std::size_t open_descriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] auto const& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Something that isn't an SSH server: the handshake fails with the client's own description, and every failed
// attempt gives its socket back.
TEST_F(SshTunnelTest, AFailedHandshakeLeavesNothingOpen)
{
    constexpr int attempts = 11;
    std::uint16_t port = 0;
    int const listener = listen_on_loopback(port);
    ASSERT_GE(listener, 0);
    // Greets every client with something that is not an SSH identification and hangs up.
    std::thread not_ssh([listener] {
        for (int served = 0; served < attempts; ++served) {
            int const client = ::accept(listener, nullptr, nullptr);
            if (client < 0)
                return;
            (void)::send(client, "HTTP/1.1 400 Bad Request\r\n\r\n", 28, MSG_NOSIGNAL);
            ::close(client);
        }
    });
    auto tunnel_request = password_request(m_broker->amqp_port);
    tunnel_request.ssh_port = port;
    // The client's text depends on whether the hang-up came as a reset.
    auto const first = failure_of(tunnel_request);
    EXPECT_TRUE(first.starts_with("ssh tunnel error: Socket error: ")) << first;
    auto const before = open_descriptors();
    for (int attempt = 1; attempt < attempts; ++attempt) {
        auto const failure = failure_of(tunnel_request);
        EXPECT_TRUE(failure.starts_with("ssh tunnel error: Socket error: ")) << failure;
    }
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_FALSE(std::filesystem::exists(known_hosts_file()));
    not_ssh.join();
    ::close(listener);
}

TEST_F(SshTunnelTest, EveryHandshakeRewritesTheFile)
{
    auto first = open(password_request(m_broker->amqp_port));
    ASSERT_FALSE(first.is_error()) << first.error().display();
    struct stat before {};
    ASSERT_EQ(::stat(known_hosts_file().c_str(), &before), 0);
    auto const content = read_file(known_hosts_file());

    auto second = open(password_request(m_broker->http_port));
    ASSERT_FALSE(second.is_error()) << second.error().display();
    struct stat after {};
    ASSERT_EQ(::stat(known_hosts_file().c_str(), &after), 0);
    // Written again, whole, through a new file renamed over the old one.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(read_file(known_hosts_file()), content);
    EXPECT_NE(first.value()->local_port(), second.value()->local_port());
    close(*first.value());
    close(*second.value());
}

TEST_F(SshTunnelTest, ClosingStopsAcceptingWhileARequestBeingForwardedCompletes)
{
    auto opened = open(password_request(m_broker->http_port));
    ASSERT_FALSE(opened.is_error()) << opened.error().display();
    auto& tunnel = *opened.value();
    auto const port = tunnel.local_port();

    // A request under way: connected and forwarded, its head not finished yet.
    int const in_flight = connect_local(port);
    ASSERT_GE(in_flight, 0);
    auto const request = http_get_request(m_broker->host, "/api/overview", m_broker->admin_user, m_broker->admin_password);
    auto const half = request.size() / 2;
    ASSERT_EQ(::send(in_flight, request.data(), half, MSG_NOSIGNAL), static_cast<ssize_t>(half));
    // An idle connection beside it must not hold anything up either.
    int const idle = connect_local(port);
    ASSERT_GE(idle, 0);

    close(tunnel);
    EXPECT_EQ(connect_local(port), -1);
    EXPECT_EQ(errno, ECONNREFUSED);

    auto const answer = exchange_through(in_flight, std::string_view(request).substr(half));
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_NE(answer.find("\"rabbitmq_version\""), std::string::npos) << answer;
    ::close(in_flight);
    ::close(idle);
}

TEST_F(SshTunnelTest, AChannelTheServerRefusesClosesOnlyThatConnection)
{
    auto opened = open(password_request(refused_loopback_port()));
    ASSERT_FALSE(opened.is_error()) << opened.error().display();
    auto& tunnel = *opened.value();
    for (int attempt = 0; attempt < 2; ++attempt) {
        int const local = connect_local(tunnel.local_port());
        ASSERT_GE(local, 0) << "the tunnel stopped accepting";
        EXPECT_EQ(exchange_through(local, "hello"), "");
        ::close(local);
    }
    close(tunnel);
}

// A loopback server that reads until its client has finished sending, then answers with what it got and closes:
// it only answers when the end of the client's stream reaches it.
class AnswerAfterEnd {
public:
    AnswerAfterEnd()
    {
        m_listener = listen_on_loopback(m_port);
        if (m_listener >= 0)
            m_thread = std::thread([this] { serve(); });
    }
    ~AnswerAfterEnd()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }

    std::uint16_t port() const { return m_port; }

private:
    void serve()
    {
        int const client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        std::string received;
        char buffer[4096];
        for (ssize_t count; (count = ::recv(client, buffer, sizeof buffer, 0)) > 0;)
            received.append(buffer, static_cast<std::size_t>(count));
        auto const answer = "got: " + received;
        (void)::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(client);
    }

    int m_listener { -1 };
    std::uint16_t m_port { 0 };
    std::thread m_thread;
};

TEST_F(SshTunnelTest, HalfCloseCarriesTheAnswerAfterTheClientsEnd)
{
    AnswerAfterEnd server;
    auto opened = open(password_request(server.port()));
    ASSERT_FALSE(opened.is_error()) << opened.error().display();
    int const local = connect_local(opened.value()->local_port());
    ASSERT_GE(local, 0);
    // Megabytes of varied bytes: many windows' worth each way, in order.
    std::string request(4 * 1024 * 1024 + 17, '\0');
    for (std::size_t index = 0; index < request.size(); ++index)
        request[index] = static_cast<char>((index * 131 + index / 4093) & 0xff);
    ASSERT_EQ(::send(local, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    ::shutdown(local, SHUT_WR);
    auto const answer = exchange_through(local, "");
    EXPECT_EQ(answer.size(), request.size() + 5);
    EXPECT_TRUE(answer == "got: " + request);
    ::close(local);
    close(*opened.value());
}

// A loopback server for two clients at once: to the one that says "flood" it sends far more than any buffer on
// the way holds, to the one that says "ping" it answers "pong".
class FloodOrPong {
public:
    FloodOrPong()
    {
        m_listener = listen_on_loopback(m_port);
        if (m_listener < 0)
            return;
        for (int client = 0; client < 2; ++client)
            m_threads.emplace_back([this] { serve_one(); });
    }
    ~FloodOrPong()
    {
        for (auto& thread : m_threads)
            thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }

    std::uint16_t port() const { return m_port; }

private:
    void serve_one()
    {
        int const client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        char word[5] = {};
        if (::recv(client, word, 4, MSG_WAITALL) == 4 && std::string_view(word) == "ping") {
            (void)::send(client, "pong", 4, MSG_NOSIGNAL);
        } else {
            std::string const block(1024 * 1024, 'f');
            // Ends when the client goes away.
            for (int sent = 0; sent < 64 && ::send(client, block.data(), block.size(), MSG_NOSIGNAL) > 0; ++sent) { }
        }
        ::close(client);
    }

    int m_listener { -1 };
    std::uint16_t m_port { 0 };
    std::vector<std::thread> m_threads;
};

TEST_F(SshTunnelTest, AConnectionThatIsNotReadDoesNotHoldUpTheOthers)
{
    FloodOrPong server;
    auto opened = open(password_request(server.port()));
    ASSERT_FALSE(opened.is_error()) << opened.error().display();
    auto const port = opened.value()->local_port();

    int const flooded = connect_local(port);
    ASSERT_GE(flooded, 0);
    ASSERT_EQ(::send(flooded, "more", 4, MSG_NOSIGNAL), 4);
    // Let the flood fill every buffer on its way; this client reads nothing of it.
    char first[1];
    ASSERT_EQ(::recv(flooded, first, 1, MSG_WAITALL), 1);

    int const pinging = connect_local(port);
    ASSERT_GE(pinging, 0);
    EXPECT_EQ(exchange_through(pinging, "ping"), "pong");
    ::close(pinging);
    ::close(flooded);
    close(*opened.value());
}

TEST_F(SshTunnelTest, DroppingTheHandleEndsTheAcceptLoopToo)
{
    auto opened = open(password_request(m_broker->amqp_port));
    ASSERT_FALSE(opened.is_error()) << opened.error().display();
    auto const port = opened.value()->local_port();
    opened = AppError::io("dropped");
    // The connection's thread closes the listener on its own time: wait for it, within reason.
    bool refused = false;
    for (int attempt = 0; attempt < 500 && !refused; ++attempt) {
        int const local = connect_local(port);
        refused = local < 0 && errno == ECONNREFUSED;
        if (local >= 0)
            ::close(local);
        if (!refused)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(refused);
}

}

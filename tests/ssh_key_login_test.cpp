// Public-key logins to the test run's sshd with a key file of every format, each proven by the broker's AMQP
// port answering through the tunnel.

#include "ssh/ssh_tunnel.h"

#include "foundation/runtime/async.h"
#include "foundation/runtime/async_runtime.h"
#include "support/broker_peer.h"
#include "support/files.h"
#include "support/key_files.h"
#include "support/ssh_peer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace velmora {
namespace {

using test_support::BrokerPeer;
using test_support::KeyCase;
using test_support::KeyFactory;
using test_support::KeyFile;
using test_support::SshPeer;
using test_support::TempFolder;

// Sends the AMQP 0-9-1 protocol header to the local end of the tunnel and answers whether the broker's first
// frame came back: a method frame on channel 0 carrying connection.start (class 10, method 10).
bool broker_answers_through(std::string const& host, std::uint16_t port)
{
    int const socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    // Only a guard against a hang: a test that gets nothing fails instead of waiting for ever.
    timeval const limit { 60, 0 };
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    std::string reply;
    std::string const header { "AMQP\0\0\x09\x01", 8 };
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::send(socket, header.data(), header.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(header.size())) {
        char buffer[256];
        for (ssize_t count; reply.size() < 11 && (count = ::recv(socket, buffer, sizeof buffer, 0)) > 0;)
            reply.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(socket);
    // Frame type 1, channel 0, a four-byte size, then class 10 and method 10.
    return reply.size() >= 11 && reply.compare(0, 3, std::string("\x01\0\0", 3)) == 0
        && reply.compare(7, 4, std::string("\0\x0a\0\x0a", 4)) == 0;
}

class SshKeyLogin : public ::testing::Test {
protected:
    Result<std::shared_ptr<TunnelHandle>> open_tunnel(SshPeer const& ssh, BrokerPeer const& broker, KeyFile const& key,
        std::optional<std::string> const& passphrase)
    {
        auto known_hosts = KnownHosts::load(m_folder.path() / "data");
        if (known_hosts.is_error())
            return known_hosts.release_error();
        m_known_hosts = known_hosts.release_value();
        SshTunnelRequest request {
            ssh.host, ssh.port, ssh.user, SshPrivateKeyCredentials { key.path.string(), passphrase }, broker.host, broker.amqp_port,
        };
        return run_task_blocking(m_runtime, open_ssh_tunnel(std::move(request), *m_known_hosts));
    }

    void close_tunnel(TunnelHandle& tunnel) { run_task_blocking(m_runtime, tunnel.close()); }

    AsyncRuntime m_runtime { 2 };
    TempFolder m_folder { "velmora-ssh-keys" };
    std::shared_ptr<KnownHosts> m_known_hosts;
};

class SshKeyFormatLogin : public SshKeyLogin, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(SshKeyFormatLogin, LogsInAndCarriesBytesToTheBroker)
{
    REQUIRE_SSH_PEER(ssh);
    REQUIRE_BROKER_PEER(broker);
    KeyFactory factory(m_folder.path());
    auto const key = GetParam().make(factory);
    ASSERT_EQ(factory.failure(), "");
    ASSERT_TRUE(test_support::authorize_public_key(ssh, key.public_key_line()));

    auto tunnel = open_tunnel(ssh, broker, key, key.passphrase);
    ASSERT_FALSE(tunnel.is_error()) << tunnel.error().display();
    EXPECT_TRUE(broker_answers_through(tunnel.value()->local_host(), tunnel.value()->local_port()));
    close_tunnel(*tunnel.value());
}

INSTANTIATE_TEST_SUITE_P(Formats, SshKeyFormatLogin, ::testing::ValuesIn(test_support::key_format_cases()),
    [](auto const& info) { return info.param.name; });

// The server, not the key reader, turns away a well-formed key it does not know.
TEST_F(SshKeyLogin, AKeyTheServerDoesNotKnowIsRefused)
{
    REQUIRE_SSH_PEER(ssh);
    REQUIRE_BROKER_PEER(broker);
    KeyFactory factory(m_folder.path());
    auto const key = factory.ppk_copy(factory.source("ed25519"), "version=3", false);
    ASSERT_EQ(factory.failure(), "");

    auto tunnel = open_tunnel(ssh, broker, key, std::nullopt);
    ASSERT_TRUE(tunnel.is_error());
    EXPECT_EQ(tunnel.error().display(), "ssh tunnel error: SSH authentication failed");
}

// Key errors reach the caller as the key reader's texts, after the handshake, without a login attempt.
TEST_F(SshKeyLogin, KeyFileErrorsComeBackAsTheyAre)
{
    REQUIRE_SSH_PEER(ssh);
    REQUIRE_BROKER_PEER(broker);
    KeyFactory factory(m_folder.path());
    auto const key = factory.keygen_copy(factory.source("ecdsa"), "openssh", true);
    ASSERT_EQ(factory.failure(), "");
    ASSERT_TRUE(test_support::authorize_public_key(ssh, key.public_key_line()));

    struct Case {
        KeyFile key;
        std::optional<std::string> passphrase;
        std::string expected;
    };
    KeyFile missing = key;
    missing.path = m_folder.path() / "no-such-key";
    Case const cases[] = {
        { key, std::nullopt, "ssh tunnel error: The private key is protected by a passphrase: fill in the key passphrase." },
        { key, "not the passphrase", "ssh tunnel error: Couldn't unlock the private key: the passphrase is wrong." },
        { missing, std::nullopt, "ssh tunnel error: failed to load private key: No such file or directory" },
    };
    for (auto const& c : cases) {
        auto tunnel = open_tunnel(ssh, broker, c.key, c.passphrase);
        ASSERT_TRUE(tunnel.is_error()) << c.expected;
        EXPECT_EQ(tunnel.error().display(), c.expected);
    }
}

}
}

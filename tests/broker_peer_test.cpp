// The test peer itself: the RabbitMQ node that scripts/test-peers.sh starts answers on every listener, with
// the users, certificates and OAuth 2 signing key its env file promises. The AMQP checks use rabbitmq-c
// directly, so they hold whatever the product's own AMQP code does.

#include "support/broker_peer.h"

#include "support/files.h"

#include <amqp.h>
#include <amqp_ssl_socket.h>
#include <amqp_tcp_socket.h>

#include <arpa/inet.h>
#include <array>
#include <cstdint>
#include <fstream>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace velmora::test_support {
namespace {

// A TCP connection to a port of 127.0.0.1, closed at the end of the scope.
class LoopbackSocket {
public:
    explicit LoopbackSocket(std::uint16_t port)
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LoopbackSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LoopbackSocket(LoopbackSocket const&) = delete;
    LoopbackSocket& operator=(LoopbackSocket const&) = delete;

    bool connected() const { return m_fd >= 0; }

    bool send_all(std::vector<std::uint8_t> const& bytes)
    {
        for (std::size_t sent = 0; sent < bytes.size();) {
            auto const count = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count <= 0)
                return false;
            sent += static_cast<std::size_t>(count);
        }
        return true;
    }

    // Exactly `size` bytes, or fewer when the peer closes or stays silent for 30 s.
    std::vector<std::uint8_t> receive(std::size_t size)
    {
        std::vector<std::uint8_t> bytes(size);
        std::size_t received = 0;
        while (received < size) {
            pollfd readable { m_fd, POLLIN, 0 };
            if (::poll(&readable, 1, 30000) <= 0)
                break;
            auto const count = ::recv(m_fd, bytes.data() + received, size - received, 0);
            if (count <= 0)
                break;
            received += static_cast<std::size_t>(count);
        }
        bytes.resize(received);
        return bytes;
    }

private:
    int m_fd { -1 };
};

std::uint16_t big_endian_16(std::vector<std::uint8_t> const& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// A signed JWT from tests/tools/make_jwt.py; `extra` picks another key, audience or lifetime.
std::string make_jwt(BrokerPeer const& peer, std::vector<std::string> const& extra)
{
    std::vector<std::string> command { "/usr/bin/python3", VELMORA_SOURCE_DIR "/tests/tools/make_jwt.py", peer.oauth_signing_key.string() };
    command.insert(command.end(), extra.begin(), extra.end());
    auto const outcome = run_child(command, { "PATH=/usr/bin:/bin" }, {});
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    auto token = outcome.output;
    while (!token.empty() && token.back() == '\n')
        token.pop_back();
    return token;
}

enum class Transport {
    Plain,
    Tls,
};

struct AmqpLogin {
    Transport transport;
    ClientCertificate client_certificate;
    // EXTERNAL when set, else PLAIN with `user` and `password`.
    bool external;
    std::string user;
    std::string password;
};

AmqpLogin plain_login(Transport transport, std::string user, std::string password)
{
    return AmqpLogin { transport, ClientCertificate::Absent, false, std::move(user), std::move(password) };
}

// The broker takes the user name from the certificate; rabbitmq-c 0.11 fails with "could not allocate memory"
// on an empty identity (it copies the text with malloc(0)).
AmqpLogin external_login(BrokerPeer const& peer, ClientCertificate certificate)
{
    return AmqpLogin { Transport::Tls, certificate, true, peer.cert_user, "" };
}

// Opens an AMQP connection to the peer's "/" and logs in: empty on success, else what went wrong.
std::string amqp_login_problem(BrokerPeer const& peer, AmqpLogin const& login)
{
    amqp_connection_state_t connection = amqp_new_connection();
    bool const tls = login.transport == Transport::Tls;
    amqp_socket_t* socket = tls ? amqp_ssl_socket_new(connection) : amqp_tcp_socket_new(connection);
    if (socket == nullptr) {
        amqp_destroy_connection(connection);
        return "could not make the socket";
    }
    if (tls) {
        amqp_ssl_socket_set_verify_peer(socket, 1);
        amqp_ssl_socket_set_verify_hostname(socket, 1);
        amqp_ssl_socket_set_cacert(socket, peer.tls_ca.c_str());
        if (login.client_certificate == ClientCertificate::Present)
            amqp_ssl_socket_set_key(socket, peer.tls_client_cert.c_str(), peer.tls_client_key.c_str());
    }
    timeval timeout { 30, 0 };
    amqp_set_handshake_timeout(connection, &timeout);
    amqp_set_rpc_timeout(connection, &timeout);
    // The certificate names localhost, and rabbitmq-c's host-name check ignores IP addresses.
    auto const host = tls ? "localhost" : peer.host.c_str();
    auto const port = tls ? peer.amqps_port : peer.amqp_port;
    if (int const status = amqp_socket_open_noblock(socket, host, port, &timeout); status != AMQP_STATUS_OK) {
        amqp_destroy_connection(connection);
        return std::string("could not connect: ") + amqp_error_string2(status);
    }
    auto const reply = login.external
        ? amqp_login(connection, "/", 0, AMQP_DEFAULT_FRAME_SIZE, 0, AMQP_SASL_METHOD_EXTERNAL, login.user.c_str())
        : amqp_login(connection, "/", 0, AMQP_DEFAULT_FRAME_SIZE, 0, AMQP_SASL_METHOD_PLAIN, login.user.c_str(), login.password.c_str());
    std::string problem;
    if (reply.reply_type == AMQP_RESPONSE_NORMAL) {
        amqp_connection_close(connection, AMQP_REPLY_SUCCESS);
    } else if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION) {
        problem = std::string("login refused: ") + amqp_error_string2(reply.library_error);
    } else {
        problem = "login refused by the server";
    }
    amqp_destroy_connection(connection);
    return problem;
}

TEST(BrokerPeer, ManagementApiOverPlainHttpKnowsTheUsersOfTheContract)
{
    REQUIRE_BROKER_PEER(peer);
    struct Case {
        std::string user;
        std::string password;
        std::string tags;
    };
    Case const cases[] {
        { peer.admin_user, peer.admin_password, R"(["administrator"])" },
        { peer.monitor_user, peer.monitor_password, R"(["monitoring"])" },
    };
    for (auto const& [user, password, tags] : cases) {
        SCOPED_TRACE(user);
        auto const reply = management_call(peer, ManagementCall("GET", "/api/whoami").as(user, password));
        EXPECT_EQ(reply.status, 200) << reply.error << reply.body;
        EXPECT_NE(reply.body.find(R"("name":")" + user + '"'), std::string::npos) << reply.body;
        EXPECT_NE(reply.body.find(R"("tags":)" + tags), std::string::npos) << reply.body;
    }
    // The certificate user has no password at all: not even the empty one logs in.
    auto const no_password = management_call(peer, ManagementCall("GET", "/api/whoami").as(peer.cert_user, ""));
    EXPECT_EQ(no_password.status, 401) << no_password.body;
}

TEST(BrokerPeer, MonitorMayReadButNotChange)
{
    REQUIRE_BROKER_PEER(peer);
    auto const queue = unique_name("peer-monitor");
    ASSERT_TRUE(create_queue(peer, "/", queue));

    auto const as_monitor = [&](std::string method, std::string path, std::string body) {
        return management_call(peer, ManagementCall(std::move(method), std::move(path), std::move(body)).as(peer.monitor_user, peer.monitor_password));
    };
    EXPECT_EQ(as_monitor("GET", "/api/queues/%2F/" + path_segment(queue), "").status, 200);
    // RabbitMQ 3.10 answers refused changes with 401.
    EXPECT_EQ(as_monitor("DELETE", "/api/queues/%2F/" + path_segment(queue), "").status, 401);
    EXPECT_EQ(as_monitor("PUT", "/api/queues/%2F/" + path_segment(unique_name("peer-monitor")), "{}").status, 401);
    EXPECT_EQ(as_monitor("PUT", "/api/vhosts/" + unique_name("peer-monitor"), "{}").status, 401);

    EXPECT_TRUE(delete_queue(peer, "/", queue));
}

TEST(BrokerPeer, ManagementApiOverTlsWantsTheClientCertificate)
{
    REQUIRE_BROKER_PEER(peer);
    struct Case {
        char const* name;
        ClientCertificate certificate;
        std::filesystem::path trusted_ca;
        bool answers;
    };
    Case const cases[] {
        { "with the client certificate", ClientCertificate::Present, peer.tls_ca, true },
        { "without a client certificate", ClientCertificate::Absent, peer.tls_ca, false },
        { "trusting only the other CA", ClientCertificate::Present, peer.tls_other_ca, false },
    };
    for (auto const& [name, certificate, trusted_ca, answers] : cases) {
        SCOPED_TRACE(name);
        auto const reply = management_call(peer, ManagementCall("GET", "/api/whoami").over_tls(certificate, trusted_ca));
        if (answers) {
            EXPECT_EQ(reply.status, 200) << reply.error << reply.body;
            EXPECT_NE(reply.body.find(R"("name":")" + peer.admin_user + '"'), std::string::npos) << reply.body;
        } else {
            EXPECT_EQ(reply.status, 0) << reply.body;
            EXPECT_FALSE(reply.error.empty());
        }
    }
}

TEST(BrokerPeer, AmqpPortAnswersTheProtocolHeaderWithConnectionStart)
{
    REQUIRE_BROKER_PEER(peer);
    LoopbackSocket socket(peer.amqp_port);
    ASSERT_TRUE(socket.connected());
    ASSERT_TRUE(socket.send_all({ 'A', 'M', 'Q', 'P', 0, 0, 9, 1 }));
    // Frame type, channel, size; then class and method id and the protocol version.
    auto const frame = socket.receive(13);
    ASSERT_EQ(frame.size(), 13u);
    EXPECT_EQ(frame[0], 1) << "a method frame";
    EXPECT_EQ(big_endian_16(frame, 1), 0) << "on channel 0";
    EXPECT_EQ(big_endian_16(frame, 7), 10) << "class connection";
    EXPECT_EQ(big_endian_16(frame, 9), 10) << "method start";
    EXPECT_EQ(frame[11], 0);
    EXPECT_EQ(frame[12], 9);
}

TEST(BrokerPeer, StreamPortAnswersPeerProperties)
{
    REQUIRE_BROKER_PEER(peer);
    LoopbackSocket socket(peer.stream_port);
    ASSERT_TRUE(socket.connected());
    // Size 12; key PeerProperties (0x0011), version 1, correlation id 7, no properties.
    ASSERT_TRUE(socket.send_all({ 0, 0, 0, 12, 0x00, 0x11, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0 }));
    auto const response = socket.receive(14);
    ASSERT_EQ(response.size(), 14u);
    EXPECT_EQ(big_endian_16(response, 4), 0x8011) << "the PeerProperties response";
    EXPECT_EQ(response[11], 7) << "for our correlation id";
    EXPECT_EQ(big_endian_16(response, 12), 1) << "response code OK";
}

TEST(BrokerPeer, AmqpLogins)
{
    REQUIRE_BROKER_PEER(peer);
    struct Case {
        char const* name;
        AmqpLogin login;
        bool succeeds;
    };
    Case const cases[] {
        { "plain, administrator", plain_login(Transport::Plain, peer.admin_user, peer.admin_password), true },
        { "plain, wrong password", plain_login(Transport::Plain, peer.admin_user, "wrong"), false },
        { "TLS, certificate and EXTERNAL", external_login(peer, ClientCertificate::Present), true },
        { "TLS, EXTERNAL without a certificate", external_login(peer, ClientCertificate::Absent), false },
        { "TLS without a certificate, PLAIN", plain_login(Transport::Tls, peer.monitor_user, peer.monitor_password), true },
    };
    for (auto const& [name, login, succeeds] : cases) {
        SCOPED_TRACE(name);
        auto const problem = amqp_login_problem(peer, login);
        EXPECT_EQ(problem.empty(), succeeds) << problem;
    }
}

TEST(BrokerPeer, TokensSignedWithTheSigningKeyLogIn)
{
    REQUIRE_BROKER_PEER(peer);
    struct Case {
        char const* name;
        std::vector<std::string> token_options;
        bool accepted;
    };
    Case const cases[] {
        { "signed with the signing key", {}, true },
        { "signed with another key", { "--fresh-key" }, false },
        { "for another audience", { "--audience", "another-server" }, false },
        { "expired", { "--expires-in", "-60" }, false },
    };
    for (auto const& [name, token_options, accepted] : cases) {
        SCOPED_TRACE(name);
        auto const token = make_jwt(peer, token_options);
        ASSERT_FALSE(token.empty());

        auto const reply = management_call(peer, ManagementCall("GET", "/api/whoami").with_bearer(token));
        EXPECT_EQ(reply.status, accepted ? 200 : 401) << reply.error << reply.body;
        if (accepted) {
            EXPECT_NE(reply.body.find(R"("tags":["administrator"])"), std::string::npos) << reply.body;
        }

        // The product logs in over AMQP as "velmora" with the token as password.
        auto const problem = amqp_login_problem(peer, plain_login(Transport::Plain, "velmora", token));
        EXPECT_EQ(problem.empty(), accepted) << problem;
    }
}

TEST(BrokerPeer, FixtureHelpersSetUpAndRemove)
{
    REQUIRE_BROKER_PEER(peer);
    auto const vhost = unique_name("peer-helpers");
    auto const user = unique_name("peer-helpers");
    ASSERT_TRUE(create_vhost(peer, vhost));
    ASSERT_TRUE(create_user(peer, user, "secret", ""));
    ASSERT_TRUE(set_permissions(peer, vhost, user, ".*", ".*", ".*"));
    ASSERT_TRUE(create_queue(peer, vhost, "a/b"));
    ASSERT_TRUE(publish_message(peer, vhost, "", "a/b", "one", JsonObject {}));
    EXPECT_FALSE(publish_message(peer, vhost, "amq.direct", "nowhere", "lost"));
    EXPECT_TRUE(wait_for_queue_messages(peer, vhost, "a/b", 1));

    auto const listed = run_rabbitmqctl(peer, { "list_queues", "-p", vhost, "--quiet", "--no-table-headers", "name", "messages" });
    EXPECT_EQ(listed.exit_code, 0) << listed.errors;
    EXPECT_EQ(listed.output, "a/b\t1\n");

    EXPECT_TRUE(delete_queue(peer, vhost, "a/b"));
    EXPECT_TRUE(delete_user(peer, user));
    EXPECT_TRUE(delete_vhost(peer, vhost));
    // Clean-up may run twice.
    EXPECT_TRUE(delete_vhost(peer, vhost));
}

TEST(BrokerPeerFile, ReadsTheContractAndNamesWhatIsWrong)
{
    std::string const complete = R"(# written by scripts/test-peers.sh
VELMORA_BROKER_HOST=127.0.0.1
VELMORA_BROKER_AMQP_PORT=5672
VELMORA_BROKER_AMQPS_PORT=5671
VELMORA_BROKER_HTTP_PORT=15672
VELMORA_BROKER_HTTPS_PORT=15671
VELMORA_BROKER_STREAM_PORT=5552
VELMORA_BROKER_NODE=velmora-1@localhost
VELMORA_BROKER_CTL=/peers/rabbitmqctl
VELMORA_BROKER_ADMIN_USER=velmora-admin
VELMORA_BROKER_ADMIN_PASSWORD=a=b

VELMORA_BROKER_MONITOR_USER=velmora-monitor
VELMORA_BROKER_MONITOR_PASSWORD=m
VELMORA_BROKER_CERT_USER=velmora-cert
VELMORA_TLS_CA=/peers/ca.pem
VELMORA_TLS_OTHER_CA=/peers/other-ca.pem
VELMORA_TLS_CLIENT_CERT=/peers/client.pem
VELMORA_TLS_CLIENT_KEY=/peers/client.key
VELMORA_OAUTH_SIGNING_KEY=/peers/oauth.pem
VELMORA_OAUTH_RESOURCE_SERVER_ID=rabbitmq
VELMORA_BROKER_LOG=/peers/node.log
)";
    struct Case {
        char const* name;
        std::optional<std::string> text;
        std::string problem;
    };
    Case const cases[] {
        { "the contract", complete, "" },
        { "no such file", std::nullopt, "cannot read the test peers' env file" },
        { "a line without =", complete + "oops\n", "not a KEY=value line: oops" },
        { "a missing key", std::regex_replace(complete, std::regex("VELMORA_TLS_CA=.*\n"), ""), "VELMORA_TLS_CA is missing" },
        { "an empty value", std::regex_replace(complete, std::regex("VELMORA_BROKER_NODE=.*\n"), "VELMORA_BROKER_NODE=\n"), "VELMORA_BROKER_NODE is missing" },
        { "a bad port", std::regex_replace(complete, std::regex("VELMORA_BROKER_HTTPS_PORT=.*\n"), "VELMORA_BROKER_HTTPS_PORT=70000\n"), "VELMORA_BROKER_HTTPS_PORT is not a port: 70000" },
    };
    TempFolder folder;
    for (auto const& [name, text, problem] : cases) {
        SCOPED_TRACE(name);
        auto const file = folder.path() / "peers.env";
        std::filesystem::remove(file);
        if (text)
            std::ofstream(file) << *text;
        auto const lookup = read_broker_peer(file);
        if (!problem.empty()) {
            EXPECT_FALSE(lookup.peer.has_value());
            EXPECT_TRUE(lookup.fail);
            EXPECT_NE(lookup.problem.find(problem), std::string::npos) << lookup.problem;
            continue;
        }
        ASSERT_TRUE(lookup.peer.has_value()) << lookup.problem;
        auto const& peer = *lookup.peer;
        EXPECT_EQ(peer.https_port, 15671);
        EXPECT_EQ(peer.admin_password, "a=b");
        EXPECT_EQ(peer.tls_client_key, "/peers/client.key");
        EXPECT_EQ(peer.variables.at("VELMORA_BROKER_LOG"), "/peers/node.log");
        EXPECT_EQ(peer.management_url(), "http://127.0.0.1:15672");
        EXPECT_EQ(peer.management_tls_url(), "https://localhost:15671");
    }
}

}
}

#include "rmq/amqp/amqp_connection.h"

#include "foundation/json/reader.h"
#include "foundation/json/writer.h"
#include "support/broker_peer.h"
#include "support/files.h"
#include "support/loopback_http_stub.h"
#include "support/loopback_relay.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <thread>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using namespace test_support;

AmqpParams password_params(std::string host, std::uint16_t port, std::string user, std::string password)
{
    AmqpParams params;
    params.host = std::move(host);
    params.port = port;
    params.user = std::move(user);
    params.password = std::move(password);
    return params;
}

TEST(AmqpUri, EncodesNamesByteByByte)
{
    struct Case {
        AmqpParams params;
        std::string_view vhost;
        std::string_view uri;
    };
    AmqpParams tls_params = password_params("broker.example", 5671, "ops", "s3cret");
    tls_params.tls = true;
    AmqpParams external = password_params("localhost", 5671, "velmora-cert", "");
    external.tls = true;
    external.external_login = true;
    Case const cases[] = {
        { password_params("127.0.0.1", 5672, "guest", "guest"), "/", "amqp://guest:guest@127.0.0.1:5672/%2F?heartbeat=30&connection_timeout=8000" },
        { password_params("127.0.0.1", 5672, "guest", "guest"), "", "amqp://guest:guest@127.0.0.1:5672/?heartbeat=30&connection_timeout=8000" },
        { password_params("mq", 5672, "a@b:c", "p:w@d/%"), "prod env",
            "amqp://a%40b%3Ac:p%3Aw%40d%2F%25@mq:5672/prod%20env?heartbeat=30&connection_timeout=8000" },
        { password_params("mq", 5672, "~user-1.x_y", ""), "v~-._", "amqp://~user-1.x_y:@mq:5672/v~-._?heartbeat=30&connection_timeout=8000" },
        { password_params("mq", 5672, "\xc3\xa9", "p"), "/\xc3\xa9", "amqp://%C3%A9:p@mq:5672/%2F%C3%A9?heartbeat=30&connection_timeout=8000" },
        { tls_params, "/", "amqps://ops:s3cret@broker.example:5671/%2F?heartbeat=30&connection_timeout=8000" },
        { external, "/", "amqps://localhost:5671/%2F?auth_mechanism=external&heartbeat=30&connection_timeout=8000" },
        // An IPv6 literal needs its brackets to stay one host in a URI.
        { password_params("::1", 5672, "u", "p"), "/", "amqp://u:p@[::1]:5672/%2F?heartbeat=30&connection_timeout=8000" },
    };
    for (auto const& entry : cases)
        EXPECT_EQ(amqp_uri(entry.params, entry.vhost), entry.uri);
}

TEST(RequireAmqp, ASessionWithoutAmqpInputsIsRefused)
{
    AsyncRuntime runtime(1);
    BrokerSession session;
    auto refused = run_task_blocking(runtime, require_amqp(session));
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().display(),
        "invalid input: This needs AMQP access, which is off for this connection. Turn it on in the connection's Advanced settings.");

    AmqpInputs inputs;
    inputs.host = "mq";
    inputs.port = 5673;
    session.amqp = inputs;
    auto params = run_task_blocking(runtime, require_amqp(session));
    ASSERT_FALSE(params.is_error());
    EXPECT_EQ(params.value().host, "mq");
    EXPECT_EQ(params.value().port, 5673);
}

class AmqpConnectionBroker : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_BROKER_PEER(peer);
        m_peer = &peer;
    }

    BrokerPeer const& peer() const { return *m_peer; }

    AmqpParams admin() const { return password_params(peer().host, peer().amqp_port, peer().admin_user, peer().admin_password); }

    AmqpParams tls(std::string host, std::uint16_t port) const
    {
        auto params = password_params(std::move(host), port, peer().admin_user, peer().admin_password);
        params.tls = true;
        params.ca_certificates = read_file(peer().tls_ca);
        return params;
    }

    Result<std::unique_ptr<AmqpConnection>> connect(AmqpParams params, std::string vhost = "/")
    {
        return run_task_blocking(m_runtime, amqp_connect(std::move(params), std::move(vhost)));
    }

    // Opens, checks and closes; answers the failure text or "".
    std::string open_and_close(AmqpParams params)
    {
        auto connection = connect(std::move(params));
        if (connection.is_error())
            return connection.error().display();
        run_task_blocking(m_runtime, connection.value()->close());
        return "";
    }

    // The management API's view of the connections whose connection_name is "Velmora" and whose user is `user`.
    std::vector<JsonValue> velmora_connections(std::string_view user) const
    {
        std::vector<JsonValue> found;
        auto const reply = management_call(peer(), "GET", "/api/connections");
        auto parsed = parse_json(reply.body);
        if (parsed.is_error() || !parsed.value().is_array())
            return found;
        for (auto const& connection : parsed.value().as_array()) {
            auto const* properties = connection.as_object().find("client_properties");
            auto const* name = properties ? properties->as_object().find("connection_name") : nullptr;
            auto const* owner = connection.as_object().find("user");
            if (name && *name == JsonValue("Velmora") && owner && *owner == JsonValue(std::string(user)))
                found.push_back(connection);
        }
        return found;
    }

    template<typename Condition>
    static bool eventually(Condition condition)
    {
        for (int turn = 0; turn < 300; ++turn) {
            if (condition())
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return condition();
    }

    AsyncRuntime m_runtime { 2 };
    BrokerPeer const* m_peer { nullptr };
};

TEST_F(AmqpConnectionBroker, OpensWithItsNameAndClosesPolitely)
{
    auto user = unique_name("amqp-conn");
    ASSERT_TRUE(create_user(peer(), user, "pw", ""));
    ASSERT_TRUE(set_permissions(peer(), "/", user, ".*", ".*", ".*"));
    auto connection = connect(password_params(peer().host, peer().amqp_port, user, "pw"));
    ASSERT_FALSE(connection.is_error()) << connection.error().display();
    ASSERT_TRUE(eventually([&] { return velmora_connections(user).size() == 1; }));
    auto const seen = velmora_connections(user).front();
    EXPECT_EQ(seen.as_object().find("vhost")->as_string(), "/");
    EXPECT_EQ(seen.as_object().find("timeout")->as_number().as_unsigned(), 30u);
    run_task_blocking(m_runtime, connection.value()->close());
    EXPECT_TRUE(eventually([&] { return velmora_connections(user).empty(); }));
    EXPECT_TRUE(delete_user(peer(), user));
}

// The close methods as they go on the wire: class and method ids, reply code 200 and the short string "done".
std::string const channel_close_frame = std::string("\x00\x14\x00\x28\x00\xc8\x04" "done" "\x00\x00\x00\x00", 15);
std::string const connection_close_frame = std::string("\x00\x0a\x00\x32\x00\xc8\x04" "done" "\x00\x00\x00\x00", 15);

std::vector<std::size_t> positions_of(std::string const& haystack, std::string const& needle)
{
    std::vector<std::size_t> found;
    for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        found.push_back(at);
    return found;
}

TEST_F(AmqpConnectionBroker, ClosesEachChannelThenTheConnectionWith200Done)
{
    struct Case {
        AmqpCloseScope scope;
        std::size_t channel_closes;
    };
    for (auto const& entry : { Case { AmqpCloseScope::ChannelsAndConnection, 2 }, Case { AmqpCloseScope::ConnectionOnly, 0 } }) {
        LoopbackRelay relay(peer().amqp_port);
        auto connection = connect(password_params("127.0.0.1", relay.port(), peer().admin_user, peer().admin_password));
        ASSERT_FALSE(connection.is_error()) << connection.error().display();
        auto open_two = [](AmqpWire& wire) { return wire.open_channel(1).is_error() || wire.open_channel(2).is_error(); };
        EXPECT_FALSE(run_task_blocking(m_runtime, connection.value()->run(std::move(open_two))));
        run_task_blocking(m_runtime, connection.value()->close(entry.scope));
        auto const sent = relay.client_bytes();
        auto const channels = positions_of(sent, channel_close_frame);
        auto const connections = positions_of(sent, connection_close_frame);
        ASSERT_EQ(channels.size(), entry.channel_closes);
        ASSERT_EQ(connections.size(), 1u);
        for (auto at : channels)
            EXPECT_LT(at, connections.front());
        // Channel 1 before channel 2: the channel number sits in the frame header, 5 bytes before the method.
        if (channels.size() == 2) {
            EXPECT_EQ(sent[channels[0] - 5], '\x01');
            EXPECT_EQ(sent[channels[1] - 5], '\x02');
        }
    }
}

// Dropped without close(), the connection still closes politely, from its own thread.
TEST_F(AmqpConnectionBroker, ADroppedConnectionClosesItself)
{
    LoopbackRelay relay(peer().amqp_port);
    auto connection = connect(password_params("127.0.0.1", relay.port(), peer().admin_user, peer().admin_password));
    ASSERT_FALSE(connection.is_error()) << connection.error().display();
    auto open_one = [](AmqpWire& wire) { return wire.open_channel(1).is_error(); };
    EXPECT_FALSE(run_task_blocking(m_runtime, connection.value()->run(std::move(open_one))));
    connection.value().reset();
    EXPECT_TRUE(eventually([&] { return positions_of(relay.client_bytes(), connection_close_frame).size() == 1; }));
    EXPECT_EQ(positions_of(relay.client_bytes(), channel_close_frame).size(), 1u);
}

TEST_F(AmqpConnectionBroker, ClientFailuresNameTheAddressAndTheClientsText)
{
    auto const refused_port = refused_loopback_port();
    auto const refused = open_and_close(password_params("127.0.0.1", refused_port, "u", "p"));
    EXPECT_TRUE(refused.starts_with(fmt::format("AMQP: can't open 127.0.0.1:{} (", refused_port))) << refused;

    auto const wrong_password = open_and_close(password_params(peer().host, peer().amqp_port, peer().admin_user, "wrong"));
    EXPECT_EQ(wrong_password.rfind(fmt::format("AMQP: can't open {}:{} (server connection error 403: ACCESS_REFUSED", peer().host, peer().amqp_port), 0), 0u)
        << wrong_password;

    auto no_vhost = connect(admin(), unique_name("no-such-vhost"));
    ASSERT_TRUE(no_vhost.is_error());
    EXPECT_NE(no_vhost.error().text().find("530"), std::string::npos) << no_vhost.error().text();
}

// The URI carries user, password and virtual host percent-encoded; the client must log in with the original bytes.
TEST_F(AmqpConnectionBroker, UserAndPasswordWithUriDelimitersLogIn)
{
    auto const user = unique_name("a@b:c");
    std::string const password = "p:w@d/%?#[]\xc3\xa9 +";
    auto const created = management_call(peer(), "PUT", "/api/users/" + path_segment(user),
        write_json(JsonValue::object({ { "password", password }, { "tags", "" } })));
    ASSERT_TRUE(created.status == 201 || created.status == 204) << created.status << " " << created.body;
    ASSERT_TRUE(set_permissions(peer(), "/", user, ".*", ".*", ".*"));
    EXPECT_EQ(open_and_close(password_params(peer().host, peer().amqp_port, user, password)), "");

    // The same for a virtual host's name.
    auto const vhost = unique_name("/v\xc3\xa9 @:?");
    ASSERT_TRUE(create_vhost(peer(), vhost));
    ASSERT_TRUE(set_permissions(peer(), vhost, user, ".*", ".*", ".*"));
    auto connection = connect(password_params(peer().host, peer().amqp_port, user, password), vhost);
    EXPECT_FALSE(connection.is_error()) << connection.error().display();
    if (!connection.is_error())
        run_task_blocking(m_runtime, connection.value()->close());
    EXPECT_TRUE(delete_vhost(peer(), vhost));
    EXPECT_TRUE(delete_user(peer(), user));
}

// Failure texts name the address and the client's words, never the password the URI carried.
TEST_F(AmqpConnectionBroker, FailureTextsNeverCarryThePassword)
{
    std::string const secret = "Sekr3t-Pa55w0rd";
    LoopbackHttpStub silent(LoopbackHttpStub::Mode::Silent);
    struct Case {
        char const* name;
        AmqpParams params;
    };
    auto bad_ca = tls("localhost", peer().amqps_port);
    bad_ca.ca_certificates = read_file(peer().tls_other_ca);
    Case const cases[] = {
        { "refused port", password_params("127.0.0.1", refused_loopback_port(), "u", secret) },
        { "wrong password", password_params(peer().host, peer().amqp_port, peer().admin_user, secret) },
        { "silent peer", password_params("127.0.0.1", silent.port(), "u", secret) },
        { "untrusted certificate", bad_ca },
    };
    for (auto test : cases) {
        SCOPED_TRACE(test.name);
        test.params.password = secret;
        auto const failed = open_and_close(test.params);
        EXPECT_FALSE(failed.empty());
        EXPECT_EQ(failed.find(secret), std::string::npos) << failed;
    }
}

TEST_F(AmqpConnectionBroker, ASilentPeerRunsIntoTheDeadline)
{
    LoopbackHttpStub silent(LoopbackHttpStub::Mode::Silent);
    auto const failed = open_and_close(password_params("127.0.0.1", silent.port(), "u", "p"));
    EXPECT_EQ(failed, fmt::format("AMQP: 127.0.0.1:{} didn't answer in time", silent.port()));
}

TEST_F(AmqpConnectionBroker, TlsTrustsTheGivenRootsAndChecksTheName)
{
    EXPECT_EQ(open_and_close(tls("localhost", peer().amqps_port)), "");

    auto other_ca = tls("localhost", peer().amqps_port);
    other_ca.ca_certificates = read_file(peer().tls_other_ca);
    auto const untrusted = open_and_close(other_ca);
    EXPECT_TRUE(untrusted.starts_with(fmt::format("AMQP: can't open localhost:{} (", peer().amqps_port))) << untrusted;

    // The system's roots alone don't know the test CA.
    auto system_roots = tls("localhost", peer().amqps_port);
    system_roots.ca_certificates.reset();
    EXPECT_FALSE(open_and_close(system_roots).empty());

    auto not_pem = tls("localhost", peer().amqps_port);
    not_pem.ca_certificates = "not a certificate";
    EXPECT_EQ(open_and_close(not_pem), fmt::format("AMQP: can't open localhost:{} (the CA certificates aren't PEM)", peer().amqps_port));
}

// Behind a tunnel the address is 127.0.0.1 at the tunnel's port while TLS must still name and check the broker.
TEST_F(AmqpConnectionBroker, TlsServerNameIsSentAndCheckedInsteadOfTheAddress)
{
    {
        LoopbackRelay relay(peer().amqps_port);
        auto params = tls("127.0.0.1", relay.port());
        params.tls_server_name = "localhost";
        EXPECT_EQ(open_and_close(params), "");
        // The client hello names the broker (server names travel in the clear), not the address.
        EXPECT_NE(relay.client_bytes().find("localhost"), std::string::npos);
        EXPECT_EQ(relay.client_bytes().find("127.0.0.1"), std::string::npos);
    }
    {
        LoopbackRelay relay(peer().amqps_port);
        auto params = tls("127.0.0.1", relay.port());
        params.tls_server_name = "broker.example";
        auto const failed = open_and_close(params);
        EXPECT_NE(relay.client_bytes().find("broker.example"), std::string::npos);
        EXPECT_TRUE(failed.starts_with(fmt::format("AMQP: can't open 127.0.0.1:{} (", relay.port()))) << failed;
    }
}

TEST_F(AmqpConnectionBroker, CertificateLoginUsesExternal)
{
    auto params = tls("localhost", peer().amqps_port);
    params.user = peer().cert_user;
    params.password.clear();
    params.external_login = true;
    params.client_identity = std::pair { read_file(peer().tls_client_cert), read_file(peer().tls_client_key) };
    auto connection = connect(params);
    ASSERT_FALSE(connection.is_error()) << connection.error().display();
    EXPECT_TRUE(eventually([&] { return velmora_connections(peer().cert_user).size() >= 1; }));
    run_task_blocking(m_runtime, connection.value()->close());

    // Without the identity the broker has nobody to log in.
    params.client_identity.reset();
    EXPECT_FALSE(open_and_close(params).empty());
}

}
}

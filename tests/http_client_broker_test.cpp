// The HTTP client against the test run's RabbitMQ node: trust roots on top of the system store, certificate
// checks, the client identity the TLS management listener demands, basic login and bodies both ways.

#include "rmq/management/http_client.h"

#include "foundation/json/reader.h"
#include "support/broker_peer.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <ostream>

namespace velmora {
namespace {

using test_support::BrokerPeer;

Result<HttpResponse, HttpFailure> perform_blocking(HttpClient& client, HttpRequest request)
{
    AsyncRuntime runtime(2);
    return run_task_blocking(runtime, client.perform(std::move(request)));
}

HttpRequest admin_request(BrokerPeer const& peer, HttpMethod method, std::string url)
{
    HttpRequest request;
    request.method = method;
    request.url = std::move(url);
    request.basic_auth = BasicCredentials { peer.admin_user, peer.admin_password };
    return request;
}

std::string client_identity(BrokerPeer const& peer)
{
    return test_support::read_file(peer.tls_client_cert) + "\n" + test_support::read_file(peer.tls_client_key);
}

enum class Roots { System, TestCa, OtherCa };

struct TlsCase {
    char const* name;
    Roots roots;
    bool identity;
    bool accept_invalid_certificates;
    bool works;
};

void PrintTo(TlsCase const& row, std::ostream* out)
{
    *out << row.name;
}

class HttpClientTlsTest : public testing::TestWithParam<TlsCase> { };

TEST_P(HttpClientTlsTest, ManagementListenerOverTls)
{
    REQUIRE_BROKER_PEER(peer);
    auto const& row = GetParam();
    HttpClientOptions options;
    if (row.roots != Roots::System)
        options.extra_root_certificates = test_support::read_file(row.roots == Roots::TestCa ? peer.tls_ca : peer.tls_other_ca);
    if (row.identity)
        options.client_identity = client_identity(peer);
    options.accept_invalid_certificates = row.accept_invalid_certificates;
    auto client = HttpClient::create(options);
    ASSERT_FALSE(client.is_error());

    auto response = perform_blocking(*client.value(), admin_request(peer, HttpMethod::Get, peer.management_tls_url() + "/api/whoami"));
    if (!row.works) {
        ASSERT_TRUE(response.is_error());
        EXPECT_NE(response.error().kind, HttpFailure::Kind::Timeout) << response.error().text;
        EXPECT_NE(response.error().kind, HttpFailure::Kind::Builder) << response.error().text;
        // A server the client can't trust ends the handshake: a failure to connect.
        if (!row.accept_invalid_certificates && row.roots != Roots::TestCa) {
            EXPECT_EQ(response.error().kind, HttpFailure::Kind::Connect) << response.error().text;
        }
        return;
    }
    ASSERT_FALSE(response.is_error()) << response.error().text;
    EXPECT_EQ(response.value().status, 200) << response.value().body;
    auto whoami = parse_json(response.value().body);
    ASSERT_FALSE(whoami.is_error());
    EXPECT_EQ(whoami.value().as_object().find("name")->as_string(), peer.admin_user);
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpClientTlsTest,
    testing::Values(TlsCase { "TestCaOnTopOfSystemRoots", Roots::TestCa, true, false, true },
        // The test CA is in no system store: the server is unknown.
        TlsCase { "SystemRootsOnly", Roots::System, true, false, false },
        TlsCase { "OtherCa", Roots::OtherCa, true, false, false },
        TlsCase { "AcceptInvalidWithoutCa", Roots::System, true, true, true },
        TlsCase { "AcceptInvalidWithOtherCa", Roots::OtherCa, true, true, true },
        // The listener demands a client certificate.
        TlsCase { "NoClientIdentity", Roots::TestCa, false, false, false },
        TlsCase { "NoClientIdentityEvenWhenAcceptingAnyServer", Roots::System, false, true, false }),
    [](testing::TestParamInfo<TlsCase> const& info) { return info.param.name; });

TEST(HttpClientBroker, UnknownCaFailureNamesTheCertificateProblem)
{
    REQUIRE_BROKER_PEER(peer);
    HttpClientOptions options;
    options.client_identity = client_identity(peer);
    auto client = HttpClient::create(options);
    ASSERT_FALSE(client.is_error());
    auto response = perform_blocking(*client.value(), admin_request(peer, HttpMethod::Get, peer.management_tls_url() + "/api/whoami"));
    ASSERT_TRUE(response.is_error());
    EXPECT_NE(response.error().text.find("certificate"), std::string::npos) << response.error().text;
}

TEST(HttpClientBroker, ConnectToKeepsTheCertificateCheckOfTheHostName)
{
    REQUIRE_BROKER_PEER(peer);
    // The URL's port leads nowhere; the mapping sends the connection to the listener and the server must
    // still prove it is "localhost".
    for (auto const* host : { "localhost", "rabbit.example" }) {
        HttpClientOptions options;
        options.extra_root_certificates = test_support::read_file(peer.tls_ca);
        options.client_identity = client_identity(peer);
        options.connect_to = HttpClientOptions::ConnectTo { host, peer.https_port };
        auto client = HttpClient::create(options);
        ASSERT_FALSE(client.is_error());
        auto response = perform_blocking(*client.value(), admin_request(peer, HttpMethod::Get, fmt::format("https://{}:1/api/overview", host)));
        if (std::string_view(host) == "localhost") {
            ASSERT_FALSE(response.is_error()) << response.error().text;
            EXPECT_EQ(response.value().status, 200);
        } else {
            ASSERT_TRUE(response.is_error()) << host;
            EXPECT_NE(response.error().text.find("rabbit.example"), std::string::npos) << response.error().text;
        }
    }
}

TEST(HttpClientBroker, BasicLoginIsCheckedByTheBroker)
{
    REQUIRE_BROKER_PEER(peer);
    auto client = HttpClient::create({});
    ASSERT_FALSE(client.is_error());
    struct Row {
        std::optional<BasicCredentials> login;
        std::uint16_t status;
    };
    for (auto const& row : { Row { BasicCredentials { peer.admin_user, peer.admin_password }, 200 },
             Row { BasicCredentials { peer.monitor_user, peer.monitor_password }, 200 },
             Row { BasicCredentials { peer.admin_user, "wrong" }, 401 }, Row { std::nullopt, 401 } }) {
        HttpRequest request;
        request.url = peer.management_url() + "/api/whoami";
        request.basic_auth = row.login;
        auto response = perform_blocking(*client.value(), request);
        ASSERT_FALSE(response.is_error()) << response.error().text;
        EXPECT_EQ(response.value().status, row.status) << (row.login ? row.login->user : "no login");
        if (row.status == 200) {
            auto whoami = parse_json(response.value().body);
            ASSERT_FALSE(whoami.is_error());
            EXPECT_EQ(whoami.value().as_object().find("name")->as_string(), row.login->user);
        }
    }
}

TEST(HttpClientBroker, BodiesTravelBothWays)
{
    REQUIRE_BROKER_PEER(peer);
    auto client = HttpClient::create({});
    ASSERT_FALSE(client.is_error());
    auto queue = test_support::unique_name("http-client");
    auto url = fmt::format("{}/api/queues/%2F/{}", peer.management_url(), test_support::path_segment(queue));
    // Removes the queue also when an assertion ends the test early.
    struct Cleanup {
        BrokerPeer const& peer;
        std::string queue;
        ~Cleanup() { (void)test_support::delete_queue(peer, "/", queue); }
    } cleanup { peer, queue };

    auto create = admin_request(peer, HttpMethod::Put, url);
    create.headers = { { "content-type", "application/json" } };
    create.body = R"({"durable":false,"auto_delete":false,"arguments":{"x-max-length":7}})";
    auto created = perform_blocking(*client.value(), create);
    ASSERT_FALSE(created.is_error()) << created.error().text;
    EXPECT_EQ(created.value().status, 201) << created.value().body;

    auto read = perform_blocking(*client.value(), admin_request(peer, HttpMethod::Get, url));
    ASSERT_FALSE(read.is_error()) << read.error().text;
    EXPECT_EQ(read.value().status, 200);
    auto described = parse_json(read.value().body);
    ASSERT_FALSE(described.is_error()) << read.value().body;
    auto const* arguments = described.value().as_object().find("arguments");
    ASSERT_NE(arguments, nullptr);
    EXPECT_EQ(arguments->as_object().find("x-max-length")->as_number().as_unsigned(), 7u);

    auto deleted = perform_blocking(*client.value(), admin_request(peer, HttpMethod::Delete, url));
    ASSERT_FALSE(deleted.is_error()) << deleted.error().text;
    EXPECT_EQ(deleted.value().status, 204);
    auto gone = perform_blocking(*client.value(), admin_request(peer, HttpMethod::Get, url));
    ASSERT_FALSE(gone.is_error());
    EXPECT_EQ(gone.value().status, 404);
    EXPECT_NE(gone.value().body.find("Object Not Found"), std::string::npos) << gone.value().body;
}

}
}

#pragma once
// The RabbitMQ node of this test run (started by scripts/test-peers.sh; scripts/test.sh names its env file in
// VELMORA_TEST_PEERS): where it listens, its users and its certificate and key files; and small blocking helpers
// that set the broker up for a test through rabbitmqctl and the management API.
//
// All tests of a run share the one node, side by side: give every vhost, queue and user a name of its own
// (`unique_name`) and remove it afterwards. Refusals for lack of permission answer 401 on RabbitMQ 3.10's
// management API (never 403); a user with read permission may still get and purge messages.

#include "foundation/json/value.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test_support {

struct BrokerPeer {
    // 127.0.0.1. TLS checks need the name the certificates carry: connect to "localhost" there.
    std::string host;
    std::uint16_t amqp_port { 0 };
    // TLS; asks for a client certificate but also takes clients without one (PLAIN, AMQPLAIN, EXTERNAL).
    std::uint16_t amqps_port { 0 };
    // Management API over plain HTTP.
    std::uint16_t http_port { 0 };
    // Management API over TLS; refuses every client without a certificate from `tls_ca`.
    std::uint16_t https_port { 0 };
    std::uint16_t stream_port { 0 };
    std::string node;
    // rabbitmqctl for this node (see `run_rabbitmqctl`).
    std::filesystem::path ctl;
    // Administrator with every permission on "/".
    std::string admin_user;
    std::string admin_password;
    // Monitoring tag; may read on "/" but neither configure nor write.
    std::string monitor_user;
    std::string monitor_password;
    // Administrator without a password, named like the client certificate's common name: logs in over AMQPS
    // with EXTERNAL.
    std::string cert_user;
    std::filesystem::path tls_ca;
    // A CA that signed nothing the node uses.
    std::filesystem::path tls_other_ca;
    // Client identity (common name `cert_user`), signed by `tls_ca`.
    std::filesystem::path tls_client_cert;
    std::filesystem::path tls_client_key;
    // RSA private key whose RS256 signatures the node's OAuth 2 backend trusts under the key id "velmora-test".
    std::filesystem::path oauth_signing_key;
    // The audience tokens must name ("rabbitmq"); scopes start with it and a dot.
    std::string oauth_resource_server_id;
    // Every key of the env file, the ones above and the extras (VELMORA_BROKER_LOG, VELMORA_TLS_SERVER_CERT, ...).
    std::map<std::string, std::string> variables;

    // "http://127.0.0.1:{http_port}"
    std::string management_url() const;
    // "https://localhost:{https_port}"
    std::string management_tls_url() const;
};

// The peer, or why there is none and whether that fails the test or skips it.
struct BrokerPeerLookup {
    std::optional<BrokerPeer> peer;
    std::string problem;
    // A missing peer fails the test (VELMORA_REQUIRE_PEERS=1, or an env file that is named but unusable)
    // instead of skipping it.
    bool fail { false };
};

// Reads the env file VELMORA_TEST_PEERS names, once per process.
BrokerPeerLookup const& broker_peer();

// Reads an env file of `KEY=value` lines (blank lines and `#` comments allowed): the peer, or what is wrong.
BrokerPeerLookup read_broker_peer(std::filesystem::path const& env_file);

// Declares `BrokerPeer const& name` in a test body or SetUp, or ends the test there: skipped when no peer was
// started, failed when one is required. In a fixture keep the address: `REQUIRE_BROKER_PEER(peer); m_peer = &peer;`
#define REQUIRE_BROKER_PEER(name)                                          \
    auto const& name##_lookup_ = ::velmora::test_support::broker_peer();   \
    if (!name##_lookup_.peer) {                                            \
        if (name##_lookup_.fail)                                           \
            FAIL() << name##_lookup_.problem;                              \
        GTEST_SKIP() << name##_lookup_.problem;                            \
    }                                                                      \
    ::velmora::test_support::BrokerPeer const& name = *name##_lookup_.peer

// A name no other test of the run uses: `prefix`, a dash and random hex digits.
std::string unique_name(std::string_view prefix);

// Percent-encodes a name for a management API path: letters, digits and "-._~" stay ("/" becomes "%2F").
std::string path_segment(std::string_view name);

// Runs rabbitmqctl against the peer's node with `arguments`.
ChildOutcome run_rabbitmqctl(BrokerPeer const& peer, std::vector<std::string> const& arguments);

enum class ManagementListener {
    Plain,
    Tls,
};

enum class ClientCertificate {
    Present,
    Absent,
};

// One blocking call of the management API; by default over plain HTTP as the administrator:
//     management_call(peer, ManagementCall("GET", "/api/whoami").as(user, password))
struct ManagementCall {
    // `path` from "/api/...", with names already encoded (`path_segment`); `body` is JSON, sent with
    // content-type application/json when not empty.
    ManagementCall(std::string method, std::string path, std::string body = {});

    // Basic credentials instead of the administrator's.
    ManagementCall& as(std::string user, std::string password);
    // "Authorization: Bearer {token}" instead of basic credentials.
    ManagementCall& with_bearer(std::string token);
    // Over the TLS listener, showing the client certificate or not; the server is checked against
    // `trusted_ca`, else against the peer's CA.
    ManagementCall& over_tls(ClientCertificate certificate, std::optional<std::filesystem::path> trusted_ca = std::nullopt);

    std::string method;
    std::string path;
    std::string body;
    ManagementListener listener { ManagementListener::Plain };
    ClientCertificate client_certificate { ClientCertificate::Present };
    std::optional<std::filesystem::path> trusted_ca;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> bearer_token;
};

struct ManagementReply {
    // 0 when no HTTP answer came (see `error`).
    long status { 0 };
    std::string body;
    // The transfer's failure, empty when an answer came.
    std::string error;
};

ManagementReply management_call(BrokerPeer const& peer, ManagementCall const& call);
// As the administrator over plain HTTP.
ManagementReply management_call(BrokerPeer const& peer, std::string method, std::string path, std::string body = {});

// Set-up helpers for fixtures, as the administrator; each fails with the broker's answer. Deleting something
// that is not there succeeds, so clean-up may run twice.
::testing::AssertionResult create_vhost(BrokerPeer const& peer, std::string_view vhost);
::testing::AssertionResult delete_vhost(BrokerPeer const& peer, std::string_view vhost);
// A durable queue; `arguments` such as {"x-queue-type": "stream"}.
::testing::AssertionResult create_queue(BrokerPeer const& peer, std::string_view vhost, std::string_view queue, JsonObject const& arguments = {});
::testing::AssertionResult delete_queue(BrokerPeer const& peer, std::string_view vhost, std::string_view queue);
// `tags` as the API takes them: comma-separated, possibly empty.
::testing::AssertionResult create_user(BrokerPeer const& peer, std::string_view user, std::string_view password, std::string_view tags);
::testing::AssertionResult delete_user(BrokerPeer const& peer, std::string_view user);
::testing::AssertionResult set_permissions(BrokerPeer const& peer, std::string_view vhost, std::string_view user, std::string_view configure, std::string_view write, std::string_view read);
// Publishes `payload` (a UTF-8 text) through `exchange` ("" for the default exchange) and fails unless the
// broker routed it to at least one queue. `properties` as the API takes them, such as {"delivery_mode": 2}.
::testing::AssertionResult publish_message(BrokerPeer const& peer, std::string_view vhost, std::string_view exchange, std::string_view routing_key, std::string_view payload, JsonObject const& properties = {});
// Waits (up to a minute) until the management API counts `count` messages in the queue: its figures lag
// behind the queue by about a second.
::testing::AssertionResult wait_for_queue_messages(BrokerPeer const& peer, std::string_view vhost, std::string_view queue, std::uint64_t count);

}

// Opening a session up to the point where it meets a broker, against loopback stubs: what is refused before
// anything is sent, and what the two proving calls make of the answers. The broker itself is met in
// session_commands_invoke_test.
#include "rmq/open_session.h"
#include "ssh/ssh_tunnel.h"

#include "foundation/json/reader.h"
#include "foundation/runtime/async.h"
#include "foundation/runtime/async_runtime.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/json_text.h"
#include "support/loopback_http_stub.h"
#include "support/memory_secret_store.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace velmora;
using namespace velmora::test_support;

namespace {

// Feeds pairs of JSON texts straight to build_server_info, so no stub or runtime is involved. The
// third argument is the user name to fall back on: in the second row the name is the number 7, so
// the result is "session-user".
TEST(ServerInfo, TakesStringFieldsAndTheUsersTags)
{
    // The optionals let a row tell an absent field from one that is present but empty.
    struct Row {
        char const* overview;
        char const* whoami;
        std::optional<std::string> version;
        std::optional<std::string> cluster;
        std::string user;
        std::vector<std::string> tags;
    };
    Row const rows[] = {
        { R"({"rabbitmq_version":"3.10.8","management_version":"3.10.8","cluster_name":"rabbit@h","erlang_version":"25.2"})",
            R"({"name":"ops","tags":["administrator","monitoring"]})", "3.10.8", "rabbit@h", "ops", { "administrator", "monitoring" } },
        // Values that are not strings count as absent; tags that are not strings are skipped.
        { R"({"rabbitmq_version":3,"cluster_name":null})", R"({"name":7,"tags":["a",1,null,"b"]})", std::nullopt, std::nullopt, "session-user", { "a", "b" } },
        // Tags as one string: pieces between commas, trimmed, empty ones dropped.
        { "{}", R"({"tags":"administrator, monitoring"})", std::nullopt, std::nullopt, "session-user", { "administrator", "monitoring" } },
        { "{}", R"({"tags":" a ,, b ,"})", std::nullopt, std::nullopt, "session-user", { "a", "b" } },
        { "{}", R"({"tags":""})", std::nullopt, std::nullopt, "session-user", {} },
        { "{}", R"({"tags":[]})", std::nullopt, std::nullopt, "session-user", {} },
        { "{}", R"({"tags":{"a":1}})", std::nullopt, std::nullopt, "session-user", {} },
        // Answers that are not objects give nothing but the session's user.
        { "[]", "null", std::nullopt, std::nullopt, "session-user", {} },
    };
    // Each check prints the JSON text its field came from, overview or whoami, which identifies
    // the failing row.
    for (auto const& row : rows) {
        auto const info = build_server_info(parse(row.overview), parse(row.whoami), "session-user");
        EXPECT_EQ(info.server_version, row.version) << row.overview;
        EXPECT_EQ(info.cluster_name, row.cluster) << row.overview;
        EXPECT_EQ(info.user, row.user) << row.whoami;
        EXPECT_EQ(info.tags, row.tags) << row.whoami;
    }
    // These two fields have no column in Row, so they are checked once, on the first row, the one
    // whose overview carries them.
    auto const full = build_server_info(parse(rows[0].overview), parse(rows[0].whoami), "x");
    EXPECT_EQ(full.management_version, "3.10.8");
    EXPECT_EQ(full.erlang_version, "25.2");
}

// GoogleTest builds a new fixture for each test, so a secret saved or a store failure armed in one
// test can't reach the next. The secret store starts empty; a test that needs a saved secret must
// set it under "p1", the id that profile_for gives.
class OpenSessionTest : public testing::Test {
protected:
    // Gives a profile that opens against the stub as it stands. AMQP is off, so a test that wants
    // its settings in the session, or its certificate files read, has to turn it on.
    ConnectionProfile profile_for(LoopbackHttpStub const& stub) const
    {
        ConnectionProfile profile;
        profile.id = "p1";
        profile.name = "stubbed";
        profile.source = ManualSource { "127.0.0.1", stub.port() };
        profile.amqp.enabled = false;
        return profile;
    }

    // Blocks until the task has finished, so the caller's profile and the fixture's members
    // outlive the work done on them.
    Result<OpenedSession> open(ConnectionProfile const& profile)
    {
        return run_task_blocking(m_runtime, open_session(profile, m_secrets, m_known_hosts));
    }

    // Success comes back as the text "opened", so a test that expected a refusal fails with a
    // readable difference instead of asking a successful result for its error.
    std::string error_of(ConnectionProfile const& profile)
    {
        auto opened = open(profile);
        if (!opened.is_error())
            return "opened";
        return opened.error().display();
    }

    // The stream is a temporary that is destroyed at the end of its statement, which flushes and
    // closes the file before the path is returned. Code that opens the path next therefore finds
    // the whole content.
    std::filesystem::path file(std::string_view name, std::string_view content)
    {
        auto const path = m_files.path() / name;
        std::ofstream(path) << content;
        return path;
    }

    AsyncRuntime m_runtime { 2 };
    MemorySecretStore m_secrets;
    KnownHosts m_known_hosts;
    TempFolder m_files;
};

// Each row spoils one thing in a working profile and names the exact text shown for it. The stub
// would answer a request with success, so for rows that keep it as their source a missed refusal
// shows up as "opened".
TEST_F(OpenSessionTest, RefusesBeforeSendingAnything)
{
    LoopbackHttpStub stub(LoopbackHttpStub::Mode::Answer, 200, "{}");
    // Without a listening stub the count of zero connections at the end would prove nothing.
    ASSERT_TRUE(stub.listening());
    // This file can be read and has the PEM markers, but its body can't be decoded. It reaches the
    // parsing errors, while the path below is never created and reaches the reading errors.
    auto const not_pem = file("not-pem.pem", "-----BEGIN CERTIFICATE-----\nthis is not base64!\n-----END CERTIFICATE-----\n").string();
    auto const missing = (m_files.path() / "missing.pem").string();

    // The changes are std::function because some of them capture the two paths, and the expected
    // text is a string because some of it is built from those paths.
    struct Row {
        char const* name;
        std::function<void(ConnectionProfile&)> change;
        std::string display;
    };
    // Some rows also fix the order of the checks. Certificate login with an empty key is refused
    // for the missing pair, not for failing to read /c.pem. A missing certificate beside an
    // undecodable key gives the reading error, so the certificate is read before the key's content
    // is judged.
    Row const rows[] = {
        { "saved password missing", [](auto& p) { p.has_password = true; },
            "The saved password for this connection is missing from the system keychain. Edit the connection and enter it again." },
        { "client secret missing", [](auto& p) { p.auth = AuthKind::OAuth2; p.oauth2 = { "http://issuer", "client", std::nullopt, true }; },
            "The saved OAuth 2 client secret is missing from the system keychain. Edit the connection and enter it again." },
        { "blank issuer", [](auto& p) { p.auth = AuthKind::OAuth2; p.oauth2 = { " \t", "client", std::nullopt, false }; },
            "invalid input: OAuth 2 needs an issuer and a client ID" },
        { "blank client id", [](auto& p) { p.auth = AuthKind::OAuth2; p.oauth2 = { "http://issuer", " ", std::nullopt, false }; },
            "invalid input: OAuth 2 needs an issuer and a client ID" },
        { "certificate login without key", [](auto& p) { p.auth = AuthKind::X509; p.tls.cert_file = "/c.pem"; p.tls.key_file = ""; },
            "invalid input: Certificate login needs a client certificate and key in the TLS section" },
        { "bad URL", [](auto& p) { p.source = UriSource { "http://:15672/" }; }, "invalid input: invalid management URL: empty host" },
        { "not http", [](auto& p) { p.source = UriSource { "amqp://rabbit" }; },
            "invalid input: the management URL must start with http:// or https://" },
        { "SSH password missing", [](auto& p) { p.ssh_tunnel = SshTunnelOptions { true, "bastion", 22, "jump", SshAuthMethod::Password, {}, false }; },
            "invalid input: SSH password not set" },
        { "SSH key path missing", [](auto& p) { p.ssh_tunnel = SshTunnelOptions { true, "bastion", 22, "jump", SshAuthMethod::PrivateKey, {}, false }; },
            "invalid input: SSH private key path not set" },
        // The agent is refused only after the SSH handshake (ssh_tunnel_session_test).
        { "CA file missing", [&](auto& p) { p.tls.ca_file = missing; },
            "invalid input: can't read the CA file " + missing + ": No such file or directory" },
        { "CA file not PEM", [&](auto& p) { p.tls.ca_file = not_pem; }, "invalid input: the CA file " + not_pem + " isn't PEM: builder error" },
        { "certificate missing", [&](auto& p) { p.tls.cert_file = missing; p.tls.key_file = not_pem; },
            "invalid input: can't read " + missing + ": No such file or directory" },
        { "identity not PEM", [&](auto& p) { p.tls.cert_file = not_pem; p.tls.key_file = not_pem; }, "invalid input: the client certificate: builder error" },
        // Without its key the certificate is not an identity for HTTP, but AMQP reads every file it names.
        { "AMQP certificate missing", [&](auto& p) { p.amqp.enabled = true; p.tls.cert_file = missing; },
            "invalid input: can't read " + missing + ": No such file or directory" },
    };
    for (auto const& row : rows) {
        // A new profile for each row keeps the changes apart; otherwise has_password from the
        // first row would stay set and could hide the later refusals.
        auto profile = profile_for(stub);
        row.change(profile);
        EXPECT_EQ(error_of(profile), row.display) << row.name;
    }
    // Counts connections rather than requests, so one that was opened and never used would fail
    // too. The count covers all rows together and doesn't tell which of them connected.
    EXPECT_EQ(stub.connections(), 0);
}

// No password is saved here either, yet the text differs from the one for a missing password: a
// store that can't be read is kept apart from a store that has no entry.
TEST_F(OpenSessionTest, ASecretStoreFailureIsReturnedUnchanged)
{
    LoopbackHttpStub stub(LoopbackHttpStub::Mode::Answer, 200, "{}");
    auto profile = profile_for(stub);
    profile.has_password = true;
    m_secrets.fail(MemorySecretStore::Operation::Get, SecretKind::Password);
    EXPECT_EQ(error_of(profile), "secret store error: the keyring is locked");
    EXPECT_EQ(stub.connections(), 0);
}

TEST_F(OpenSessionTest, ProvesTheSessionWithTheOverviewAndWhoami)
{
    LoopbackHttpStub stub(LoopbackHttpStub::Mode::Answer, 200, "{}");
    auto profile = profile_for(stub);
    // The trailing slashes are dropped before "/api" is added: "/prefix///" becomes "/prefix/api".
    profile.source = UriSource { fmt::format("http://127.0.0.1:{}/prefix///", stub.port()) };
    // The test sets up nothing on port 5999 and opening still succeeds: the AMQP settings are
    // carried into the session without being tried.
    profile.amqp = AmqpOptions { true, std::nullopt, 5999, true };
    profile.has_password = true;
    profile.advanced.read_only = true;
    // The id must equal the profile's id, or the lookup would find nothing and opening would be
    // refused.
    ASSERT_FALSE(m_secrets.set("p1", SecretKind::Password, "pw").is_error());

    auto opened = open(profile);
    ASSERT_FALSE(opened.is_error()) << opened.error().display();
    // The bindings refer into opened, which has to stay alive for the checks below.
    auto const& [session, server] = opened.value();
    EXPECT_EQ(session->api_base_url, fmt::format("http://127.0.0.1:{}/prefix/api", stub.port()));
    EXPECT_EQ(session->profile_name, "stubbed");
    EXPECT_EQ(session->user_name, "guest");
    EXPECT_EQ(session->password, "pw");
    EXPECT_TRUE(session->read_only);
    EXPECT_FALSE(session->certificate_login);
    // An overview without any field opens a session that knows no version.
    EXPECT_EQ(server.server_version, std::nullopt);
    // The profile sets no user name, so the session uses "guest", and whoami answered without a
    // name, so the server information falls back to the same one.
    EXPECT_EQ(server.user, "guest");
    // AMQP without a host of its own goes to the management host.
    ASSERT_TRUE(session->amqp);
    EXPECT_EQ(session->amqp->host, "127.0.0.1");
    EXPECT_EQ(session->amqp->port, 5999);
    EXPECT_EQ(session->amqp->user_name, "guest");
    EXPECT_EQ(session->amqp->password, "pw");
    EXPECT_TRUE(session->amqp->tls);

    auto const requests = stub.requests();
    // An assertion, because the lines below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    // Matching up to the line end pins the whole request line, including the query that asks for
    // just the four fields build_server_info takes from the overview.
    EXPECT_TRUE(requests[0].starts_with("GET /prefix/api/overview?columns=rabbitmq_version,management_version,cluster_name,erlang_version HTTP/1.1\r\n"))
        << requests[0];
    EXPECT_TRUE(requests[1].starts_with("GET /prefix/api/whoami HTTP/1.1\r\n")) << requests[1];
    // The leading line break makes the match start at a header name, not in the middle of another
    // line.
    EXPECT_NE(requests[0].find("\r\nUser-Agent: Velmora/0.1.0\r\n"), std::string::npos) << requests[0];
}

TEST_F(OpenSessionTest, UserNamesAndAmqpHosts)
{
    LoopbackHttpStub stub(LoopbackHttpStub::Mode::Answer, 200, "{}");
    struct Row {
        std::optional<std::string> username;
        std::optional<std::string> amqp_host;
        std::string user;
        std::string host;
    };
    // The first two rows separate an unset user name, which becomes "guest", from an empty one,
    // which is kept.
    Row const rows[] = {
        { std::nullopt, std::nullopt, "guest", "127.0.0.1" },
        // An empty user name stays empty; a blank AMQP host means the management host.
        { "", "  ", "", "127.0.0.1" },
        // A host that is not blank is used as stored.
        { "ops", " amqp.example ", "ops", " amqp.example " },
    };
    for (auto const& row : rows) {
        auto profile = profile_for(stub);
        profile.username = row.username;
        profile.amqp = AmqpOptions { true, row.amqp_host, 5672, false };
        auto opened = open(profile);
        ASSERT_FALSE(opened.is_error()) << opened.error().display();
        EXPECT_EQ(opened.value().server.user, row.user);
        EXPECT_EQ(opened.value().session->user_name, row.user);
        EXPECT_EQ(opened.value().session->amqp->host, row.host);
        // The profile doesn't claim a saved password, so its absence is no error and the password
        // is simply empty.
        EXPECT_EQ(opened.value().session->amqp->password, "");
    }
}

TEST_F(OpenSessionTest, AnOverviewThatIsNotJsonFailsOpening)
{
    // The status is a success, so the body alone causes the failure. The "n" could begin null, but
    // the "o" after it can't continue that word, hence column 2.
    LoopbackHttpStub stub(LoopbackHttpStub::Mode::Answer, 200, "nope");
    EXPECT_EQ(error_of(profile_for(stub)), "the server's overview isn't JSON: expected ident at line 1 column 2");
    // Whoami is not asked once the overview failed.
    EXPECT_EQ(stub.requests().size(), 1u);
}

TEST_F(OpenSessionTest, UnreachableAndSilentBrokers)
{
    // Built by hand because no stub listens here to take a port from. Just the start of the
    // message is compared, leaving the underlying cause open.
    ConnectionProfile refused;
    refused.id = "p1";
    refused.name = "refused";
    refused.source = ManualSource { "127.0.0.1", refused_loopback_port() };
    EXPECT_TRUE(error_of(refused).starts_with("can't reach the management API: ")) << error_of(refused);

    LoopbackHttpStub silent(LoopbackHttpStub::Mode::Silent);
    auto profile = profile_for(silent);
    // A short limit keeps the test quick, since this stub never answers and the wait runs to its
    // end.
    profile.advanced.request_timeout_ms = 300;
    EXPECT_EQ(error_of(profile), "the management API didn't answer in time");
    // A limit of zero leaves no time at all rather than none.
    profile.advanced.request_timeout_ms = 0;
    EXPECT_EQ(error_of(profile), "the management API didn't answer in time");
}

// The proxy variables of the environment are for the OAuth 2 issuer only: the management API is always reached
// directly, wherever the environment points.
TEST_F(OpenSessionTest, TheOAuthClientTakesTheEnvironmentsProxyAndTheManagementClientNone)
{
    // One stub stands in for both issuer endpoints: discovery and the token request get the same
    // body. The token's value is recognisable, so the broker's requests can show where it came
    // from.
    LoopbackHttpStub proxy(LoopbackHttpStub::Mode::Answer, 200, R"({"access_token":"from-the-proxy"})");
    LoopbackHttpStub broker(LoopbackHttpStub::Mode::Answer, 200, "{}");
    ASSERT_TRUE(proxy.listening() && broker.listening());
    // The vector holds the guards until the test ends, so the settings are in place throughout the
    // opening.
    std::vector<std::unique_ptr<ScopedEnvironment>> environment;
    for (auto const* name : { "HTTP_PROXY", "http_proxy", "ALL_PROXY", "all_proxy" })
        environment.push_back(std::make_unique<ScopedEnvironment>(name, proxy.url()));
    // Inherited values could spoil the test: NO_PROXY can exempt hosts from the proxy, and some
    // HTTP clients ignore HTTP_PROXY when REQUEST_METHOD is set, taking that as a sign of CGI.
    for (auto const* name : { "HTTPS_PROXY", "https_proxy", "NO_PROXY", "no_proxy", "REQUEST_METHOD" })
        environment.push_back(std::make_unique<ScopedEnvironment>(name, std::nullopt));

    auto profile = profile_for(broker);
    profile.auth = AuthKind::OAuth2;
    // Names under .invalid are reserved and don't resolve, so the issuer can be reached through
    // the proxy alone. The trailing slash must neither double before ".well-known" nor remain in
    // the token request.
    profile.oauth2 = { "http://issuer.invalid/realm/", "client", std::nullopt, false };
    auto opened = open(profile);
    ASSERT_FALSE(opened.is_error()) << opened.error().display();

    // A request line with a full URL is the form HTTP clients use towards a proxy. Exactly two
    // also shows that no management call came this way.
    auto const through_proxy = proxy.requests();
    ASSERT_EQ(through_proxy.size(), 2u);
    EXPECT_TRUE(through_proxy[0].starts_with("GET http://issuer.invalid/realm/.well-known/openid-configuration HTTP/1.1\r\n")) << through_proxy[0];
    // The discovery answer names no endpoint, so the token request goes to the issuer itself.
    EXPECT_TRUE(through_proxy[1].starts_with("POST http://issuer.invalid/realm HTTP/1.1\r\n")) << through_proxy[1];
    auto const direct = broker.requests();
    ASSERT_EQ(direct.size(), 2u);
    for (auto const& request : direct)
        EXPECT_NE(request.find("\r\nauthorization: Bearer from-the-proxy\r\n"), std::string::npos) << request;
}

// What the tunnel logs in with, by its authMethod, from the profile's saved secrets; a secret that the profile
// doesn't say it has is never read.
TEST(SshCredentials, ByAuthMethodFromTheSavedSecrets)
{
    // The outcome is flattened into one string, so a single column can cover the three kinds of
    // credentials and the errors. The failing column arms a store error for one kind of secret.
    struct Row {
        char const* name;
        SshAuthMethod method;
        std::optional<std::string> key_path;
        bool has_passphrase;
        std::optional<SecretKind> failing;
        std::string expected;
    };
    // An armed failure that doesn't surface shows that the secret wasn't needed: the key without a
    // passphrase succeeds although reading a passphrase would fail, and the agent row succeeds
    // although reading the password would.
    Row const rows[] = {
        { "password", SshAuthMethod::Password, std::nullopt, false, std::nullopt, "password ssh-pw" },
        { "password store fails", SshAuthMethod::Password, std::nullopt, false, SecretKind::SshPassword, "secret store error: the keyring is locked" },
        { "key without passphrase", SshAuthMethod::PrivateKey, "/keys/id", false, SecretKind::SshKeyPassphrase, "key /keys/id none" },
        { "key with passphrase", SshAuthMethod::PrivateKey, "/keys/id", true, std::nullopt, "key /keys/id key-pp" },
        { "passphrase store fails", SshAuthMethod::PrivateKey, "/keys/id", true, SecretKind::SshKeyPassphrase,
            "secret store error: the keyring is locked" },
        { "key path missing", SshAuthMethod::PrivateKey, std::nullopt, true, std::nullopt, "invalid input: SSH private key path not set" },
        { "agent", SshAuthMethod::Agent, "/keys/id", true, SecretKind::SshPassword, "agent" },
    };
    for (auto const& row : rows) {
        // A new store for each row drops the failure armed before. Both secrets are saved each
        // time, so the method and the flag decide which one is used.
        MemorySecretStore secrets;
        ASSERT_FALSE(secrets.set("p1", SecretKind::SshPassword, "ssh-pw").is_error());
        ASSERT_FALSE(secrets.set("p1", SecretKind::SshKeyPassphrase, "key-pp").is_error());
        if (row.failing)
            secrets.fail(MemorySecretStore::Operation::Get, *row.failing);
        ConnectionProfile profile;
        profile.id = "p1";
        // The last value says whether a passphrase is saved and doesn't govern the password: the
        // first row has it false and still gets "ssh-pw".
        profile.ssh_tunnel = SshTunnelOptions { true, "bastion", 22, "jump", row.method, row.key_path, row.has_passphrase };
        auto const credentials = ssh_credentials(profile, secrets);
        std::string outcome;
        if (credentials.is_error())
            outcome = credentials.error().display();
        else if (auto const* password = std::get_if<SshPasswordCredentials>(&credentials.value()))
            outcome = "password " + password->password;
        else if (auto const* key = std::get_if<SshPrivateKeyCredentials>(&credentials.value()))
            outcome = "key " + key->key_path + " " + key->passphrase.value_or("none");
        else
            outcome = "agent";
        EXPECT_EQ(outcome, row.expected) << row.name;
    }

    // Without a saved password the tunnel can't log in.
    MemorySecretStore empty;
    ConnectionProfile profile;
    profile.id = "p1";
    profile.ssh_tunnel = SshTunnelOptions { true, "bastion", 22, "jump", SshAuthMethod::Password, std::nullopt, false };
    auto const missing = ssh_credentials(profile, empty);
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().display(), "invalid input: SSH password not set");
    // Nor does a key whose passphrase the profile names but the store doesn't hold get one.
    profile.ssh_tunnel = SshTunnelOptions { true, "bastion", 22, "jump", SshAuthMethod::PrivateKey, "/keys/id", true };
    // Unlike the missing password above, a missing passphrase is no error here; the key
    // credentials come back without one.
    auto const no_passphrase = ssh_credentials(profile, empty);
    ASSERT_FALSE(no_passphrase.is_error());
    EXPECT_FALSE(std::get<SshPrivateKeyCredentials>(no_passphrase.value()).passphrase.has_value());
}

}

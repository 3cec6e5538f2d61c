// The connection test in process, against a loopback stub: how secrets are copied, written and removed, and
// the AMQP port probe. The broker itself is met in connection_test_invoke_test.
#include "commands/connection_test_command.h"

#include "foundation/json/writer.h"
#include "foundation/runtime/async.h"
#include "foundation/runtime/async_runtime.h"
#include "profiles/connection_store.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/loopback_http_stub.h"
#include "support/memory_secret_store.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

using namespace velmora;
using namespace velmora::test_support;

namespace {

using Operation = MemorySecretStore::Operation;

class ConnectionTestCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto store = load_connection_store(m_files.path());
        ASSERT_FALSE(store.is_error());
        m_state.connection_store = store.release_value();
        m_state.secret_store = m_secrets;
        m_state.known_hosts = std::make_shared<KnownHosts>();
        ASSERT_TRUE(m_stub.listening());
    }

    ConnectionProfileInput input_for_stub() const
    {
        ConnectionProfileInput input;
        input.name = "stubbed";
        input.source = ManualSource { "127.0.0.1", m_stub.port() };
        input.amqp.enabled = false;
        return input;
    }

    Result<JsonValue> test(ConnectionProfileInput input) { return run_task_blocking(m_runtime, test_connection(m_state, std::move(input))); }

    // The entry keys that were read, written or removed, in call order, with the temporary id written as "TEMP".
    std::vector<std::string> calls() const
    {
        std::vector<std::string> seen;
        std::string temporary;
        for (auto const& [operation, key] : m_secrets->calls) {
            auto shown = key;
            if (key.starts_with("connection-test-")) {
                auto const colon = key.find(':');
                EXPECT_EQ(colon, 52u) << key;
                if (temporary.empty())
                    temporary = key.substr(0, colon);
                EXPECT_EQ(key.substr(0, colon), temporary);
                shown = "TEMP" + key.substr(colon);
            }
            char const* const names[] = { "set ", "get ", "remove " };
            seen.push_back(names[static_cast<int>(operation)] + shown);
        }
        return seen;
    }

    LogCapture m_log;
    TempFolder m_files;
    AsyncRuntime m_runtime { 2 };
    std::shared_ptr<MemorySecretStore> m_secrets = std::make_shared<MemorySecretStore>();
    AppState m_state;
    LoopbackHttpStub m_stub { LoopbackHttpStub::Mode::Answer, 200, R"({"cluster_name":"stub@host"})" };
};

TEST_F(ConnectionTestCommandTest, CopiesSavedSecretsInOrderLetsTypedOnesWinAndRemovesThemAll)
{
    ConnectionProfile saved;
    saved.id = "saved";
    saved.name = "saved";
    saved.source = ManualSource { "127.0.0.1", m_stub.port() };
    saved.has_password = true;
    ASSERT_FALSE(m_state.connection_store->upsert_profile(saved).is_error());
    ASSERT_FALSE(m_secrets->set("saved", SecretKind::Password, "saved-pw").is_error());
    ASSERT_FALSE(m_secrets->set("saved", SecretKind::OAuth2ClientSecret, "saved-cs").is_error());
    m_secrets->calls.clear();

    auto input = input_for_stub();
    input.id = "saved";
    input.ssh_password = "typed-ssh";
    input.oauth2_client_secret = "typed-cs";
    auto const result = test(std::move(input));
    ASSERT_FALSE(result.is_error()) << result.error().display();
    EXPECT_EQ(write_json(result.value()), R"({"success":true,"message":"Connected to stub@host as guest","serverVersion":null,"clusterName":"stub@host","amqpReachable":null})");

    EXPECT_EQ(calls(), (std::vector<std::string> {
        "get saved:password", "set TEMP:password",
        "get saved:ssh-password", "get saved:ssh-key-passphrase",
        "get saved:oauth2-client-secret", "set TEMP:oauth2-client-secret",
        // Written by the preparation: the typed client secret over the copied one (the SSH password has no tunnel).
        "set TEMP:oauth2-client-secret",
        // Read when the session opens: the saved password carried over with its flag.
        "get TEMP:password",
        "remove TEMP:password", "remove TEMP:ssh-password", "remove TEMP:ssh-key-passphrase", "remove TEMP:oauth2-client-secret",
    }));
    EXPECT_EQ(m_secrets->entries, (std::map<std::string, std::string> { { "saved:password", "saved-pw" }, { "saved:oauth2-client-secret", "saved-cs" } }));
    auto const requests = m_stub.requests();
    ASSERT_FALSE(requests.empty());
    // Basic guest:saved-pw.
    EXPECT_NE(requests[0].find("\r\nAuthorization: Basic Z3Vlc3Q6c2F2ZWQtcHc=\r\n"), std::string::npos) << requests[0];
    auto const lines = m_log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(fmt::format("INFO  [commands] connection test of \"stubbed\" (saved) at http://127.0.0.1:{} succeeded in ", m_stub.port())))
        << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" ms; server version unknown")) << lines[0];
}

TEST_F(ConnectionTestCommandTest, ASecretThatCantBeCopiedEndsTheTestAsItsError)
{
    ConnectionProfile saved;
    saved.id = "saved";
    saved.name = "saved";
    saved.source = ManualSource { "127.0.0.1", m_stub.port() };
    ASSERT_FALSE(m_state.connection_store->upsert_profile(saved).is_error());
    ASSERT_FALSE(m_secrets->set("saved", SecretKind::Password, "saved-pw").is_error());
    ASSERT_FALSE(m_secrets->set("saved", SecretKind::SshPassword, "ssh-pw").is_error());
    m_secrets->fail(Operation::Set, SecretKind::SshPassword);

    auto input = input_for_stub();
    input.id = "saved";
    auto const result = test(std::move(input));
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().display(), "secret store error: the keyring is locked");
    // The password copied before the failure is removed with the rest.
    for (auto const& [key, value] : m_secrets->entries)
        EXPECT_FALSE(key.starts_with("connection-test-")) << key;
    EXPECT_EQ(m_log.lines(), std::vector<std::string> { "ERROR [logging] testing connection \"stubbed\" (saved) failed: secret store error: the keyring is locked" });
    EXPECT_EQ(m_stub.connections(), 0);
}

TEST_F(ConnectionTestCommandTest, ABrokerWithoutClusterNameOrVersionIsConnectedAsTheUser)
{
    LoopbackHttpStub quiet(LoopbackHttpStub::Mode::Answer, 200, "{}");
    auto input = input_for_stub();
    input.source = ManualSource { "127.0.0.1", quiet.port() };
    input.username = "ops";
    auto const result = test(std::move(input));
    ASSERT_FALSE(result.is_error()) << result.error().display();
    EXPECT_EQ(write_json(result.value()), R"({"success":true,"message":"Connected as ops","serverVersion":null,"clusterName":null,"amqpReachable":null})");
    auto const lines = m_log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(fmt::format("INFO  [commands] connection test of \"stubbed\" (unsaved) at http://127.0.0.1:{} succeeded in ", quiet.port())))
        << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" ms; server version unknown")) << lines[0];
}

TEST(ProbeAmqpPort, ReachedRefusedAndUnresolvable)
{
    AsyncRuntime runtime(2);
    std::uint16_t port = 0;
    int const listener = listen_on_loopback(port);
    ASSERT_GE(listener, 0);
    EXPECT_TRUE(run_task_blocking(runtime, probe_amqp_port("127.0.0.1", port)));
    EXPECT_TRUE(run_task_blocking(runtime, probe_amqp_port("localhost", port)));
    ::close(listener);
    EXPECT_FALSE(run_task_blocking(runtime, probe_amqp_port("127.0.0.1", refused_loopback_port())));
    // Reserved names never resolve; whether the resolver says so at once or the deadline ends the wait, it is false.
    EXPECT_FALSE(run_task_blocking(runtime, probe_amqp_port("no-such-host.invalid", 5672)));
}

// A port whose accept queue is full drops further connection attempts without a word, as a filtered port does:
// the probe gives up at its deadline.
TEST(ProbeAmqpPort, AHostThatDropsConnectionAttemptsSilentlyIsNotReached)
{
    AsyncRuntime runtime(2);
    std::uint16_t port = 0;
    int const listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port = ntohs(address.sin_port);
    // Never accepted: this one fills the queue.
    int const filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    EXPECT_FALSE(run_task_blocking(runtime, probe_amqp_port("127.0.0.1", port)));
    ::close(filler);
    ::close(listener);
}

}

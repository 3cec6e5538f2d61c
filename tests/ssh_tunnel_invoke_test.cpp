// connect, mgmt and test_connection for profiles behind an SSH tunnel, through the real start-up and dispatcher
// (velmora-invoke), against the test run's OpenSSH server and broker: the remembered hosts file as start-up finds
// it and as the tunnels leave it.
#include "support/session_invoke.h"
#include "support/ssh_peer.h"

#include <fmt/format.h>

#include <fstream>

namespace velmora {
namespace {

using namespace test_support;

class SshTunnelInvokeTest : public BrokerInvokeTest {
protected:
    void SetUp() override
    {
        BrokerInvokeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        REQUIRE_SSH_PEER(ssh);
        m_ssh = &ssh;
    }

    JsonObject tunnelled_input(std::string_view name) const
    {
        return with(admin_input(name), {
            { "sshTunnel", JsonValue::object({ { "enabled", true }, { "host", m_ssh->host }, { "port", m_ssh->port }, { "username", m_ssh->user },
                               { "authMethod", "password" }, { "privateKeyHasPassphrase", false } }) },
            { "sshPassword", m_ssh->password },
        });
    }

    void write_known_hosts(std::string const& content)
    {
        std::filesystem::create_directories(data());
        std::ofstream(data() / "ssh_known_hosts.json", std::ios::binary) << content;
    }

    std::string server_entry() const { return fmt::format("\"{}:{}\": \"{}\"", m_ssh->host, m_ssh->port, m_ssh->host_key_fingerprint); }

    SshPeer const* m_ssh { nullptr };
};

TEST_F(SshTunnelInvokeTest, ATunnelledSessionAddsTheServerToTheHostsFoundAtStartUp)
{
    write_known_hosts(R"({"aaa.example:22":"SHA256:remembered-before"})");
    auto const id = save(tunnelled_input("tunnelled"));
    auto const result = ok(connect(id));
    EXPECT_EQ(member(result, "amqp"), JsonValue(true));
    auto const session = member(result, "sessionId").as_string();
    EXPECT_NE(bytes(mgmt(session, "GET", "whoami")).find(peer().admin_user), std::string::npos);
    EXPECT_EQ(ok(call("disconnect", with({}, { { "sessionId", session } }))), JsonValue());

    // The map's own order, which is the names' sort order.
    EXPECT_EQ(read_file(data() / "ssh_known_hosts.json"), fmt::format("{{\n  {},\n  \"aaa.example:22\": \"SHA256:remembered-before\"\n}}", server_entry()));
    auto const lines = log_lines();
    EXPECT_EQ(problems(lines), std::vector<std::string> {});
    EXPECT_EQ(read_file(logs() / "velmora.log").find(m_ssh->password), std::string::npos);
}

// The program ends with a tunnelled session still open and its pooled management connection still forwarded:
// the tunnels' threads are shut down before the crypto library goes, and the exit is clean.
TEST_F(SshTunnelInvokeTest, EndingWithATunnelledSessionOpenExitsCleanly)
{
    auto const id = save(tunnelled_input("left open"));
    auto const session = connected(id);
    EXPECT_NE(bytes(mgmt(session, "GET", "overview")).find("rabbitmq_version"), std::string::npos);
    EXPECT_EQ(invoke().finish(), 0);
}

TEST_F(SshTunnelInvokeTest, ADamagedHostsFileIsKeptAsideAndTheTestConnectionReachesAmqpThroughTheTunnel)
{
    write_known_hosts(R"({"aaa.example:22":)");
    auto const result = ok(call("test_connection", with({}, { { "input", JsonValue(tunnelled_input("trial")) } })));
    EXPECT_EQ(member(result, "success"), JsonValue(true)) << write_json(result);
    EXPECT_EQ(member(result, "amqpReachable"), JsonValue(true)) << write_json(result);

    EXPECT_EQ(read_file(data() / "ssh_known_hosts.json"), fmt::format("{{\n  {}\n}}", server_entry()));
    std::vector<std::filesystem::path> aside;
    for (auto const& entry : std::filesystem::directory_iterator(data())) {
        if (entry.path().filename().string().starts_with("ssh_known_hosts.json.corrupt-"))
            aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_file(aside[0]), R"({"aaa.example:22":)");
    auto const warnings = starting_with(log_lines(), "WARN  [state] " + (data() / "ssh_known_hosts.json").string() + " is not a JSON object of strings");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("moved it to " + aside[0].string()), std::string::npos) << warnings[0];
}

}
}

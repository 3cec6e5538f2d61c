// test_connection through velmora-invoke against the test run's RabbitMQ node: saved and typed secrets, the
// AMQP probe, the three log forms, and no temporary secret left behind.
#include "support/loopback_http_stub.h"
#include "support/session_invoke.h"

#include <fmt/format.h>
#include <regex>

namespace velmora {
namespace {

using namespace test_support;

std::vector<std::string> const result_keys { "success", "message", "serverVersion", "clusterName", "amqpReachable" };

class ConnectionTestTest : public BrokerInvokeTest {
protected:
    JsonValue test(JsonObject input) { return call("test_connection", with({}, { { "input", JsonValue(std::move(input)) } })); }

    // Every entry key of the encrypted secret file (the store the child uses without a session bus).
    std::vector<std::string> stored_secret_keys()
    {
        invoke().finish();
        std::vector<std::string> keys;
        auto const text = read_file(data() / "secrets.enc.json");
        if (text.empty())
            return keys;
        auto parsed = parse_json(text);
        EXPECT_FALSE(parsed.is_error()) << text;
        if (!parsed.is_error())
            keys = keys_of(parsed.value());
        return keys;
    }

    void expect_no_temporary_secrets()
    {
        for (auto const& key : stored_secret_keys())
            EXPECT_FALSE(key.starts_with("connection-test-")) << key;
    }

    std::string endpoint() const { return fmt::format("http://{}:{}", peer().host, peer().http_port); }
};

bool matches(std::string const& line, std::string const& pattern)
{
    return std::regex_match(line, std::regex(pattern));
}

TEST_F(ConnectionTestTest, ASavedProfileIsTestedWithItsSavedPasswordAndATypedOneWins)
{
    auto const id = save(admin_input("saved"));
    auto without_password = admin_input("saved");
    without_password.erase("password");
    without_password.set("id", id);

    auto const result = ok(test(without_password));
    EXPECT_EQ(keys_of(result), result_keys);
    EXPECT_EQ(member(result, "success"), JsonValue(true));
    auto const cluster = member(result, "clusterName").as_string();
    EXPECT_EQ(member(result, "message"), JsonValue(fmt::format("Connected to {} as {}", cluster, peer().admin_user)));
    auto const version = member(result, "serverVersion").as_string();
    EXPECT_EQ(member(result, "amqpReachable"), JsonValue(true));

    auto wrong_password = without_password;
    wrong_password.set("password", "not-the-password");
    auto const refused = ok(test(wrong_password));
    auto const login_failed = fmt::format(
        "Login failed for user \"{}\": wrong user name or password, or the user can't use the management API", peer().admin_user);
    EXPECT_EQ(write_json(refused), write_json(JsonValue::object({ { "success", false }, { "message", login_failed }, { "serverVersion", nullptr },
                                       { "clusterName", nullptr }, { "amqpReachable", nullptr } })));

    // The saved profile keeps its own password: the typed one only lived under the temporary id.
    EXPECT_EQ(member(ok(test(without_password)), "success"), JsonValue(true));

    auto const lines = log_lines();
    auto const tests = starting_with(lines, "INFO  [commands] connection test");
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_TRUE(matches(tests[0], fmt::format(R"(INFO  \[commands\] connection test of "saved" \({}\) at {} succeeded in [0-9]+ ms; server {})", id,
                                      endpoint(), std::regex_replace(version, std::regex(R"(\.)"), R"(\.)"))))
        << tests[0];
    auto const warnings = problems(lines);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(matches(warnings[0], fmt::format(R"(WARN  \[commands\] connection test of "saved" \({}\) at {} failed after [0-9]+ ms: Login failed for user ".*)", id,
                                         endpoint())))
        << warnings[0];
    EXPECT_EQ(read_file(logs() / "velmora.log").find("not-the-password"), std::string::npos);
    expect_no_temporary_secrets();
}

TEST_F(ConnectionTestTest, AnUnsavedProfileWithoutAmqpOrWithARefusingAmqpPort)
{
    auto no_amqp = admin_input("new");
    no_amqp.set("amqp", JsonValue::object({ { "enabled", false }, { "port", peer().amqp_port } }));
    auto const off = ok(test(no_amqp));
    EXPECT_EQ(member(off, "success"), JsonValue(true));
    EXPECT_EQ(member(off, "amqpReachable"), JsonValue());

    auto refusing = admin_input("new");
    refusing.set("id", JsonValue());
    refusing.set("amqp", JsonValue::object({ { "enabled", true }, { "host", "127.0.0.1" }, { "port", refused_loopback_port() } }));
    EXPECT_EQ(member(ok(test(refusing)), "amqpReachable"), JsonValue(false));

    // An id that names no saved profile runs as unsaved.
    auto unknown = admin_input("new");
    unknown.set("id", "not-saved");
    EXPECT_EQ(member(ok(test(unknown)), "success"), JsonValue(true));

    auto const lines = starting_with(log_lines(), "INFO  [commands] connection test");
    ASSERT_EQ(lines.size(), 3u);
    for (auto const& line : lines)
        EXPECT_TRUE(line.starts_with(fmt::format("INFO  [commands] connection test of \"new\" (unsaved) at {} succeeded in ", endpoint()))) << line;
    EXPECT_TRUE(stored_secret_keys().empty());
}

TEST_F(ConnectionTestTest, FailuresToPrepareAreCommandErrors)
{
    auto input = admin_input("coloured");
    input.set("color", "red");
    EXPECT_EQ(error(test(input)), "invalid input: connection color must be a #RRGGBB hex value, got \"red\"");
    auto const lines = log_lines();
    EXPECT_TRUE(contains(lines, "WARN  [logging] testing connection \"coloured\" (unsaved) failed: invalid input: connection color must be a #RRGGBB hex value, got \"red\""));
    expect_no_temporary_secrets();
}

TEST_F(ConnectionTestTest, AnUnreachableBrokerIsAnAnswerNotAnError)
{
    auto input = admin_input("away");
    auto const port = refused_loopback_port();
    input.set("source", JsonValue::object({ { "kind", "uri" }, { "uri", fmt::format("http://ops:url-s3cret@127.0.0.1:{}/", port) } }));
    auto const result = ok(test(input));
    EXPECT_EQ(member(result, "success"), JsonValue(false));
    EXPECT_TRUE(member(result, "message").as_string().starts_with("can't reach the management API: ")) << write_json(result);
    EXPECT_EQ(member(result, "amqpReachable"), JsonValue());
    auto const warnings = starting_with(log_lines(), "WARN  [commands] connection test of \"away\" (unsaved) at http://127.0.0.1:");
    EXPECT_EQ(warnings.size(), 1u);
    auto const log = read_file(logs() / "velmora.log");
    EXPECT_EQ(log.find("url-s3cret"), std::string::npos);
    EXPECT_EQ(log.find(peer().admin_password), std::string::npos);
    expect_no_temporary_secrets();
}

}
}

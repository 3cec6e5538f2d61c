#include "profiles/models/connection_profile_input.h"

#include "foundation/json/reader.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace velmora {
namespace {

JsonResult<ConnectionProfileInput> read_input_text(std::string_view text)
{
    JsonReader reader(text);
    auto input = TRY(read_connection_profile_input(reader));
    TRY(reader.finish());
    return input;
}

// The dispatcher reads the argument from the call's JSON value, where faults have no position.
JsonResult<ConnectionProfileInput> read_input_value(std::string_view text)
{
    auto value = TRY(parse_json(text));
    auto reader = JsonReader::from_value(value);
    return read_connection_profile_input(reader);
}

constexpr std::string_view manual = R"("source":{"kind":"manual","host":"h","port":1})";

std::string input_with(std::string_view members)
{
    return std::string(R"({"name":"n",)").append(manual).append(members).append("}");
}

TEST(ConnectionProfileInputTest, NameAndSourceAloneTakeEveryDefault)
{
    for (auto const& read : { read_input_text(input_with("")), read_input_value(input_with("")) }) {
        ASSERT_FALSE(read.is_error()) << read.error().to_string();
        ConnectionProfileInput expected;
        expected.name = "n";
        expected.source = ManualSource { "h", 1 };
        EXPECT_EQ(read.value(), expected);
        EXPECT_EQ(read.value().amqp, (AmqpOptions { true, std::nullopt, 5672, false }));
    }
}

TEST(ConnectionProfileInputTest, ReadsEveryField)
{
    auto read = read_input_text(R"({"id":"p1","name":"","color":"#aabbcc","environment":"test","source":{"uri":"http://x","kind":"uri"},)"
                                R"("auth":"oauth2","oauth2":{"issuer":"i","clientId":"c","scope":"s","hasSecret":true},"oauth2ClientSecret":"cs",)"
                                R"("username":"u","password":"","tls":{"enabled":true,"extra":1},"amqp":{"enabled":false,"host":null,"port":0},)"
                                R"("sshTunnel":{"enabled":true,"host":"gw","port":22,"username":"j","authMethod":"password","privateKeyHasPassphrase":false},)"
                                R"("sshPassword":"sp","sshKeyPassphrase":null,"advanced":{"requestTimeoutMs":null,"refreshIntervalMs":18446744073709551615},)"
                                R"("hasPassword":true,"createdAt":"1"})");
    ASSERT_FALSE(read.is_error()) << read.error().to_string();
    auto const& input = read.value();
    EXPECT_EQ(input.id, "p1");
    EXPECT_EQ(input.name, "");
    EXPECT_EQ(input.color, "#aabbcc");
    EXPECT_EQ(input.environment, Environment::Test);
    EXPECT_EQ(input.source, ConnectionSource(UriSource { "http://x" }));
    EXPECT_EQ(input.auth, AuthKind::OAuth2);
    EXPECT_EQ(input.oauth2, (OAuth2Options { "i", "c", "s", true }));
    EXPECT_EQ(input.oauth2_client_secret, "cs");
    EXPECT_EQ(input.username, "u");
    EXPECT_EQ(input.password, "");
    EXPECT_TRUE(input.tls.enabled);
    EXPECT_EQ(input.amqp, (AmqpOptions { false, std::nullopt, 0, false }));
    EXPECT_EQ(input.ssh_tunnel, (SshTunnelOptions { true, "gw", 22, "j", SshAuthMethod::Password, std::nullopt, false }));
    EXPECT_EQ(input.ssh_password, "sp");
    EXPECT_EQ(input.ssh_key_passphrase, std::nullopt);
    EXPECT_EQ(input.advanced.request_timeout_ms, std::nullopt);
    EXPECT_EQ(input.advanced.refresh_interval_ms, 18446744073709551615u);
}

TEST(ConnectionProfileInputTest, NullTunnelAndMissingTunnelBothMeanNone)
{
    auto with_null = read_input_value(input_with(R"(,"sshTunnel":null)"));
    ASSERT_FALSE(with_null.is_error());
    EXPECT_EQ(with_null.value().ssh_tunnel, std::nullopt);
}

struct InputFault {
    char const* name;
    std::string text;
    // From text, with the position; from a JSON value the same message without it.
    std::string message;
    std::string position;
};

void PrintTo(InputFault const& row, std::ostream* out)
{
    *out << row.name;
}

class ConnectionProfileInputFaultTest : public testing::TestWithParam<InputFault> { };

TEST_P(ConnectionProfileInputFaultTest, RefusesWithTheReaderMessage)
{
    auto const& row = GetParam();
    auto from_text = read_input_text(row.text);
    ASSERT_TRUE(from_text.is_error());
    EXPECT_EQ(from_text.error().to_string(), row.message + " at " + row.position);
    auto from_value = read_input_value(row.text);
    ASSERT_TRUE(from_value.is_error());
    EXPECT_EQ(from_value.error().to_string(), row.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectionProfileInputFaultTest,
    testing::Values(
        InputFault { "NameCheckedBeforeSource", "{}", "missing field `name`", "line 1 column 2" },
        InputFault { "UnknownKeysDoNotCount", R"({"color":"x"})", "missing field `name`", "line 1 column 13" },
        InputFault { "MissingSource", R"({"name":"n","hasPassword":true})", "missing field `source`", "line 1 column 31" },
        InputFault { "EnvironmentCapitalised", input_with(R"(,"environment":"Production")"),
            "unknown variant `Production`, expected one of `production`, `staging`, `development`, `test`", "line 1 column 85" },
        InputFault { "AmqpOnlyEnabled", input_with(R"(,"amqp":{"enabled":true})"), "missing field `port`", "line 1 column 82" },
        InputFault { "AmqpEmpty", input_with(R"(,"amqp":{})"), "missing field `enabled`", "line 1 column 68" },
        InputFault { "TlsNull", input_with(R"(,"tls":null)"), "invalid type: null, expected struct TlsOptions", "line 1 column 69" },
        InputFault { "PortAboveRange", R"({"name":"n","source":{"kind":"manual","host":"h","port":65536}})",
            "invalid value: integer `65536`, expected u16", "line 1 column 63" },
        InputFault { "PortWithFraction", R"({"name":"n","source":{"kind":"manual","host":"h","port":5672.5}})",
            "invalid type: floating point `5672.5`, expected u16", "line 1 column 64" },
        InputFault { "NegativePort", R"({"name":"n","source":{"kind":"manual","host":"h","port":-5}})",
            "invalid value: integer `-5`, expected u16", "line 1 column 60" },
        InputFault { "ManualWithoutPort", R"({"name":"n","source":{"kind":"manual","host":"h"}})", "missing field `port`", "line 1 column 50" },
        InputFault { "ManualWithoutHost", R"({"name":"n","source":{"kind":"manual","port":1}})", "missing field `host`", "line 1 column 48" },
        InputFault { "NegativeTimeout", input_with(R"(,"advanced":{"requestTimeoutMs":-1})"),
            "invalid value: integer `-1`, expected u64", "line 1 column 93" },
        InputFault { "UnknownKind", R"({"name":"n","source":{"kind":"ftp"}})", "unknown variant `ftp`, expected `uri` or `manual`", "line 1 column 34" },
        InputFault { "NoKind", R"({"name":"n","source":{"uri":"x"}})", "missing field `kind`", "line 1 column 32" },
        InputFault { "KindNotAString", R"({"name":"n","source":{"kind":5}})", "invalid type: integer `5`, expected variant identifier", "line 1 column 31" },
        InputFault { "NameNotAString", R"({"name":7})", "invalid type: integer `7`, expected a string", "line 1 column 10" },
        // A refused secret is named by its kind only: the message reaches the page and the log.
        InputFault { "SecretNotAString", R"({"name":"n","source":{"kind":"uri","uri":"x"},"password":5})",
            "invalid type: integer, expected a string", "line 1 column 59" },
        InputFault { "SshPasswordNotAString", input_with(R"(,"sshPassword":-4711)"), "invalid type: integer, expected a string", "line 1 column 79" },
        InputFault { "PassphraseNotAString", input_with(R"(,"sshKeyPassphrase":47.11)"), "invalid type: floating point, expected a string",
            "line 1 column 84" },
        InputFault { "ClientSecretNotAString", input_with(R"(,"oauth2ClientSecret":true)"), "invalid type: boolean, expected a string",
            "line 1 column 84" },
        InputFault { "SecretAsAList", input_with(R"(,"password":["hunter2"])"), "invalid type: sequence, expected a string",
            "line 1 column 71" },
        // A URL quoted in a message loses its user-info.
        InputFault { "UrlWhereTheSourceBelongs", R"({"name":"n","source":"https://ops:s3cret@rabbit/"})",
            R"(invalid type: string "https://***@rabbit/", expected internally tagged enum ConnectionSource)", "line 1 column 49" },
        // A quoted value ends only at its closing quote: a blank, a quotation mark or a backtick in the password
        // does not end the URL there, as it would in running text.
        InputFault { "UrlWithABlankAndQuotesInItsPassword", R"({"name":"n","source":"https://ops:pa ss\"w`d@rabbit/"})",
            R"(invalid type: string "https://***@rabbit/", expected internally tagged enum ConnectionSource)", "line 1 column 53" },
        InputFault { "UrlWhereTheKindBelongs", R"({"name":"n","source":{"kind":"https://ops:pa ss`w'd@rabbit"}})",
            "unknown variant `https://***@rabbit`, expected `uri` or `manual`", "line 1 column 59" },
        InputFault { "SwitchNotABoolean", R"({"name":"n","source":{"kind":"uri","uri":"x"},"tls":{"enabled":"yes"}})",
            R"(invalid type: string "yes", expected a boolean)", "line 1 column 68" },
        InputFault { "OAuth2WithoutClientId", R"({"name":"n","source":{"kind":"uri","uri":"x"},"oauth2":{"issuer":"i"}})",
            "missing field `clientId`", "line 1 column 69" },
        InputFault { "OAuth2WithoutIssuer", R"({"name":"n","source":{"kind":"uri","uri":"x"},"oauth2":{"clientId":"c"}})",
            "missing field `issuer`", "line 1 column 71" },
        InputFault { "TunnelOnlyEnabled", R"({"name":"n","source":{"kind":"uri","uri":"x"},"sshTunnel":{"enabled":true}})",
            "missing field `host`", "line 1 column 74" },
        InputFault { "TunnelWithoutPassphraseFlag",
            R"({"name":"n","source":{"kind":"uri","uri":"x"},"sshTunnel":{"enabled":true,"host":"h","port":22,"username":"u","authMethod":"agent"}})",
            "missing field `privateKeyHasPassphrase`", "line 1 column 131" },
        InputFault { "UnknownAuthMethod",
            R"({"name":"n","source":{"kind":"uri","uri":"x"},"sshTunnel":{"enabled":true,"host":"h","port":22,"username":"u","authMethod":"pw","privateKeyHasPassphrase":false}})",
            "unknown variant `pw`, expected one of `password`, `private_key`, `agent`", "line 1 column 127" },
        InputFault { "NotAnObject", R"("s")", R"(invalid type: string "s", expected struct ConnectionProfileInput)", "line 1 column 3" }),
    [](testing::TestParamInfo<InputFault> const& info) { return info.param.name; });

// Enumerations in a JSON value are "string or map", a form the text reader does not have.
TEST(ConnectionProfileInputTest, EnumerationFaultsFromAValue)
{
    struct Row {
        std::string members;
        std::string message;
    };
    Row const rows[] = {
        { R"(,"auth":5)", "invalid type: integer `5`, expected string or map" },
        { R"(,"auth":{"oauth2":null,"x":null})", "invalid value: map, expected map with a single key" },
        { R"(,"environment":null)", "invalid type: null, expected string or map" },
    };
    for (auto const& row : rows) {
        auto read = read_input_value(input_with(row.members));
        ASSERT_TRUE(read.is_error()) << row.members;
        EXPECT_EQ(read.error().to_string(), row.message);
    }
}

}
}

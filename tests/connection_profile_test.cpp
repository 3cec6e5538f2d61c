/*
 * Checks how a connection profile is read from JSON, written back and described in one line.
 * Helpers build record texts around six required keys, and read_profile_text turns a text into a
 * profile or an error; the tests then compare the profile, the text written from it, or the exact
 * error message. One parameterised suite pairs a text with edits to a default profile, another
 * pairs a text with the message it must fail with. Many of those messages hold column numbers, so
 * changing a helper's fixed text shifts them.
 */
#include "profiles/models/connection_profile.h"

#include "foundation/json/reader.h"
#include "foundation/json/writer.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace velmora {
namespace {

// The six required keys; a case appends its own keys after them.
std::string profile_with(std::string_view extra)
{
    // The text before extra is 119 characters long, so extra starts at column 120, and an appended
    // ,"name":"m" has its colon at column 127, where RepeatedName expects the error. A non-empty
    // extra must bring its own leading comma.
    return std::string(R"({"id":"a","name":"n","source":{"kind":"manual","host":"h","port":1},"hasPassword":false,"createdAt":"1","updatedAt":"2")")
        .append(extra)
        .append("}");
}

// Puts source in as raw JSON, not as a quoted string, so a case can pass an object or a bare null.
// The text in front is 30 characters long, so NullSource, whose null fills columns 31 to 34, fails
// at column 34.
std::string profile_with_source(std::string_view source)
{
    return std::string(R"({"id":"a","name":"n","source":)").append(source).append(R"(,"hasPassword":false,"createdAt":"1","updatedAt":"2"})");
}

// Calls finish() after the object is read, so the verdict covers the whole text and not just the
// record at its start. A failure in either step becomes the result.
JsonResult<ConnectionProfile> read_profile_text(std::string_view text)
{
    JsonReader reader(text);
    auto profile = TRY(read_connection_profile(reader));
    TRY(reader.finish());
    return profile;
}

// Absent optional values appear as null, such as color and sshTunnel, and are not left out. The
// tests compare strings and not parsed JSON, so key order and the lack of white space matter too.
constexpr std::string_view minimal_written
    = R"({"id":"a","name":"n","color":null,"environment":"development","source":{"kind":"manual","host":"h","port":1},)"
      R"("auth":"password","oauth2":{"issuer":"","clientId":"","scope":null,"hasSecret":false},"username":null,"hasPassword":false,)"
      R"("tls":{"enabled":false,"caFile":null,"certFile":null,"keyFile":null,"allowInvalidCertificates":false},)"
      R"("amqp":{"enabled":true,"host":null,"port":5672,"tls":false},"sshTunnel":null,)"
      R"("advanced":{"requestTimeoutMs":null,"refreshIntervalMs":null,"readOnly":false,"typedConfirmation":false,"showSystemObjects":false},)"
      R"("createdAt":"1","updatedAt":"2"})";

TEST(ConnectionProfileTest, MinimalProfileTakesEveryDefaultAndWritesAllFifteenKeys)
{
    auto profile = read_profile_text(profile_with(""));
    ASSERT_FALSE(profile.is_error()) << profile.error().to_string();
    auto const& read = profile.value();
    EXPECT_EQ(read.color, std::nullopt);
    EXPECT_EQ(read.username, std::nullopt);
    EXPECT_EQ(read.environment, Environment::Development);
    EXPECT_EQ(read.auth, AuthKind::Password);
    EXPECT_EQ(read.oauth2, OAuth2Options {});
    EXPECT_EQ(read.tls, TlsOptions {});
    // This default applies only when the whole key is missing: an empty amqp object is refused for
    // want of enabled, as EmptyAmqp shows.
    EXPECT_EQ(read.amqp, (AmqpOptions { true, std::nullopt, 5672, false }));
    EXPECT_EQ(read.ssh_tunnel, std::nullopt);
    EXPECT_EQ(read.advanced, ConnectionAdvancedOptions {});
    EXPECT_EQ(write_json(write_connection_profile(read)), minimal_written);
}

TEST(ConnectionProfileTest, WrittenProfileReadsBackEqual)
{
    ConnectionProfile profile;
    profile.id = "4b0c7f53-2f5e-4d0a-9a51-0f3c1f9b7e21";
    profile.name = "Zürich \"prod\"";
    profile.color = "#1E9AA6";
    profile.environment = Environment::Production;
    profile.source = UriSource { "https://rabbit.example.com/mgmt" };
    profile.auth = AuthKind::OAuth2;
    profile.oauth2 = { "https://login.example.com", "velmora", "openid", true };
    // An empty string is a present value and must not come back as null.
    profile.username = "";
    profile.has_password = true;
    profile.tls = { true, "/ca.pem", "/c.pem", "/c.key", true };
    profile.amqp = { false, "amqp.example.com", 5671, true };
    profile.ssh_tunnel = SshTunnelOptions { true, "bastion", 2222, "jump", SshAuthMethod::PrivateKey, "/id", true };
    // Zero must come back as a present timeout, not as none. The second number is the largest
    // unsigned 64-bit value, which a trip through a double would round up to 2^64.
    profile.advanced = { 0, 18446744073709551615u, true, true, true };
    profile.created_at = "";
    profile.updated_at = "1765986400";

    for (auto layout : { JsonLayout::Compact, JsonLayout::Pretty }) {
        auto read = read_profile_text(write_json(write_connection_profile(profile), layout));
        ASSERT_FALSE(read.is_error()) << read.error().to_string();
        EXPECT_EQ(read.value(), profile);
    }
}

TEST(ConnectionProfileTest, ExtraKeysAreSkippedAndLostOnWriting)
{
    // Name differs from name in case alone, so it counts as an unknown key: it neither replaces n
    // nor raises the duplicate error that a second name would. The nested extra value has to be
    // skipped as a whole.
    auto profile = read_profile_text(profile_with(R"(,"extra":{"deep":[1,{"x":null}]},"Name":"ignored")"));
    ASSERT_FALSE(profile.is_error()) << profile.error().to_string();
    EXPECT_EQ(write_json(write_connection_profile(profile.value())), minimal_written);
}

TEST(ConnectionProfileTest, SourceKindMayStandAnywhereAndForeignVariantKeysAreSkipped)
{
    // In the first text host and port come before kind, so the reader has to keep them until it
    // knows which variant they belong to. In the second, uri belongs to the other variant and is
    // ignored.
    for (auto const* source : { R"({"host":"h","port":1,"kind":"manual"})", R"({"kind":"manual","host":"h","port":1,"uri":"x"})" }) {
        auto profile = read_profile_text(profile_with_source(source));
        ASSERT_FALSE(profile.is_error()) << profile.error().to_string();
        EXPECT_EQ(profile.value().source, ConnectionSource(ManualSource { "h", 1 }));
    }
}

TEST(ConnectionProfileTest, NullReadsAsAbsentForOptionalFields)
{
    // Nested objects may be partial: oauth2 lacks hasSecret and tls holds just caFile. The amqp
    // object can leave out host and tls, but not enabled and port.
    auto profile = read_profile_text(profile_with(
        R"(,"color":null,"username":null,"sshTunnel":null,"oauth2":{"issuer":"i","clientId":"c","scope":null},)"
        R"("tls":{"caFile":null},"advanced":{"requestTimeoutMs":null,"refreshIntervalMs":0},"amqp":{"enabled":false,"port":65535})"));
    ASSERT_FALSE(profile.is_error()) << profile.error().to_string();
    auto const& read = profile.value();
    EXPECT_EQ(read.color, std::nullopt);
    EXPECT_EQ(read.ssh_tunnel, std::nullopt);
    EXPECT_EQ(read.oauth2, (OAuth2Options { "i", "c", std::nullopt, false }));
    EXPECT_EQ(read.advanced.request_timeout_ms, std::nullopt);
    EXPECT_EQ(read.advanced.refresh_interval_ms, std::optional<std::uint64_t>(0));
    EXPECT_EQ(read.amqp, (AmqpOptions { false, std::nullopt, 65535, false }));
}

// One accepted text and the profile it must give. Since adjust is a plain function pointer, the
// lambdas in the rows cannot capture anything.
struct ReadCase {
    char const* name;
    std::string text;
    // Applied to the profile that the six required keys alone give.
    void (*adjust)(ConnectionProfile& expected);
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to sit in the namespace
// of ReadCase. A failing row is then shown by its name and not as a dump of the struct's bytes.
void PrintTo(ReadCase const& row, std::ostream* out)
{
    *out << row.name;
}

class ConnectionProfileReadTest : public testing::TestWithParam<ReadCase> { };

TEST_P(ConnectionProfileReadTest, ReadsAndWritesBackTheSame)
{
    ConnectionProfile expected;
    expected.id = "a";
    expected.name = "n";
    expected.source = ManualSource { "h", 1 };
    expected.created_at = "1";
    expected.updated_at = "2";
    GetParam().adjust(expected);

    auto profile = read_profile_text(GetParam().text);
    ASSERT_FALSE(profile.is_error()) << profile.error().to_string();
    EXPECT_EQ(profile.value(), expected);
    // The second read is compared with expected and not with the first result, so the writer is
    // held to the same profile as the reader.
    auto again = read_profile_text(write_json(write_connection_profile(profile.value())));
    ASSERT_FALSE(again.is_error()) << again.error().to_string();
    EXPECT_EQ(again.value(), expected);
}

// The rows probe limits that must still be accepted, such as ports 0 and 65535, the ends of the
// 16-bit range. The last lambda turns row names into test names, so they must be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectionProfileReadTest,
    testing::Values(
        ReadCase { "NullOptionalsReadAsAbsent",
            profile_with(R"(,"color":null,"username":null,"oauth2":{"issuer":"","clientId":"","scope":null},"tls":{"caFile":null},)"
                         R"("advanced":{"requestTimeoutMs":null},"sshTunnel":null)"),
            [](ConnectionProfile&) {} },
        ReadCase { "ZeroTimeoutIsPresent", profile_with(R"(,"advanced":{"requestTimeoutMs":0})"),
            [](ConnectionProfile& expected) { expected.advanced.request_timeout_ms = 0; } },
        ReadCase { "LargestDurations", profile_with(R"(,"advanced":{"requestTimeoutMs":18446744073709551615,"refreshIntervalMs":18446744073709551615})"),
            [](ConnectionProfile& expected) {
                // The u suffix is needed: without it a decimal literal is tried only against
                // signed types, and this value fits none of the standard ones.
                expected.advanced.request_timeout_ms = 18446744073709551615u;
                expected.advanced.refresh_interval_ms = 18446744073709551615u;
            } },
        ReadCase { "HighestPort", profile_with_source(R"({"kind":"manual","host":"h","port":65535})"),
            [](ConnectionProfile& expected) { expected.source = ManualSource { "h", 65535 }; } },
        ReadCase { "LowestPort", profile_with(R"(,"amqp":{"enabled":false,"port":0})"),
            [](ConnectionProfile& expected) { expected.amqp = { false, std::nullopt, 0, false }; } },
        ReadCase { "MissingHasSecretIsFalse", profile_with(R"(,"oauth2":{"clientId":"c","issuer":"i"})"),
            [](ConnectionProfile& expected) { expected.oauth2 = { "i", "c", std::nullopt, false }; } },
        ReadCase { "UriSourceWithKindLast", profile_with_source(R"({"uri":"http://h/","kind":"uri"})"),
            [](ConnectionProfile& expected) { expected.source = UriSource { "http://h/" }; } },
        ReadCase { "AnyTimestampText",
            R"({"updatedAt":"yesterday","createdAt":"","hasPassword":true,"source":{"kind":"manual","host":"h","port":1},"name":"n","id":"a"})",
            [](ConnectionProfile& expected) {
                // This row lists the required keys in reverse order and must still be read.
                // Timestamps are free text, so neither an empty string nor a word is refused.
                expected.has_password = true;
                expected.created_at = "";
                expected.updated_at = "yesterday";
            } }),
    [](testing::TestParamInfo<ReadCase> const& info) { return info.param.name; });

// One refused text and its full error. When several keys are missing a single one is named: {}
// lacks all six required keys, and the error speaks of id alone.
struct ReadFault {
    char const* name;
    std::string text;
    // Columns count from 1. A wrong string such as kerberos is reported at its closing quote,
    // column 137. A wrong number is reported one past its last digit: in HasPasswordAsNumber the 1
    // is at column 115 and the error at 116. A port inside source is judged once that object has
    // been read, so in PortAboveRange the number fills columns 66 to 70, the brace is at 71 and
    // the error at 72.
    std::string message;
};

void PrintTo(ReadFault const& row, std::ostream* out)
{
    *out << row.name;
}

class ConnectionProfileFaultTest : public testing::TestWithParam<ReadFault> { };

// The kind inside source is judged as soon as it is met, unlike the keys of its variant:
// UnknownKind fails at column 43, the closing quote of ftp, while UriSourceWithoutUri fails at
// column 45, one past the closing brace.
TEST_P(ConnectionProfileFaultTest, RefusesWithTheReaderMessageAndPosition)
{
    auto profile = read_profile_text(GetParam().text);
    ASSERT_TRUE(profile.is_error());
    EXPECT_EQ(profile.error().to_string(), GetParam().message);
}

// Messages and positions as serde_json gives them for the same records read from a stream.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectionProfileFaultTest,
    testing::Values(
        ReadFault { "EmptyObject", "{}", "missing field `id` at line 1 column 2" },
        ReadFault { "NotAnObject", R"("x")", R"(invalid type: string "x", expected struct ConnectionProfile at line 1 column 3)" },
        ReadFault { "MissingHasPassword", R"({"id":"a","name":"n","source":{"kind":"manual","host":"h","port":1},"createdAt":"1","updatedAt":"2"})",
            "missing field `hasPassword` at line 1 column 100" },
        ReadFault { "NameInOtherCase", R"({"id":"a","Name":"n","source":{"kind":"manual","host":"h","port":1},"hasPassword":false,"createdAt":"1","updatedAt":"2"})",
            "missing field `name` at line 1 column 120" },
        ReadFault { "RepeatedName", profile_with(R"(,"name":"m")"), "duplicate field `name` at line 1 column 127" },
        ReadFault { "EmptyAmqp", profile_with(R"(,"amqp":{})"), "missing field `enabled` at line 1 column 129" },
        ReadFault { "AmqpWithoutPort", profile_with(R"(,"amqp":{"enabled":true})"), "missing field `port` at line 1 column 143" },
        ReadFault { "TunnelOnlyEnabled", profile_with(R"(,"sshTunnel":{"enabled":false})"), "missing field `host` at line 1 column 149" },
        ReadFault { "NullOAuth2", profile_with(R"(,"oauth2":null)"), "invalid type: null, expected struct OAuth2Options at line 1 column 133" },
        ReadFault { "NullTls", profile_with(R"(,"tls":null)"), "invalid type: null, expected struct TlsOptions at line 1 column 130" },
        ReadFault { "NullAmqp", profile_with(R"(,"amqp":null)"), "invalid type: null, expected struct AmqpOptions at line 1 column 131" },
        ReadFault { "NullAdvanced", profile_with(R"(,"advanced":null)"),
            "invalid type: null, expected struct ConnectionAdvancedOptions at line 1 column 135" },
        ReadFault { "HasPasswordAsNumber", R"({"id":"a","name":"n","source":{"kind":"manual","host":"h","port":1},"createdAt":"1","updatedAt":"2","hasPassword":1})",
            "invalid type: integer `1`, expected a boolean at line 1 column 116" },
        ReadFault { "PortAboveRange", profile_with_source(R"({"kind":"manual","host":"h","port":65536})"),
            "invalid value: integer `65536`, expected u16 at line 1 column 72" },
        ReadFault { "NegativePort", profile_with_source(R"({"kind":"manual","host":"h","port":-1})"),
            "invalid value: integer `-1`, expected u16 at line 1 column 69" },
        ReadFault { "FractionalPort", profile_with_source(R"({"kind":"manual","host":"h","port":5672.5})"),
            "invalid type: floating point `5672.5`, expected u16 at line 1 column 73" },
        ReadFault { "PortAsString", profile_with_source(R"({"kind":"manual","host":"h","port":"5672"})"),
            R"(invalid type: string "5672", expected u16 at line 1 column 73)" },
        ReadFault { "PortOnLaterLine", "{\"id\":\"a\",\n \"name\":\"n\",\n \"source\":{\"kind\":\"manual\",\n  \"host\":\"h\",\"port\":70000},"
                                       "\"hasPassword\":false,\"createdAt\":\"1\",\"updatedAt\":\"2\"}",
            "invalid value: integer `70000`, expected u16 at line 4 column 27" },
        ReadFault { "NegativeTimeout", profile_with(R"(,"advanced":{"requestTimeoutMs":-1})"),
            "invalid value: integer `-1`, expected u64 at line 1 column 154" },
        ReadFault { "FractionalTimeout", profile_with(R"(,"advanced":{"requestTimeoutMs":1.5})"),
            "invalid type: floating point `1.5`, expected u64 at line 1 column 155" },
        ReadFault { "EnvironmentCapitalised", profile_with(R"(,"environment":"Production")"),
            "unknown variant `Production`, expected one of `production`, `staging`, `development`, `test` at line 1 column 146" },
        ReadFault { "UnknownAuth", profile_with(R"(,"auth":"kerberos")"),
            "unknown variant `kerberos`, expected one of `password`, `oauth2`, `x509` at line 1 column 137" },
        ReadFault { "UnknownAuthMethod",
            profile_with(R"(,"sshTunnel":{"enabled":true,"host":"s","port":22,"username":"u","authMethod":"key","privateKeyHasPassphrase":false})"),
            "unknown variant `key`, expected one of `password`, `private_key`, `agent` at line 1 column 202" },
        ReadFault { "EnvironmentNull", profile_with(R"(,"environment":null)"), "expected value at line 1 column 135" },
        ReadFault { "UriSourceWithoutUri", profile_with_source(R"({"kind":"uri"})"), "missing field `uri` at line 1 column 45" },
        ReadFault { "SourceWithoutKind", profile_with_source(R"({"uri":"x"})"), "missing field `kind` at line 1 column 41" },
        ReadFault { "UnknownKind", profile_with_source(R"({"kind":"ftp"})"), "unknown variant `ftp`, expected `uri` or `manual` at line 1 column 43" },
        ReadFault { "RepeatedKind", profile_with_source(R"({"kind":"uri","kind":"uri","uri":"x"})"), "duplicate field `kind` at line 1 column 51" },
        ReadFault { "KindNotAString", profile_with_source(R"({"kind":5,"uri":"x"})"),
            "invalid type: integer `5`, expected variant identifier at line 1 column 40" },
        ReadFault { "NullSource", profile_with_source("null"),
            "invalid type: null, expected internally tagged enum ConnectionSource at line 1 column 34" },
        ReadFault { "RepeatedPort", profile_with_source(R"({"kind":"manual","host":"h","port":1,"port":2})"),
            "duplicate field `port` at line 1 column 77" }),
    [](testing::TestParamInfo<ReadFault> const& info) { return info.param.name; });

TEST(ConnectionProfileTest, ReadFromAValueFaultsCarryNoPosition)
{
    // The text is valid JSON, so parse_json accepts 65536; it is the typed read that holds the
    // port to 16 bits. That read works on the parsed value and not on the text, so the message has
    // no line or column to give.
    auto value = parse_json(profile_with(R"(,"amqp":{"enabled":true,"port":65536})"));
    ASSERT_FALSE(value.is_error());
    auto reader = JsonReader::from_value(value.value());
    auto profile = read_connection_profile(reader);
    ASSERT_TRUE(profile.is_error());
    EXPECT_EQ(profile.error().to_string(), "invalid value: integer `65536`, expected u16");
}

TEST(ConnectionProfileTest, FieldWritersAppendInCallOrder)
{
    JsonObject object;
    // The calls leave the order of a written profile, with readOnly first and port at the top
    // level, so the comparison shows that the object keeps insertion order and does not sort its
    // keys.
    write_bool_field(object, "readOnly", true);
    // The quotes and the line break must come out escaped: the expected raw string holds a
    // backslash and an n, not a real line break.
    write_str_field(object, "name", "a \"b\"\n");
    write_environment_field(object, Environment::Staging);
    write_port_field(object, 65535);
    write_tls_field(object, TlsOptions {});
    write_amqp_field(object, AmqpOptions { true, "h", 5671, true });
    write_ssh_tunnel_field(object, std::nullopt);
    write_advanced_field(object, ConnectionAdvancedOptions { 15000, std::nullopt, false, true, false });
    EXPECT_EQ(write_json(object),
        R"({"readOnly":true,"name":"a \"b\"\n","environment":"staging","port":65535,)"
        R"("tls":{"enabled":false,"caFile":null,"certFile":null,"keyFile":null,"allowInvalidCertificates":false},)"
        R"("amqp":{"enabled":true,"host":"h","port":5671,"tls":true},"sshTunnel":null,)"
        R"("advanced":{"requestTimeoutMs":15000,"refreshIntervalMs":null,"readOnly":false,"typedConfirmation":true,"showSystemObjects":false}})");

    // A disabled tunnel is not the same as no tunnel: its settings are still written, with the
    // absent key path as null, where the missing tunnel above gave a bare null.
    JsonObject tunnel;
    write_ssh_tunnel_field(tunnel, SshTunnelOptions { false, "gw", 22, "u", SshAuthMethod::Agent, std::nullopt, false });
    EXPECT_EQ(write_json(tunnel),
        R"({"sshTunnel":{"enabled":false,"host":"gw","port":22,"username":"u","authMethod":"agent","privateKeyPath":null,"privateKeyHasPassphrase":false}})");
}

TEST(ConnectionProfileTest, DescribesTheProfileEndpointWithoutCredentials)
{
    ConnectionProfile profile;
    profile.source = ManualSource { "broker", 15671 };
    profile.tls.enabled = true;
    EXPECT_EQ(describe_connection(profile), "https://broker:15671");

    // A tunnel that is set up but disabled must not show in the text. Once enabled, its host and
    // port are added, while its user name stays out.
    profile.ssh_tunnel = SshTunnelOptions { false, "gw", 2222, "u", SshAuthMethod::Password, std::nullopt, false };
    EXPECT_EQ(describe_connection(profile), "https://broker:15671");
    profile.ssh_tunnel->enabled = true;
    EXPECT_EQ(describe_connection(profile), "https://broker:15671 via SSH tunnel gw:2222");

    profile.ssh_tunnel.reset();
    // The password itself holds an @, so the host starts after the last one; cutting at the first
    // would leave ss@broker. The user part, path and query are dropped, and the scheme comes from
    // the URI although tls.enabled is still true from above.
    profile.source = UriSource { "http://user:p@ss@broker:15672/mgmt?x=1" };
    EXPECT_EQ(describe_connection(profile), "http://broker:15672");
}

}
}

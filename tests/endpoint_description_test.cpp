/*
 * Checks the one-line text that describe_connection makes of a connection's endpoint. A table
 * holds endpoints given as host and port or as a URI, with or without an SSH tunnel, next to the
 * exact text expected. The single test body runs once per row, so a new case needs a new row and
 * no new code.
 */
#include "profiles/endpoint_description.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace velmora {
namespace {

struct DescribeCase {
    // Becomes the last part of the test's name, so it must be unique in the table and consist of
    // letters, digits or underscores.
    char const* name;
    // Holds the address, the TLS flag and an optional SSH tunnel. The flag picks http or https for
    // a manual address; a URI keeps its own scheme whatever the flag says.
    ConnectionEndpoint endpoint;
    std::string expected;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(DescribeCase const& row, std::ostream* out)
{
    *out << row.name;
}

class DescribeConnectionTest : public testing::TestWithParam<DescribeCase> { };

TEST_P(DescribeConnectionTest, Describes)
{
    EXPECT_EQ(describe_connection(GetParam().endpoint), GetParam().expected);
}

// Shorthand for a URI with the TLS flag off and no tunnel; rows that need either one write the
// endpoint out in full.
ConnectionEndpoint uri(std::string text)
{
    return ConnectionEndpoint { UriEndpoint { std::move(text) }, false, std::nullopt };
}

// The fixed text replaces the whole URI, so no piece of a string that could not be taken apart,
// such as a password, is shown.
constexpr char const* unparseable = "an unparseable connection string";

// In a URI the host part ends at the first slash or question mark, and what precedes its last @ is
// dropped: "u:p@ss@broker/v" leaves "broker", while the @ in "broker:5672?user=a@b" lies past the
// end and has no effect. Ports must be digits but have no upper limit here. One bad host in a
// comma list makes the whole URI unparseable. An enabled tunnel adds its suffix even to the
// unparseable text, and a disabled one adds nothing.
INSTANTIATE_TEST_SUITE_P(Cases, DescribeConnectionTest,
    testing::Values(
        DescribeCase { "ManualWithoutTls", { ManualEndpoint { "broker.local", 15672 }, false, std::nullopt }, "http://broker.local:15672" },
        DescribeCase { "ManualWithTls", { ManualEndpoint { "broker.local", 15671 }, true, std::nullopt }, "https://broker.local:15671" },
        DescribeCase { "ManualHostAsStored", { ManualEndpoint { "odd host", 0 }, false, std::nullopt }, "http://odd host:0" },
        DescribeCase { "UriDropsUserInfoPathQuery", uri("amqps://guest:pw@broker:5671/vhost?heartbeat=10"), "amqps://broker:5671" },
        DescribeCase { "UriTlsFlagIgnored", { UriEndpoint { "amqp://broker:5672" }, true, std::nullopt }, "amqp://broker:5672" },
        DescribeCase { "UriTwoHosts", uri("amqp://u@one:5672,two:5673/v"), "amqp://one:5672,two:5673" },
        DescribeCase { "UriIpv6WithPort", uri("amqp://[::1]:5672/v"), "amqp://[::1]:5672" },
        DescribeCase { "UriIpv6TextAfterBracketIgnored", uri("amqp://[fe80::1%25eth0]x"), "amqp://[fe80::1%25eth0]x" },
        DescribeCase { "UriWithoutPort", uri("amqp://broker"), "amqp://broker" },
        DescribeCase { "UriAnyScheme", uri("custom+x://h_1.example-2"), "custom+x://h_1.example-2" },
        DescribeCase { "UriAtInPasswordTakesLast", uri("amqp://u:p@ss@broker/v"), "amqp://broker" },
        DescribeCase { "UriAtInQueryIgnored", uri("amqp://broker:5672?user=a@b"), "amqp://broker:5672" },
        DescribeCase { "UriLongPort", uri("amqp://broker:99999999"), "amqp://broker:99999999" },
        DescribeCase { "NoSeparator", uri("broker:5672"), unparseable },
        DescribeCase { "EmptyUri", uri(""), unparseable },
        DescribeCase { "EndsAfterSeparator", uri("amqp://"), unparseable },
        DescribeCase { "ColonWithoutDigits", uri("amqp://broker:/v"), unparseable },
        DescribeCase { "PortWithLetters", uri("amqp://broker:56a2"), unparseable },
        DescribeCase { "TwoCommasInARow", uri("amqp://one,,two"), unparseable },
        DescribeCase { "TrailingComma", uri("amqp://one,"), unparseable },
        DescribeCase { "OpenBracketWithoutClose", uri("amqp://[::1:5672"), unparseable },
        DescribeCase { "EmptyBracketHost", uri("amqp://[]:5672"), unparseable },
        DescribeCase { "BracketColonWithoutPort", uri("amqp://[::1]:"), unparseable },
        DescribeCase { "HostWithSpace", uri("amqp://bro ker:5672"), unparseable },
        DescribeCase { "EmptyHostBeforePort", uri("amqp://:5672"), unparseable },
        DescribeCase { "NonAsciiHost", uri("amqp://br\u00F6ker"), unparseable },
        DescribeCase { "ManualWithSsh", { ManualEndpoint { "10.0.0.5", 15672 }, false, SshEndpoint { "bastion", 22, true } }, "http://10.0.0.5:15672 via SSH tunnel bastion:22" },
        DescribeCase { "ManualWithDisabledSsh", { ManualEndpoint { "10.0.0.5", 15672 }, false, SshEndpoint { "bastion", 22, false } }, "http://10.0.0.5:15672" },
        DescribeCase { "UriWithSsh", { UriEndpoint { "amqp://broker" }, false, SshEndpoint { "jump", 2222, true } }, "amqp://broker via SSH tunnel jump:2222" },
        DescribeCase { "UnparseableWithSsh", { UriEndpoint { "nonsense" }, false, SshEndpoint { "jump", 2222, true } }, "an unparseable connection string via SSH tunnel jump:2222" }),
    [](auto const& info) { return std::string(info.param.name); });

}
}

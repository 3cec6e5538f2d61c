#include "rmq/management/management_url.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmora;

namespace {

struct Parsed {
    char const* input;
    char const* api_base_url;
    char const* target_host;
    std::uint16_t target_port;
};

TEST(ManagementUrl, WritesTheNormalFormAndTheTunnelTarget)
{
    Parsed const cases[] = {
        { "http://rabbit:15672", "http://rabbit:15672/api", "rabbit", 15672 },
        // Trailing slashes, however many, leave one "/api" behind and no doubled slash.
        { "http://rabbit:15672///", "http://rabbit:15672/api", "rabbit", 15672 },
        // Scheme and host in lower case; the scheme's own port is not written but is still the target.
        { "HTTPS://Rabbit.Example.COM:443/", "https://rabbit.example.com/api", "rabbit.example.com", 443 },
        { "http://rabbit:80", "http://rabbit/api", "rabbit", 80 },
        { "http://rabbit", "http://rabbit/api", "rabbit", 80 },
        { "https://rabbit", "https://rabbit/api", "rabbit", 443 },
        { "http://rabbit:0080", "http://rabbit/api", "rabbit", 80 },
        { "https://rabbit:80", "https://rabbit:80/api", "rabbit", 80 },
        { "http://rabbit:", "http://rabbit/api", "rabbit", 80 },
        // A path prefix stays in front of "/api"; dot segments are resolved first.
        { "http://proxy/rabbitmq/", "http://proxy/rabbitmq/api", "proxy", 80 },
        { "http://proxy/a/./b/../c", "http://proxy/a/c/api", "proxy", 80 },
        { "http://proxy/a/%2e%2E/b", "http://proxy/b/api", "proxy", 80 },
        { "http://proxy\\a\\b", "http://proxy/a/b/api", "proxy", 80 },
        { "http://proxy/a b/\"x\"", "http://proxy/a%20b/%22x%22/api", "proxy", 80 },
        // User-info, query and fragment can't stand in front of an API path: they are read past.
        { "http://ops:s3cret@rabbit:15672/?x=1#top", "http://rabbit:15672/api", "rabbit", 15672 },
        { "http://a@b@rabbit:1", "http://rabbit:1/api", "rabbit", 1 },
        // IPv6 literals keep their brackets in the URL and lose them as a tunnel target.
        { "http://[::1]:15672", "http://[::1]:15672/api", "::1", 15672 },
        { "http://[0:0:0:0:0:FFFF:7F00:1]", "http://[::ffff:7f00:1]/api", "::ffff:7f00:1", 80 },
        { "http://[::ffff:127.0.0.1]:1", "http://[::ffff:7f00:1]:1/api", "::ffff:7f00:1", 1 },
        { "http://[1:0:0:2:0:0:0:3]", "http://[1:0:0:2::3]/api", "1:0:0:2::3", 80 },
        { "http://[1:0:0:2:0:0:3:4]", "http://[1::2:0:0:3:4]/api", "1::2:0:0:3:4", 80 },
        // IPv4 in the old notations comes back dotted.
        { "http://127.1:15672", "http://127.0.0.1:15672/api", "127.0.0.1", 15672 },
        { "http://0x7f.0.0.01", "http://127.0.0.1/api", "127.0.0.1", 80 },
        { "http://3232235777", "http://192.168.1.1/api", "192.168.1.1", 80 },
        { "http://10.0.0.1.", "http://10.0.0.1/api", "10.0.0.1", 80 },
        // A non-ASCII name in Punycode; percent-encoded letters decoded.
        { "https://bücher.example", "https://xn--bcher-kva.example/api", "xn--bcher-kva.example", 443 },
        { "http://M%C3%BCnchen.example", "http://xn--mnchen-3ya.example/api", "xn--mnchen-3ya.example", 80 },
        { "http://r%61bbit", "http://rabbit/api", "rabbit", 80 },
        // Surrounding blanks go, tabs and line breaks go anywhere; slashes after the scheme are optional.
        { "  http://rab\tbit:1\n ", "http://rabbit:1/api", "rabbit", 1 },
        { "http:rabbit", "http://rabbit/api", "rabbit", 80 },
        { "http:////rabbit", "http://rabbit/api", "rabbit", 80 },
    };
    for (auto const& row : cases) {
        auto const url = parse_management_url(row.input);
        ASSERT_FALSE(url.is_error()) << row.input << ": " << url.error().display();
        EXPECT_EQ(url.value().api_base_url(), row.api_base_url) << row.input;
        EXPECT_EQ(url.value().target_host(), row.target_host) << row.input;
        EXPECT_EQ(url.value().target_port(), row.target_port) << row.input;
    }
}

TEST(ManagementUrl, RefusesWithTheParsersReasonOrTheSchemeText)
{
    struct Refused {
        std::string input;
        char const* display;
    };
    Refused const cases[] = {
        { "", "invalid input: invalid management URL: relative URL without a base" },
        { "127.0.0.1:15672", "invalid input: invalid management URL: relative URL without a base" },
        { "/api", "invalid input: invalid management URL: relative URL without a base" },
        { "rabbit:15672", "invalid input: the management URL must start with http:// or https://" },
        { "ftp://rabbit", "invalid input: the management URL must start with http:// or https://" },
        { "amqp://guest@rabbit:5672", "invalid input: the management URL must start with http:// or https://" },
        { "http://", "invalid input: invalid management URL: empty host" },
        { "http:///", "invalid input: invalid management URL: empty host" },
        { "http://:15672", "invalid input: invalid management URL: empty host" },
        { "http://ops@/api", "invalid input: invalid management URL: empty host" },
        // A manual IPv6 host without brackets reads as an empty host followed by a port.
        { "http://::1:15672", "invalid input: invalid management URL: empty host" },
        { "http://rabbit:65536", "invalid input: invalid management URL: invalid port number" },
        { "http://rabbit:15672x", "invalid input: invalid management URL: invalid port number" },
        { "http://rabbit:-1", "invalid input: invalid management URL: invalid port number" },
        { "http://rabbit:1:2", "invalid input: invalid management URL: invalid port number" },
        { "http://1.2.3.256", "invalid input: invalid management URL: invalid IPv4 address" },
        { "http://1.2.3.4.5", "invalid input: invalid management URL: invalid IPv4 address" },
        { "http://rabbit.09", "invalid input: invalid management URL: invalid IPv4 address" },
        { "http://[::1", "invalid input: invalid management URL: invalid IPv6 address" },
        { "http://[1:2:3]", "invalid input: invalid management URL: invalid IPv6 address" },
        { "http://[::1::2]", "invalid input: invalid management URL: invalid IPv6 address" },
        { "http://[::1]x", "invalid input: invalid management URL: invalid IPv6 address" },
        { "http://[::1.2.3]", "invalid input: invalid management URL: invalid IPv6 address" },
        { "http://rab bit", "invalid input: invalid management URL: invalid domain character" },
        { "http://rab%20bit", "invalid input: invalid management URL: invalid domain character" },
        { "http://rab%zzbit", "invalid input: invalid management URL: invalid domain character" },
        { "http://rab^bit", "invalid input: invalid management URL: invalid domain character" },
        { "http://rab]bit", "invalid input: invalid management URL: invalid domain character" },
        { "http://rab\xff" "bit", "invalid input: invalid management URL: invalid international domain name" },
        { "http://rab%C3bit", "invalid input: invalid management URL: invalid international domain name" },
        { "http://" + std::string(60, 'a') + "\xc3\xbc.example", "invalid input: invalid management URL: invalid international domain name" },
    };
    for (auto const& row : cases) {
        auto const url = parse_management_url(row.input);
        ASSERT_TRUE(url.is_error()) << row.input << " parsed as " << url.value().normal_form();
        EXPECT_EQ(url.error().kind(), AppError::Kind::InvalidInput) << row.input;
        EXPECT_EQ(url.error().display(), row.display) << row.input;
    }
}

}

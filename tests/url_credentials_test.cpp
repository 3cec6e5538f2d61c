#include "foundation/url_credentials.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace velmora {
namespace {

struct MaskCase {
    char const* name;
    std::string input;
    std::string expected;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(MaskCase const& row, std::ostream* out)
{
    *out << row.name;
}

class MaskUrlCredentialsTest : public testing::TestWithParam<MaskCase> { };

TEST_P(MaskUrlCredentialsTest, MasksUserInfo)
{
    EXPECT_EQ(mask_url_credentials(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskUrlCredentialsTest,
    testing::Values(
        MaskCase { "UserName", "failed amqp://guest@broker:5672/vhost now", "failed amqp://***@broker:5672/vhost now" },
        MaskCase { "UserAndPassword", "failed amqp://guest:s3cret@broker:5672/vhost now", "failed amqp://***@broker:5672/vhost now" },
        MaskCase { "TwoUrls", "a http://u:p@one/x and https://v@two:443 b", "a http://***@one/x and https://***@two:443 b" },
        MaskCase { "AtOnlyInQuery", "http://host/path?user=a@b", "http://host/path?user=a@b" },
        MaskCase { "AtInPathBeforeQuery", "http://host/a@b/c?x=1", "http://***@b/c?x=1" },
        MaskCase { "AtInPathAndQuery", "http://host/a@b?x=c@d", "http://***@b?x=c@d" },
        MaskCase { "TwoAtsInAuthority", "amqp://user@corp:pw@host/v", "amqp://***@host/v" },
        MaskCase { "SingleQuoteEndsToken", "uri 'amqp://host/v' by me@example", "uri 'amqp://host/v' by me@example" },
        MaskCase { "DoubleQuoteEndsToken", "\"amqp://host\"x@y", "\"amqp://host\"x@y" },
        MaskCase { "AngleBracketEndsToken", "<amqp://host>x@y", "<amqp://host>x@y" },
        MaskCase { "BacktickEndsToken", "`amqp://host`x@y", "`amqp://host`x@y" },
        MaskCase { "TabEndsToken", "amqp://host\tx@y", "amqp://host\tx@y" },
        MaskCase { "NewlineEndsToken", "amqp://host\nx@y", "amqp://host\nx@y" },
        MaskCase { "NoAt", "amqp://broker:5672/vhost", "amqp://broker:5672/vhost" },
        MaskCase { "NoSchemeSeparator", "user@host said hello", "user@host said hello" },
        MaskCase { "Empty", "", "" },
        MaskCase { "StartsWithSeparatorThenAt", "://@host", "://***@host" },
        MaskCase { "EmptyUserInfo", "amqp://@host", "amqp://***@host" },
        MaskCase { "SeparatorAtEnd", "amqp://", "amqp://" },
        MaskCase { "IdeographicSpaceEndsToken", "amqp://host\u3000me@example", "amqp://host\u3000me@example" },
        MaskCase { "NextLineEndsToken", "amqp://host\u0085me@example", "amqp://host\u0085me@example" },
        MaskCase { "NoBreakSpaceEndsToken", "amqp://host\u00A0me@example", "amqp://host\u00A0me@example" },
        MaskCase { "EnQuadEndsToken", "amqp://host\u2000me@example", "amqp://host\u2000me@example" },
        MaskCase { "HairSpaceEndsToken", "amqp://host\u200Ame@example", "amqp://host\u200Ame@example" },
        MaskCase { "ParagraphSeparatorEndsToken", "amqp://host\u2029me@example", "amqp://host\u2029me@example" },
        // Zero-width space is not White_Space, so the token runs on to the "@".
        MaskCase { "ZeroWidthSpaceIsPartOfToken", "amqp://host\u200Bme@example", "amqp://***@example" },
        MaskCase { "NonAsciiUserName", "amqp://j\u00F6rg@host", "amqp://***@host" },
        // Bytes that are not UTF-8 are kept and do not end the token.
        MaskCase { "InvalidUtf8InUserInfo", std::string("amqp://u\xFF\xC2:p@host\xE3\x80"), std::string("amqp://***@host\xE3\x80") },
        MaskCase { "TruncatedSpaceSequence", std::string("amqp://a\xE3\x80@b"), "amqp://***@b" },
        MaskCase { "NestedSeparatorInToken", "x://a://b@c", "x://***@c" }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(MaskUrlCredentialsLongTest, ManyUrlsAllMasked)
{
    std::string input;
    std::string expected;
    for (int index = 0; index < 1000; ++index) {
        input += "amqp://user:password@host/ ";
        expected += "amqp://***@host/ ";
    }
    EXPECT_EQ(mask_url_credentials(input), expected);
}

}
}

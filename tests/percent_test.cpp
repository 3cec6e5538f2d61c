#include "foundation/encoding/percent.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

struct PercentCase {
    std::string bytes;
    std::string encoded;
};

class PercentEncode : public testing::TestWithParam<PercentCase> { };

TEST_P(PercentEncode, KeepsOnlyUnreservedCharacters)
{
    EXPECT_EQ(percent_encode(GetParam().bytes), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(Table, PercentEncode,
    testing::Values(PercentCase { "", "" }, PercentCase { "/", "%2F" }, PercentCase { "AZaz09-._~", "AZaz09-._~" },
        PercentCase { "a b+c", "a%20b%2Bc" }, PercentCase { "user@host:pw", "user%40host%3Apw" }, PercentCase { "%", "%25" },
        PercentCase { "é", "%C3%A9" }, PercentCase { std::string("\0\xff", 2), "%00%FF" }, PercentCase { "..", ".." }));

TEST(PercentEncode, AppendsAfterWhatIsThere)
{
    std::string out = "client_id=";
    append_percent_encoded(out, "a&b");
    EXPECT_EQ(out, "client_id=a%26b");
}

}
}

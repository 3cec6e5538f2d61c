#include "profiles/display_uri.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace velmora {
namespace {

struct DisplayCase {
    char const* name;
    std::string text;
    std::string expected;
};

void PrintTo(DisplayCase const& row, std::ostream* out)
{
    *out << row.name;
}

class DisplayUriTest : public testing::TestWithParam<DisplayCase> { };

TEST_P(DisplayUriTest, Shows)
{
    EXPECT_EQ(display_uri(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayUriTest,
    testing::Values(
        DisplayCase { "UserAndPasswordHidden", "https://admin:secret@rabbit:15671/mgmt?x=1", "https://***@rabbit:15671/mgmt" },
        DisplayCase { "QueryOnlyDropped", "http://rabbit:15672/api?columns=name", "http://rabbit:15672/api" },
        DisplayCase { "Unchanged", "http://rabbit:15672", "http://rabbit:15672" },
        // A password may hold "@": the user-info ends at the last "@" before the host, so none of it shows.
        DisplayCase { "AtInPassword", "http://admin:p@ss@rabbit:15672/mgmt", "http://***@rabbit:15672/mgmt" },
        DisplayCase { "AtInPasswordAndPath", "http://admin:p@ss@rabbit/q@x", "http://***@rabbit/q@x" },
        // Without an "@" before the path, an "@" in the path still ends what is hidden.
        DisplayCase { "AtInPathOnly", "http://rabbit:15672/team@eu", "http://***@eu" },
        DisplayCase { "SlashInPassword", "http://admin:pa/ss@rabbit", "http://***@rabbit" },
        DisplayCase { "AtBeforeSeparator", "user@host://rabbit", "user@host://rabbit" },
        DisplayCase { "NoSeparator", "admin:pw@rabbit:15672", "admin:pw@rabbit:15672" },
        DisplayCase { "AtOnlyInQuery", "http://rabbit/?user=a@b", "http://rabbit/" },
        DisplayCase { "BeginsWithQuestionMark", "?http://a:b@c", "" },
        DisplayCase { "Empty", "", "" },
        DisplayCase { "NonAscii", "http://ü:ß@zürich.example/é", "http://***@zürich.example/é" }),
    [](testing::TestParamInfo<DisplayCase> const& info) { return info.param.name; });

}
}

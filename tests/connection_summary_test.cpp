#include "profiles/connection_summary.h"

#include "foundation/json/writer.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace velmora {
namespace {

struct AddressCase {
    char const* name;
    ConnectionSource source;
    bool tls { false };
    std::string base_url;
    std::string summary;
};

void PrintTo(AddressCase const& row, std::ostream* out)
{
    *out << row.name;
}

class SummaryAddressTest : public testing::TestWithParam<AddressCase> { };

TEST_P(SummaryAddressTest, BaseUrlAndItsDisplayForm)
{
    ConnectionProfile profile;
    profile.source = GetParam().source;
    profile.tls.enabled = GetParam().tls;
    EXPECT_EQ(management_base_url(profile), GetParam().base_url);
    EXPECT_EQ(summarize_profile(profile).summary, GetParam().summary);
}

INSTANTIATE_TEST_SUITE_P(Cases, SummaryAddressTest,
    testing::Values(
        AddressCase { "TrailingSlashes", UriSource { "http://rabbit:15672///" }, false, "http://rabbit:15672", "http://rabbit:15672" },
        AddressCase { "QueryDropped", UriSource { "http://rabbit/mgmt?x=1" }, false, "http://rabbit/mgmt?x=1", "http://rabbit/mgmt" },
        // Slashes are trimmed from the whole text before the query is cut.
        AddressCase { "SlashBeforeQueryKept", UriSource { "http://rabbit/?x=1" }, false, "http://rabbit/?x=1", "http://rabbit/" },
        AddressCase { "UserInfoHidden", UriSource { "https://u:p@rabbit:15671/" }, false, "https://u:p@rabbit:15671", "https://***@rabbit:15671" },
        AddressCase { "NoSeparatorUnmasked", UriSource { "u:p@rabbit" }, false, "u:p@rabbit", "u:p@rabbit" },
        AddressCase { "AtBeforeSeparatorUnmasked", UriSource { "a@b://rabbit" }, false, "a@b://rabbit", "a@b://rabbit" },
        AddressCase { "EmptyUri", UriSource { "" }, false, "", "" },
        AddressCase { "SlashesOnly", UriSource { "///" }, false, "", "" },
        AddressCase { "WhiteSpaceKept", UriSource { " http://rabbit/ " }, false, " http://rabbit/ ", " http://rabbit/ " },
        AddressCase { "ManualTlsOff", ManualSource { "rabbit.local", 15672 }, false, "http://rabbit.local:15672", "http://rabbit.local:15672" },
        AddressCase { "ManualTlsOn", ManualSource { "rabbit.local", 443 }, true, "https://rabbit.local:443", "https://rabbit.local:443" },
        AddressCase { "UriIgnoresTls", UriSource { "http://rabbit" }, true, "http://rabbit", "http://rabbit" },
        AddressCase { "UserInfoAndQueryBothGone", UriSource { "https://u:p@rabbit/mgmt/?q=a@b" }, false, "https://u:p@rabbit/mgmt/?q=a@b",
            "https://***@rabbit/mgmt/" },
        AddressCase { "ManualPortZero", ManualSource { "rabbit", 0 }, false, "http://rabbit:0", "http://rabbit:0" },
        AddressCase { "ManualHostAsSaved", ManualSource { " Rabbit.Local", 15672 }, false, "http:// Rabbit.Local:15672", "http:// Rabbit.Local:15672" }),
    [](testing::TestParamInfo<AddressCase> const& info) { return info.param.name; });

TEST(ConnectionSummaryTest, TypedConfirmationForProductionOrTheStoredFlag)
{
    struct Row {
        Environment environment;
        bool stored;
        bool shown;
    };
    Row const rows[] = {
        { Environment::Production, false, true },
        { Environment::Staging, true, true },
        { Environment::Test, false, false },
        { Environment::Development, false, false },
    };
    for (auto const& row : rows) {
        ConnectionProfile profile;
        profile.environment = row.environment;
        profile.advanced.typed_confirmation = row.stored;
        auto const summary = summarize_profile(profile);
        EXPECT_EQ(summary.typed_confirmation, row.shown) << environment_name(row.environment);
        EXPECT_EQ(profile.advanced.typed_confirmation, row.stored);
    }
}

TEST(ConnectionSummaryTest, ReadOnlyFollowsTheStoredFlagOnly)
{
    ConnectionProfile profile;
    profile.environment = Environment::Production;
    EXPECT_FALSE(summarize_profile(profile).read_only);
    profile.advanced.read_only = true;
    EXPECT_TRUE(summarize_profile(profile).read_only);
}

TEST(ConnectionSummaryTest, WritesCompactObjectInKeyOrder)
{
    ConnectionProfile profile;
    profile.id = "p1";
    profile.name = "Zürich \"eu\"";
    profile.environment = Environment::Production;
    profile.source = ManualSource { "rabbit", 15671 };
    profile.tls.enabled = true;
    EXPECT_EQ(write_json(write_connection_summary(summarize_profile(profile))),
        R"({"id":"p1","name":"Zürich \"eu\"","color":null,"environment":"production","summary":"https://rabbit:15671","readOnly":false,"typedConfirmation":true})");

    profile.color = "#1e9aa6";
    profile.environment = Environment::Test;
    EXPECT_EQ(write_json(write_connection_summary(summarize_profile(profile))),
        R"({"id":"p1","name":"Zürich \"eu\"","color":"#1e9aa6","environment":"test","summary":"https://rabbit:15671","readOnly":false,"typedConfirmation":false})");
}

}
}

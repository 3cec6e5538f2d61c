#include "profiles/prepare_profile.h"

#include "support/files.h"
#include "support/memory_secret_store.h"

#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <regex>
#include <string>

namespace velmora {
namespace {

using test_support::MemorySecretStore;
using test_support::TempFolder;

struct UriRow {
    std::string name;
    std::string uri;
    UriWithoutCredentials expected;
};

void PrintTo(UriRow const& row, std::ostream* out) { *out << row.name; }

class TakeUriCredentialsTest : public testing::TestWithParam<UriRow> { };

TEST_P(TakeUriCredentialsTest, SplitsUserInfoOffTheUri)
{
    EXPECT_EQ(take_uri_credentials(GetParam().uri), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TakeUriCredentialsTest,
    testing::Values(
        UriRow { "UserAndPassword", " https://ops:s3cret@rabbit:15671/api?x=1\t", { "https://rabbit:15671/api?x=1", "ops", "s3cret" } },
        // The last "@" before the host ends the user-info, so a password holding "@" is kept whole.
        UriRow { "PasswordHoldingAt", "http://ops:p@ss@w0rd@rabbit/", { "http://rabbit/", "ops", "p@ss@w0rd" } },
        UriRow { "UserWithoutColon", "http://ops@rabbit", { "http://rabbit", "ops", std::nullopt } },
        UriRow { "EmptyPassword", "http://ops:@rabbit", { "http://rabbit", "ops", "" } },
        UriRow { "AtOnlyInPath", "http://rabbit/api/@x", { "http://rabbit/api/@x", std::nullopt, std::nullopt } },
        UriRow { "AtOnlyInQuery", "http://rabbit?u=a@b", { "http://rabbit?u=a@b", std::nullopt, std::nullopt } },
        UriRow { "NoSchemeSeparator", "  ops:pw@rabbit:15672 ", { "ops:pw@rabbit:15672", std::nullopt, std::nullopt } },
        UriRow { "TrimsUnicodeBlanks", "\u00a0http://rabbit\u3000\u2009", { "http://rabbit", std::nullopt, std::nullopt } },
        UriRow { "PercentDecoded", "http://%40dmin:p%3Aw%C3%A9@rabbit", { "http://rabbit", "@dmin", "p:w\u00e9" } },
        UriRow { "InvalidUtf8BecomesEmpty", "http://%FFops:%C3@rabbit", { "http://rabbit", "", "" } },
        UriRow { "LoneAndBadPercentsStay", "http://a%2:b%zz%@rabbit", { "http://rabbit", "a%2", "b%zz%" } }),
    [](testing::TestParamInfo<UriRow> const& info) { return info.param.name; });

TEST(CheckProfileColorTest, AcceptsOnlyHashAndSixHexDigits)
{
    for (auto const* color : { "#1e9aa6", "#1E9AA6", "#000000", "#aBcDeF" })
        EXPECT_FALSE(check_profile_color(color).is_error()) << color;
    for (auto const* color : { "", "1e9aa6", "#1e9aa", "#1e9aa6 ", "#1e9aag", "##1e9aa", "#1e9aa6a", "#\u00e9\u00e9\u00e9" }) {
        auto checked = check_profile_color(color);
        ASSERT_TRUE(checked.is_error()) << color;
        EXPECT_EQ(checked.error().display(), fmt::format("invalid input: connection color must be a #RRGGBB hex value, got \"{}\"", color));
    }
}

ConnectionProfileInput manual_input(std::string name)
{
    ConnectionProfileInput input;
    input.name = std::move(name);
    input.source = ManualSource { "rabbit", 15672 };
    return input;
}

SshTunnelOptions tunnel()
{
    return SshTunnelOptions { true, "bastion", 22, "jump", SshAuthMethod::PrivateKey, "/k", false };
}

class PrepareProfileTest : public testing::Test {
protected:
    ConnectionStore store_with(std::vector<ConnectionProfile> profiles) { return ConnectionStore(m_folder.path() / "connections.json", std::move(profiles)); }

    static ConnectionProfile saved(std::string id)
    {
        ConnectionProfile profile;
        profile.id = std::move(id);
        profile.name = "saved";
        profile.source = ManualSource { "old", 1 };
        profile.has_password = true;
        profile.oauth2.has_secret = true;
        profile.created_at = "1700000000";
        profile.updated_at = "1700000001";
        return profile;
    }

    TempFolder m_folder;
    MemorySecretStore m_secrets;
};

TEST_F(PrepareProfileTest, NewProfileGetsAFreshIdAndEqualTimes)
{
    auto store = store_with({});
    for (std::optional<std::string> id : { std::optional<std::string>(), std::optional<std::string>("") }) {
        auto input = manual_input("n");
        input.id = id;
        auto const before = std::stoll(unix_seconds_now());
        auto prepared = prepare_profile(store, m_secrets, input);
        auto const after = std::stoll(unix_seconds_now());
        ASSERT_FALSE(prepared.is_error()) << prepared.error().display();
        auto const& profile = prepared.value();
        EXPECT_TRUE(std::regex_match(profile.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"))) << profile.id;
        EXPECT_EQ(profile.created_at, profile.updated_at);
        EXPECT_GE(std::stoll(profile.created_at), before);
        EXPECT_LE(std::stoll(profile.created_at), after);
        EXPECT_FALSE(profile.has_password);
        EXPECT_EQ(profile.source, ConnectionSource(ManualSource { "rabbit", 15672 }));
    }
    EXPECT_TRUE(m_secrets.calls.empty());
}

TEST_F(PrepareProfileTest, UpdateKeepsCreatedAtAndTheSavedFlagsAndStampsUpdatedAt)
{
    auto store = store_with({ saved("p1") });
    auto input = manual_input("renamed");
    input.id = "p1";
    input.color = "#1E9aa6";
    auto prepared = prepare_profile(store, m_secrets, input);
    ASSERT_FALSE(prepared.is_error()) << prepared.error().display();
    auto const& profile = prepared.value();
    EXPECT_EQ(profile.id, "p1");
    EXPECT_EQ(profile.name, "renamed");
    EXPECT_EQ(profile.color, "#1E9aa6");
    EXPECT_EQ(profile.created_at, "1700000000");
    EXPECT_GE(std::stoll(profile.updated_at), std::stoll(unix_seconds_now()) - 1);
    // Nothing typed: the saved profile's secrets are still there and its flags say so.
    EXPECT_TRUE(profile.has_password);
    EXPECT_TRUE(profile.oauth2.has_secret);
    EXPECT_TRUE(m_secrets.calls.empty());
}

struct SecretRow {
    std::string name;
    std::function<void(ConnectionProfileInput&)> change;
    std::map<std::string, std::string> written;
    bool has_password;
    bool has_secret;
    bool key_has_passphrase;
};

void PrintTo(SecretRow const& row, std::ostream* out) { *out << row.name; }

class PrepareProfileSecretTest : public PrepareProfileTest, public testing::WithParamInterface<SecretRow> { };

TEST_P(PrepareProfileSecretTest, WritesEachSecretUnderTheFinalIdAndSetsItsFlag)
{
    auto const& row = GetParam();
    auto store = store_with({});
    auto input = manual_input("n");
    input.id = "p1";
    row.change(input);
    auto prepared = prepare_profile(store, m_secrets, input);
    ASSERT_FALSE(prepared.is_error()) << prepared.error().display();
    EXPECT_EQ(m_secrets.entries, row.written);
    EXPECT_EQ(prepared.value().has_password, row.has_password);
    EXPECT_EQ(prepared.value().oauth2.has_secret, row.has_secret);
    EXPECT_EQ(prepared.value().ssh_tunnel && prepared.value().ssh_tunnel->private_key_has_passphrase, row.key_has_passphrase);
    // Saving never removes a secret.
    for (auto const& [operation, key] : m_secrets.calls)
        EXPECT_EQ(operation, MemorySecretStore::Operation::Set) << key;
}

using Secrets = std::map<std::string, std::string>;

INSTANTIATE_TEST_SUITE_P(Cases, PrepareProfileSecretTest,
    testing::Values(
        SecretRow { "None", [](auto&) { }, {}, false, false, false },
        SecretRow { "Password", [](auto& in) { in.password = "pw"; }, Secrets { { "p1:password", "pw" } }, true, false, false },
        SecretRow { "EmptyPasswordCounts", [](auto& in) { in.password = ""; }, Secrets { { "p1:password", "" } }, true, false, false },
        SecretRow { "ClientSecret", [](auto& in) { in.oauth2_client_secret = "cs"; }, Secrets { { "p1:oauth2-client-secret", "cs" } }, false, true, false },
        SecretRow { "EmptyClientSecretIgnored", [](auto& in) { in.oauth2_client_secret = ""; }, {}, false, false, false },
        SecretRow { "ClientSecretFlagFromInput", [](auto& in) { in.oauth2.has_secret = true; }, {}, false, true, false },
        SecretRow { "SshPassword", [](auto& in) { in.ssh_tunnel = tunnel(); in.ssh_password = "sp"; }, Secrets { { "p1:ssh-password", "sp" } }, false, false, false },
        SecretRow { "KeyPassphrase", [](auto& in) { in.ssh_tunnel = tunnel(); in.ssh_key_passphrase = ""; }, Secrets { { "p1:ssh-key-passphrase", "" } }, false, false, true },
        SecretRow { "SshSecretsWithoutTunnelIgnored", [](auto& in) { in.ssh_password = "sp"; in.ssh_key_passphrase = "kp"; }, {}, false, false, false },
        SecretRow { "PasswordFromUrl", [](auto& in) { in.source = UriSource { "http://u:url-pw@h" }; }, Secrets { { "p1:password", "url-pw" } }, true, false, false },
        SecretRow { "TypedPasswordWinsOverUrl", [](auto& in) { in.source = UriSource { "http://u:url-pw@h" }; in.password = "typed"; },
            Secrets { { "p1:password", "typed" } }, true, false, false },
        SecretRow { "UrlUserWithoutPassword", [](auto& in) { in.source = UriSource { "http://u@h" }; }, {}, false, false, false },
        SecretRow { "AllFour",
            [](auto& in) {
                in.password = "pw";
                in.oauth2_client_secret = "cs";
                in.ssh_tunnel = tunnel();
                in.ssh_password = "sp";
                in.ssh_key_passphrase = "kp";
            },
            Secrets { { "p1:password", "pw" }, { "p1:oauth2-client-secret", "cs" }, { "p1:ssh-password", "sp" }, { "p1:ssh-key-passphrase", "kp" } },
            true, true, true }),
    [](testing::TestParamInfo<SecretRow> const& info) { return info.param.name; });

TEST_F(PrepareProfileTest, SecretsAreWrittenInTheirOrderUnderTheFinalId)
{
    auto store = store_with({});
    auto input = manual_input("n");
    input.password = "pw";
    input.oauth2_client_secret = "cs";
    input.ssh_tunnel = tunnel();
    input.ssh_password = "sp";
    input.ssh_key_passphrase = "kp";
    auto prepared = prepare_profile(store, m_secrets, input);
    ASSERT_FALSE(prepared.is_error());
    auto const& id = prepared.value().id;
    std::vector<std::pair<MemorySecretStore::Operation, std::string>> const expected {
        { MemorySecretStore::Operation::Set, id + ":password" },
        { MemorySecretStore::Operation::Set, id + ":oauth2-client-secret" },
        { MemorySecretStore::Operation::Set, id + ":ssh-password" },
        { MemorySecretStore::Operation::Set, id + ":ssh-key-passphrase" },
    };
    EXPECT_EQ(m_secrets.calls, expected);
}

TEST_F(PrepareProfileTest, UrlCredentialsLeaveTheStoredUri)
{
    struct Row {
        std::optional<std::string> typed_username;
        std::optional<std::string> username;
    };
    Row const rows[] = {
        { std::nullopt, "url-user" },
        { "", "url-user" },
        { "typed", "typed" },
    };
    for (auto const& row : rows) {
        auto store = store_with({});
        auto input = manual_input("n");
        input.source = UriSource { "  https://url-user:p%40ss@rabbit:15671/?vhost=x " };
        input.username = row.typed_username;
        auto prepared = prepare_profile(store, m_secrets, input);
        ASSERT_FALSE(prepared.is_error());
        EXPECT_EQ(prepared.value().source, ConnectionSource(UriSource { "https://rabbit:15671/?vhost=x" }));
        EXPECT_EQ(prepared.value().username, row.username);
        EXPECT_EQ(m_secrets.entries[prepared.value().id + ":password"], "p@ss");
    }
}

TEST_F(PrepareProfileTest, BadColourWritesNothing)
{
    auto store = store_with({});
    auto input = manual_input("n");
    input.color = "#12345";
    input.password = "pw";
    auto prepared = prepare_profile(store, m_secrets, input);
    ASSERT_TRUE(prepared.is_error());
    EXPECT_EQ(prepared.error().display(), "invalid input: connection color must be a #RRGGBB hex value, got \"#12345\"");
    EXPECT_TRUE(m_secrets.calls.empty());
}

TEST_F(PrepareProfileTest, AFailingSecretWriteKeepsTheEarlierOnes)
{
    auto store = store_with({});
    auto input = manual_input("n");
    input.id = "p1";
    input.password = "pw";
    input.oauth2_client_secret = "cs";
    input.ssh_tunnel = tunnel();
    input.ssh_password = "sp";
    m_secrets.fail(MemorySecretStore::Operation::Set, SecretKind::OAuth2ClientSecret);
    auto prepared = prepare_profile(store, m_secrets, input);
    ASSERT_TRUE(prepared.is_error());
    EXPECT_EQ(prepared.error().kind(), AppError::Kind::Secret);
    EXPECT_EQ(prepared.error().display(), "secret store error: the keyring is locked");
    EXPECT_EQ(m_secrets.entries, (Secrets { { "p1:password", "pw" } }));
    EXPECT_EQ(m_secrets.calls.size(), 2u);
}

TEST_F(PrepareProfileTest, SwitchingToOAuth2KeepsThePasswordFlag)
{
    auto store = store_with({ saved("p1") });
    auto input = manual_input("n");
    input.id = "p1";
    input.auth = AuthKind::OAuth2;
    input.oauth2 = OAuth2Options { "https://idp", "client", std::nullopt, false };
    auto prepared = prepare_profile(store, m_secrets, input);
    ASSERT_FALSE(prepared.is_error());
    EXPECT_TRUE(prepared.value().has_password);
    EXPECT_TRUE(prepared.value().oauth2.has_secret);
    EXPECT_EQ(prepared.value().auth, AuthKind::OAuth2);
    EXPECT_EQ(prepared.value().oauth2.issuer, "https://idp");
}

}
}

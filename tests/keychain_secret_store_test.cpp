// The keychain store where no keychain can be installed. The outcome of installing is kept for the whole
// process, so this file's process never has a session bus; the store against a real keyring is tested in
// keychain_secret_store_keyring_test.cpp.
#include "secrets/keychain_secret_store.h"

#include "support/fake_app.h"
#include "support/invoke_environment.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test_support;

namespace {

// Set before main, so the first install (whichever test runs first) finds no bus, whatever the machine has.
ScopedEnvironment const no_session_bus { "DBUS_SESSION_BUS_ADDRESS", std::string(dead_session_bus_address) };

constexpr char const* no_default_store = "No default store has been set, so cannot search or create entries";

TEST(CredentialErrorTest, DescribesEachKindWithItsFixedText)
{
    struct Row {
        CredentialError error;
        std::string description;
    };
    Row const rows[] = {
        { { CredentialError::Kind::PlatformFailure, "Could not connect: No such file or directory" }, "Platform failure: Could not connect: No such file or directory" },
        { { CredentialError::Kind::NoStorageAccess, "the default collection is locked" }, "Couldn't access platform storage: the default collection is locked" },
        { { CredentialError::Kind::BadEncoding }, "Password data is not valid UTF-8" },
        { { CredentialError::Kind::Invalid, "it contains a NUL character", "username" }, "Value of 'username' is invalid: it contains a NUL character" },
        { { CredentialError::Kind::NoDefaultStore }, no_default_store },
    };
    for (auto const& row : rows)
        EXPECT_EQ(row.error.description(), row.description);
}

TEST(KeychainSecretStoreWithoutBusTest, InstallFailsOnceAndForAllWithTheBussText)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto installed = install_credential_store();
        ASSERT_TRUE(installed.is_error());
        EXPECT_EQ(installed.error().kind, CredentialError::Kind::PlatformFailure);
        EXPECT_EQ(installed.error().description(), "Platform failure: Could not connect: No such file or directory");
    }
    // The outcome is fixed: a bus that turns up later is not looked at.
    ScopedEnvironment later_bus("DBUS_SESSION_BUS_ADDRESS", std::string("unix:path=/nonexistent/another-bus"));
    EXPECT_EQ(install_credential_store().error().description(), "Platform failure: Could not connect: No such file or directory");
}

TEST(KeychainSecretStoreWithoutBusTest, EveryOperationFailsWithNoDefaultStoreAndOneWarnLine)
{
    LogCapture log;
    KeychainSecretStore store;

    auto set = store.set("abc", SecretKind::Password, "hunter2");
    ASSERT_TRUE(set.is_error());
    EXPECT_EQ(set.error().text, no_default_store);
    EXPECT_EQ(log.lines(), std::vector<std::string> { fmt::format("WARN  [secrets] keychain write of abc:password failed: {}", no_default_store) });

    auto get = store.get("abc", SecretKind::SshKeyPassphrase);
    ASSERT_TRUE(get.is_error());
    EXPECT_EQ(get.error().text, no_default_store);
    auto removed = store.remove("abc", SecretKind::OAuth2ClientSecret);
    ASSERT_TRUE(removed.is_error());
    EXPECT_EQ(removed.error().text, no_default_store);
    // delete_all stops at its first kind.
    auto all = store.delete_all("xyz");
    ASSERT_TRUE(all.is_error());
    EXPECT_EQ(all.error().text, no_default_store);

    auto const lines = log.lines();
    EXPECT_EQ(lines, (std::vector<std::string> {
                         fmt::format("WARN  [secrets] keychain write of abc:password failed: {}", no_default_store),
                         fmt::format("WARN  [secrets] keychain read of abc:ssh-key-passphrase failed: {}", no_default_store),
                         fmt::format("WARN  [secrets] keychain delete of abc:oauth2-client-secret failed: {}", no_default_store),
                         fmt::format("WARN  [secrets] keychain delete of xyz:password failed: {}", no_default_store),
                     }));
    for (auto const& line : lines)
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

}

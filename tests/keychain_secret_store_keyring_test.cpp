// The keychain store against a real Secret Service: ctest runs this file inside scripts/keyring-session.sh,
// which gives it a private session bus with an unlocked gnome-keyring.
#include "secrets/keychain_secret_store.h"

#include "support/child_process.h"
#include "support/fake_app.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

using namespace velmora;
using namespace velmora::test_support;

namespace {

// A command's standard output, for looking at the keyring with the bus's own tool rather than through libsecret.
std::string run(std::string const& command)
{
    // A command that fails marks the test as failed but doesn't stop it; the caller still gets
    // whatever was printed.
    auto result = command_output(command);
    EXPECT_EQ(result.status, 0) << command;
    return result.output;
}

// The object paths of the items whose attributes are service "velmora" and the given user name.
std::vector<std::string> items_for(std::string const& user)
{
    // fmt turns the doubled braces into the single ones of the dictionary argument. The user name
    // goes unescaped into single quotes inside a double-quoted shell word, so it must not contain
    // quotes, "$" or backslashes.
    auto const output = run(fmt::format("gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets "
                                        "--method org.freedesktop.Secret.Service.SearchItems \"{{'service': 'velmora', 'username': '{}'}}\"",
        user));
    std::vector<std::string> paths;
    // Paths are printed as '/org/...', so a quote followed by a slash marks the start of one. For
    // '/a/b' at position 0 the closing quote is at 5, and substr(1, 4) gives /a/b. An answer
    // without items has no such pair and leaves the list empty.
    for (std::size_t at = output.find("'/"); at != std::string::npos; at = output.find("'/", at + 1)) {
        auto const end = output.find('\'', at + 1);
        paths.push_back(output.substr(at + 1, end - at - 1));
        at = end;
    }
    return paths;
}

// Returns the answer as gdbus prints it, with the tuple and variant signs and the final newline,
// so callers compare against that form or search within it.
std::string item_property(std::string const& path, char const* name)
{
    return run(fmt::format("gdbus call --session --dest org.freedesktop.secrets --object-path {} "
                           "--method org.freedesktop.DBus.Properties.Get org.freedesktop.Secret.Item {}",
        path, name));
}

// Folds the three outcomes of a read into one string that a single EXPECT_EQ can check. The prefix
// keeps a stored empty secret ("present: ") apart from no entry ("absent"), and a failure shows
// its text in the test's output.
std::string get_text(SecretStore& store, std::string_view id, SecretKind kind = SecretKind::Password)
{
    auto value = store.get(id, kind);
    if (value.is_error())
        return "failure: " + value.error().text;
    return value.value() ? "present: " + *value.value() : "absent";
}

// Gives each test a fresh store and log capture, while the keyring behind them is shared by all
// tests of the session. Tests therefore take their profile ids from id() and don't assume an empty
// keyring.
class KeychainSecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so without a bus each test
        // stops here with the hint instead of failing on its first store call.
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run through scripts/keyring-session.sh";
        auto installed = install_credential_store();
        ASSERT_FALSE(installed.is_error()) << installed.error().description();
    }

    // Ids of their own per test, so the tests don't depend on each other's leftovers.
    std::string id(std::string_view name) const
    {
        // The running test's name comes first: "abc" in ProfilesNeverShareAnEntry becomes
        // "ProfilesNeverShareAnEntry-abc".
        return fmt::format("{}-{}", ::testing::UnitTest::GetInstance()->current_test_info()->name(), name);
    }

    LogCapture m_log;
    KeychainSecretStore m_store;
};

TEST_F(KeychainSecretStoreTest, StoresReadsReplacesAndDeletesOneItemPerEntryKey)
{
    auto const abc = id("abc");
    EXPECT_EQ(get_text(m_store, abc), "absent");
    // Removing an entry that doesn't exist counts as success, here before the first write and
    // again at the end after the real removal.
    ASSERT_FALSE(m_store.remove(abc, SecretKind::Password).is_error());

    ASSERT_FALSE(m_store.set(abc, SecretKind::Password, "first").is_error());
    // The second write must replace the first. Were it added beside it, the search below would
    // find two items.
    ASSERT_FALSE(m_store.set(abc, SecretKind::Password, "second").is_error());
    EXPECT_EQ(get_text(m_store, abc), "present: second");
    EXPECT_EQ(get_text(m_store, abc, SecretKind::SshPassword), "absent");

    // What the keyring holds: one item, labelled with the entry key and the service, found by both attributes.
    auto const key = abc + ":password";
    auto const items = items_for(key);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(item_property(items[0], "Label"), fmt::format("(<'{}.velmora'>,)\n", key));
    auto const attributes = item_property(items[0], "Attributes");
    EXPECT_NE(attributes.find("'service': 'velmora'"), std::string::npos) << attributes;
    EXPECT_NE(attributes.find(fmt::format("'username': '{}'", key)), std::string::npos) << attributes;

    ASSERT_FALSE(m_store.remove(abc, SecretKind::Password).is_error());
    EXPECT_EQ(get_text(m_store, abc), "absent");
    EXPECT_TRUE(items_for(key).empty());
    ASSERT_FALSE(m_store.remove(abc, SecretKind::Password).is_error());
    // Neither an absent entry nor a removal without effect is worth a warning.
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(KeychainSecretStoreTest, KeepsAnyTextExactly)
{
    auto const abc = id("abc");
    // The empty text must still count as present. The one with a NUL needs its length of 10, or
    // the string would end after "nul". All values go to the same entry, so each write also
    // replaces a value of another length.
    std::string const values[] = { "", "pä$$wörd ✓ 日本語 🐇", "quote ' and \" and \\", std::string("nul\0inside", 10), "line\nbreak\ttab", std::string(4096, 'x') };
    for (auto const& value : values) {
        ASSERT_FALSE(m_store.set(abc, SecretKind::OAuth2ClientSecret, value).is_error());
        EXPECT_EQ(get_text(m_store, abc, SecretKind::OAuth2ClientSecret), "present: " + value);
    }
}

// Values are UTF-8 text; an item holding other bytes (written by another program) is reported, not handed on.
TEST_F(KeychainSecretStoreTest, AValueThatIsNotUtf8IsAFailureWithItsWarnLine)
{
    auto const abc = id("abc");
    // The write accepts the bytes as they are; only reading checks the encoding.
    ASSERT_FALSE(m_store.set(abc, SecretKind::Password, "bad \xff byte").is_error());
    auto got = m_store.get(abc, SecretKind::Password);
    ASSERT_TRUE(got.is_error());
    EXPECT_EQ(got.error().text, "Password data is not valid UTF-8");
    EXPECT_EQ(m_log.lines(), std::vector<std::string> { fmt::format("WARN  [secrets] keychain read of {}:password failed: Password data is not valid UTF-8", abc) });
    // Removal doesn't need a readable value, so such an entry can still be cleared.
    ASSERT_FALSE(m_store.remove(abc, SecretKind::Password).is_error());
}

TEST_F(KeychainSecretStoreTest, ProfilesNeverShareAnEntry)
{
    // The ids differ only in their ends: one is a prefix of another, and two differ only in case.
    // A lookup by prefix or without regard to case would mix them up.
    auto const ab = id("ab");
    auto const abc = id("abc");
    auto const abc_upper = id("ABC");
    ASSERT_FALSE(m_store.set(ab, SecretKind::Password, "for ab").is_error());
    ASSERT_FALSE(m_store.set(abc, SecretKind::Password, "for abc").is_error());
    ASSERT_FALSE(m_store.set(abc_upper, SecretKind::Password, "for ABC").is_error());
    EXPECT_EQ(get_text(m_store, ab), "present: for ab");
    EXPECT_EQ(get_text(m_store, abc), "present: for abc");
    EXPECT_EQ(get_text(m_store, abc_upper), "present: for ABC");
    ASSERT_FALSE(m_store.delete_all(abc).is_error());
    EXPECT_EQ(get_text(m_store, ab), "present: for ab");
    EXPECT_EQ(get_text(m_store, abc_upper), "present: for ABC");
}

TEST_F(KeychainSecretStoreTest, DeleteAllLeavesNoKindBehind)
{
    // This profile has no password, so delete_all has to pass over the missing kinds and still
    // reach the one that is stored.
    auto const only_ssh = id("only-ssh");
    ASSERT_FALSE(m_store.set(only_ssh, SecretKind::SshPassword, "s").is_error());
    ASSERT_FALSE(m_store.delete_all(only_ssh).is_error());
    auto const full = id("full");
    for (auto kind : all_secret_kinds)
        ASSERT_FALSE(m_store.set(full, kind, secret_kind_name(kind)).is_error());
    ASSERT_FALSE(m_store.delete_all(full).is_error());
    for (auto kind : all_secret_kinds) {
        EXPECT_EQ(get_text(m_store, only_ssh, kind), "absent");
        EXPECT_EQ(get_text(m_store, full, kind), "absent");
        // Asks the keyring itself as well, so an item that the store merely no longer reports
        // would be noticed.
        EXPECT_TRUE(items_for(secret_entry_key(full, kind)).empty());
    }
}

TEST_F(KeychainSecretStoreTest, ServesManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures { 0 };
    for (int t = 0; t < 6; ++t) {
        // t is copied because the loop changes it while threads run. The rest is captured by
        // reference and stays alive until the joins below.
        threads.emplace_back([&, t] {
            auto const profile = id(fmt::format("thread-{}", t));
            for (int round = 0; round < 5; ++round) {
                auto const value = fmt::format("value {} {}", t, round);
                // Each thread has its own profile, so it must read back exactly what it wrote; any
                // other value means that calls got mixed up between threads.
                if (m_store.set(profile, SecretKind::Password, value).is_error() || get_text(m_store, profile) != "present: " + value)
                    ++failures;
            }
            if (m_store.delete_all(profile).is_error())
                ++failures;
        });
    }
    // All threads must have ended before the counter is read and the locals they refer to go away.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// An id the keyring can't hold as it is (a NUL would cut it short and name another profile's entry) is
// refused, with the Warn line; the value is never logged.
TEST_F(KeychainSecretStoreTest, RefusesAnEntryKeyTheKeyringCantHoldFaithfully)
{
    // The length is given because the literal alone would end at the NUL and make an ordinary
    // "abc".
    std::string const cut(std::string("abc\0def", 7));
    auto set = m_store.set(cut, SecretKind::Password, "hunter2");
    ASSERT_TRUE(set.is_error());
    EXPECT_EQ(set.error().text, "Value of 'username' is invalid: it contains a NUL character");
    auto get = m_store.get(cut, SecretKind::Password);
    ASSERT_TRUE(get.is_error());
    auto const lines = m_log.lines();
    ASSERT_EQ(lines.size(), 2u);
    // The NUL is added as a character of its own, since a literal would stop there. The log keeps
    // the id uncut.
    EXPECT_EQ(lines[0], std::string("WARN  [secrets] keychain write of abc") + '\0' + "def:password failed: Value of 'username' is invalid: it contains a NUL character");
    EXPECT_TRUE(lines[1].starts_with("WARN  [secrets] keychain read of abc")) << lines[1];
    for (auto const& line : lines)
        EXPECT_EQ(line.find("hunter2"), std::string::npos);
    // "abc" is the user name that would be left if "abc\0def:password" were cut at the NUL, so
    // nothing may be stored under it.
    EXPECT_TRUE(items_for("abc").empty());
}

}

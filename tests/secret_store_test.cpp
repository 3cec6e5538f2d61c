// What both secret stores share: the entry keys and the order in which delete_all removes a profile's secrets.
#include "secrets/secret_store.h"

#include "support/memory_secret_store.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace velmora;
using namespace velmora::test_support;

namespace {

// The id goes into the key as it is, without shortening or escaping: "a:b" gives
// "a:b:ssh-password", and an empty id leaves a bare ":password". An entry is found again only
// under the exact key it was stored with, so these texts must stay stable.
TEST(SecretStoreTest, EntryKeysJoinTheWholeIdAndTheKindsName)
{
    struct Row {
        std::string id;
        SecretKind kind;
        std::string key;
    };
    Row const rows[] = {
        { "abc", SecretKind::Password, "abc:password" },
        { "abc", SecretKind::SshPassword, "abc:ssh-password" },
        { "abc", SecretKind::SshKeyPassphrase, "abc:ssh-key-passphrase" },
        { "abc", SecretKind::OAuth2ClientSecret, "abc:oauth2-client-secret" },
        { "4b0c7f53-2f5e-4d0a-9a51-0f3c1f9b7e21", SecretKind::Password, "4b0c7f53-2f5e-4d0a-9a51-0f3c1f9b7e21:password" },
        { "", SecretKind::Password, ":password" },
        { "a:b", SecretKind::SshPassword, "a:b:ssh-password" },
    };
    for (auto const& row : rows)
        EXPECT_EQ(secret_entry_key(row.id, row.kind), row.key) << row.id;
}

using Operation = MemorySecretStore::Operation;
using Calls = std::vector<std::pair<Operation, std::string>>;

TEST(SecretStoreTest, DeleteAllRemovesTheFourKindsInOrderAndStopsAtTheFirstFailure)
{
    // The calls include the attempt that failed. The keys left over are listed in the order the
    // store iterates its entries, which is alphabetical in these rows.
    struct Row {
        std::vector<SecretKind> failing;
        Calls calls;
        std::vector<std::string> left;
    };
    Row const rows[] = {
        { {}, { { Operation::Remove, "p:password" }, { Operation::Remove, "p:ssh-password" }, { Operation::Remove, "p:ssh-key-passphrase" }, { Operation::Remove, "p:oauth2-client-secret" } }, { "q:password" } },
        // The kinds after the failing one are not tried, and their entries stay.
        { { SecretKind::SshPassword }, { { Operation::Remove, "p:password" }, { Operation::Remove, "p:ssh-password" } },
            { "p:oauth2-client-secret", "p:ssh-key-passphrase", "p:ssh-password", "q:password" } },
        { { SecretKind::Password }, { { Operation::Remove, "p:password" } },
            { "p:oauth2-client-secret", "p:password", "p:ssh-key-passphrase", "p:ssh-password", "q:password" } },
        { { SecretKind::OAuth2ClientSecret }, { { Operation::Remove, "p:password" }, { Operation::Remove, "p:ssh-password" }, { Operation::Remove, "p:ssh-key-passphrase" }, { Operation::Remove, "p:oauth2-client-secret" } },
            { "p:oauth2-client-secret", "q:password" } },
    };
    for (auto const& row : rows) {
        MemorySecretStore store;
        // Entries are written straight into the map, not through the store's methods, so the
        // recorded calls are those of delete_all alone.
        for (auto kind : all_secret_kinds)
            store.entries[secret_entry_key("p", kind)] = "v";
        // A second profile's entry has to survive in every row, which shows that the deletion
        // keeps to the id it was given.
        store.entries["q:password"] = "other profile";
        for (auto kind : row.failing)
            store.fail(Operation::Remove, kind);

        auto removed = store.delete_all("p");
        // The store's error comes back with its text unchanged.
        EXPECT_EQ(removed.is_error() ? removed.error().text : "success", row.failing.empty() ? "success" : "the keyring is locked");
        // Compares order and number: a failure on the second kind must leave exactly two calls,
        // one on the last kind all four.
        EXPECT_EQ(store.calls, row.calls);
        std::vector<std::string> left;
        for (auto const& [key, value] : store.entries)
            left.push_back(key);
        EXPECT_EQ(left, row.left);
    }
}

}

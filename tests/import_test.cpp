#include "profiles/import.h"

#include "foundation/json/writer.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/memory_secret_store.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace velmora {
namespace {

using test_support::LogCapture;
using test_support::MemorySecretStore;
using test_support::TempFolder;

std::vector<ImportCandidate> candidates_of(std::string_view connections)
{
    auto read = read_export_file(fmt::format(R"({{"type":"Velmora Connections","version":1,"connections":{}}})", connections));
    EXPECT_FALSE(read.is_error()) << read.error().display();
    return read.is_error() ? std::vector<ImportCandidate> {} : read.release_value();
}

std::string manual_entry(std::string_view name, std::string_view members = "")
{
    return fmt::format(R"({{"name":"{}","source":{{"kind":"manual","host":"h","port":1}}{}}})", name, members);
}

ConnectionProfile saved_profile(std::string id, std::string name)
{
    ConnectionProfile profile;
    profile.id = std::move(id);
    profile.name = std::move(name);
    profile.source = ManualSource { "old", 1 };
    profile.created_at = "1";
    profile.updated_at = "1";
    return profile;
}

TEST(PreviewImportTest, OneRowPerEntryWithItsAddressAndWhetherTheNameIsTaken)
{
    auto const candidates = candidates_of(std::string("[")
        + R"({"name":"prod","source":{"kind":"uri","uri":"https://ops:s3cret@rabbit:15671/api?vhost=x"}},)" + manual_entry("Prod") + ","
        + manual_entry("prod ") + "," + R"({"name":"broken"},)" + manual_entry("prod") + "]");
    std::vector<ConnectionProfile> const saved { saved_profile("a", "prod") };
    std::vector<ImportPreviewEntry> const expected {
        { 0, "prod", "https://***@rabbit:15671/api", std::nullopt, std::nullopt, true },
        { 1, "Prod", "h:1", std::nullopt, std::nullopt, false },
        { 2, "prod ", "h:1", std::nullopt, std::nullopt, false },
        { 3, "", "", std::nullopt, "\"broken\" can't be read: missing field `source`", false },
        { 4, "prod", "h:1", std::nullopt, std::nullopt, true },
    };
    EXPECT_EQ(preview_import(candidates, saved), expected);
    EXPECT_EQ(write_json(write_import_preview_entry(expected[3])),
        R"({"index":3,"name":"","address":"","warning":null,"error":"\"broken\" can't be read: missing field `source`","exists":false})");
    EXPECT_EQ(write_json(write_import_preview_entry(expected[0])),
        R"({"index":0,"name":"prod","address":"https://***@rabbit:15671/api","warning":null,"error":null,"exists":true})");
}

TEST(PreviewImportTest, NoEntriesNoRows)
{
    EXPECT_TRUE(preview_import({}, std::vector<ConnectionProfile> { saved_profile("a", "x") }).empty());
}

class ImportCandidatesTest : public testing::Test {
protected:
    ConnectionStore& store() { return m_store; }

    std::vector<std::string> saved_names() const
    {
        std::vector<std::string> names;
        for (auto const& profile : m_store.list_profiles())
            names.push_back(profile.name);
        return names;
    }

    // The lines this test wrote, without the start-up lines of earlier tests.
    std::vector<std::string> new_log_lines() const
    {
        auto lines = m_log.lines();
        return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(m_log_start), lines.end());
    }

    static LogCapture m_log;
    TempFolder m_folder;
    ConnectionStore m_store { m_folder.path() / "connections.json", { saved_profile("kept", "a") } };
    std::size_t m_log_start { m_log.lines().size() };
    MemorySecretStore m_secrets;
};

LogCapture ImportCandidatesTest::m_log;

TEST_F(ImportCandidatesTest, ChoosesEntriesByPositionWhateverTheOrderOrRepeats)
{
    struct Row {
        std::optional<std::vector<std::uint64_t>> selected;
        std::vector<std::string> names;
        std::vector<std::string> errors;
    };
    auto const file = "[" + manual_entry("a") + "," + manual_entry("b") + R"(,{"name":"broken"},)" + manual_entry("c") + "]";
    Row const rows[] = {
        { std::nullopt, { "a", "a", "b", "c" }, { "\"broken\" can't be read: missing field `source`" } },
        { std::vector<std::uint64_t> {}, { "a" }, {} },
        { std::vector<std::uint64_t> { 3, 0, 3, 99 }, { "a", "a", "c" }, {} },
        { std::vector<std::uint64_t> { 2 }, { "a" }, { "\"broken\" can't be read: missing field `source`" } },
    };
    for (auto const& row : rows) {
        TempFolder folder;
        ConnectionStore store(folder.path() / "connections.json", { saved_profile("kept", "a") });
        auto const summary = import_candidates(store, m_secrets, candidates_of(file), row.selected);
        EXPECT_EQ(summary.imported, row.names.size() - 1);
        EXPECT_EQ(summary.errors, row.errors);
        EXPECT_TRUE(summary.warnings.empty());
        std::vector<std::string> names;
        for (auto const& profile : store.list_profiles())
            names.push_back(profile.name);
        EXPECT_EQ(names, row.names);
    }
}

TEST_F(ImportCandidatesTest, EveryEntryBecomesANewProfileEvenWithATakenNameOrAnId)
{
    auto const file = "[" + manual_entry("a", R"(,"id":"kept")") + "]";
    for (int round = 0; round < 2; ++round) {
        auto const summary = import_candidates(store(), m_secrets, candidates_of(file), std::nullopt);
        EXPECT_EQ(summary.imported, 1u);
    }
    auto const profiles = store().list_profiles();
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(profiles[0].id, "kept");
    EXPECT_EQ(profiles[0].source, ConnectionSource(ManualSource { "old", 1 }));
    EXPECT_NE(profiles[1].id, "kept");
    EXPECT_NE(profiles[2].id, profiles[1].id);
    EXPECT_EQ(profiles[1].created_at, profiles[1].updated_at);
    // Each entry was written to the file as it was saved.
    auto reloaded = load_connection_store(m_folder.path());
    ASSERT_FALSE(reloaded.is_error());
    EXPECT_EQ(reloaded.value()->list_profiles(), profiles);
}

TEST_F(ImportCandidatesTest, SecretsFromTheFileGoToTheSecretStoreAndUrlCredentialsAreMoved)
{
    auto const file = std::string("[")
        + R"({"name":"pw","source":{"kind":"manual","host":"h","port":1},"password":"p1","sshTunnel":{"enabled":true,"host":"gw","port":22,"username":"j","authMethod":"private_key","privateKeyHasPassphrase":false},"sshPassword":"sp","sshKeyPassphrase":"kp"},)"
        + R"({"name":"oauth","source":{"kind":"manual","host":"h","port":1},"auth":"oauth2","oauth2":{"issuer":"i","clientId":"c","hasSecret":false},"oauth2ClientSecret":"cs"},)"
        + R"({"name":"url","source":{"kind":"uri","uri":" https://ops:p%40ss@rabbit/ "}},)" + manual_entry("plain") + "]";
    auto const summary = import_candidates(store(), m_secrets, candidates_of(file), std::nullopt);
    EXPECT_EQ(summary, (ImportSummary { 4, {}, {} }));
    auto const profiles = store().list_profiles();
    ASSERT_EQ(profiles.size(), 5u);
    auto const& pw = profiles[1];
    EXPECT_TRUE(pw.has_password);
    EXPECT_TRUE(pw.ssh_tunnel->private_key_has_passphrase);
    EXPECT_EQ(m_secrets.entries[pw.id + ":password"], "p1");
    EXPECT_EQ(m_secrets.entries[pw.id + ":ssh-password"], "sp");
    EXPECT_EQ(m_secrets.entries[pw.id + ":ssh-key-passphrase"], "kp");
    auto const& oauth = profiles[2];
    EXPECT_TRUE(oauth.oauth2.has_secret);
    EXPECT_FALSE(oauth.has_password);
    EXPECT_EQ(m_secrets.entries[oauth.id + ":oauth2-client-secret"], "cs");
    auto const& url = profiles[3];
    EXPECT_EQ(url.source, ConnectionSource(UriSource { "https://rabbit/" }));
    EXPECT_EQ(url.username, "ops");
    EXPECT_EQ(m_secrets.entries[url.id + ":password"], "p@ss");
    EXPECT_FALSE(profiles[4].has_password);
    EXPECT_FALSE(profiles[4].oauth2.has_secret);
    EXPECT_EQ(m_secrets.entries.size(), 5u);
}

TEST_F(ImportCandidatesTest, AnEntryThatCannotBeSavedIsReportedAndTheOthersStillCome)
{
    auto const file = "[" + manual_entry("first") + "," + manual_entry("bad colour", R"(,"color":"#12345")") + ","
        + manual_entry("locked", R"(,"password":"p2")") + "," + manual_entry("last") + "]";
    m_secrets.fail(MemorySecretStore::Operation::Set, SecretKind::Password);
    auto const summary = import_candidates(store(), m_secrets, candidates_of(file), std::nullopt);
    EXPECT_EQ(summary.imported, 2u);
    EXPECT_EQ(summary.errors, (std::vector<std::string> {
        "\"bad colour\" can't be saved: invalid input: connection color must be a #RRGGBB hex value, got \"#12345\"",
        "\"locked\" can't be saved: secret store error: the keyring is locked",
    }));
    EXPECT_EQ(saved_names(), (std::vector<std::string> { "a", "first", "last" }));
}

TEST_F(ImportCandidatesTest, LogsEachImportThenTheSummaryThenErrorsWithoutUrlCredentials)
{
    ASSERT_TRUE(m_log.started());
    auto const file = std::string("[")
        + R"({"name":"u","source":{"kind":"uri","uri":"https://ops:s3cret@rabbit:15671/"},"username":"typed"},)"
        + manual_entry("m", R"(,"password":"")") + R"(,{"name":"x","source":"https://ops:s3cret@rabbit/"}])";
    auto const summary = import_candidates(store(), m_secrets, candidates_of(file), std::nullopt);
    ASSERT_EQ(summary.imported, 2u);
    auto const profiles = store().list_profiles();
    std::vector<std::string> const expected {
        fmt::format("INFO  [commands] imported connection \"u\" ({}) at https://rabbit:15671; user set: yes, password saved: yes", profiles[1].id),
        fmt::format("INFO  [commands] imported connection \"m\" ({}) at http://h:1; user set: no, password saved: yes", profiles[2].id),
        "INFO  [commands] imported 2 connections, 1 skipped with errors, 0 with warnings",
        "WARN  [commands] import error: \"x\" can't be read: invalid type: string \"https://***@rabbit/\", expected internally tagged enum ConnectionSource",
    };
    EXPECT_EQ(new_log_lines(), expected);
    EXPECT_EQ(summary.errors[0], "\"x\" can't be read: invalid type: string \"https://***@rabbit/\", expected internally tagged enum ConnectionSource");
}

TEST_F(ImportCandidatesTest, NothingChosenStillLogsTheSummary)
{
    auto const summary = import_candidates(store(), m_secrets, candidates_of("[" + manual_entry("b") + "]"), std::vector<std::uint64_t> {});
    EXPECT_EQ(summary, ImportSummary {});
    EXPECT_EQ(write_json(write_import_summary(summary)), R"({"imported":0,"errors":[],"warnings":[]})");
    EXPECT_EQ(new_log_lines(), (std::vector<std::string> { "INFO  [commands] imported 0 connections, 0 skipped with errors, 0 with warnings" }));
}

TEST(ImportSummaryTest, WarningsAreListedAndWritten)
{
    // The reader sets no warning; a candidate that carries one is still listed by name.
    TempFolder folder;
    ConnectionStore store(folder.path() / "connections.json", {});
    MemorySecretStore secrets;
    auto candidates = candidates_of("[" + manual_entry("w") + "]");
    std::get<ReadableEntry>(candidates[0]).warning = "the key file is not on this machine";
    auto const summary = import_candidates(store, secrets, std::move(candidates), std::nullopt);
    EXPECT_EQ(summary, (ImportSummary { 1, {}, { "w: the key file is not on this machine" } }));
    EXPECT_EQ(write_json(write_import_summary(summary)),
        R"({"imported":1,"errors":[],"warnings":["w: the key file is not on this machine"]})");
}

}
}

// The profile command bodies over a real profile store and an in-memory secret store whose failures can be
// switched on; what the page sees of them through the dispatcher is tested with velmora-invoke.
#include "commands/profile_commands.h"

#include "foundation/json/writer.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/memory_secret_store.h"

#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace velmora {
namespace {

using test_support::LogCapture;
using test_support::MemorySecretStore;
using test_support::read_file;
using test_support::TempFolder;

ConnectionProfile saved_profile(std::string id, std::string name)
{
    ConnectionProfile profile;
    profile.id = std::move(id);
    profile.name = std::move(name);
    profile.source = ManualSource { "h", 1 };
    profile.has_password = true;
    profile.created_at = "1";
    profile.updated_at = "1";
    return profile;
}

class ProfileCommandsTest : public testing::Test {
protected:
    ProfileCommandsTest()
    {
        m_state.connection_store = std::make_unique<ConnectionStore>(m_folder.path() / "connections.json",
            std::vector<ConnectionProfile> { saved_profile("p1", "one"), saved_profile("p2", "two"), saved_profile("p1", "one again") });
        m_state.secret_store = m_secrets;
        m_secrets->entries = { { "p1:password", "pw1" }, { "p1:ssh-password", "sp1" }, { "p2:password", "pw2" } };
    }

    std::vector<std::string> new_log_lines() const
    {
        auto lines = s_log.lines();
        return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(m_log_start), lines.end());
    }

    std::filesystem::path file(std::string_view name) const { return m_folder.path() / name; }

    static LogCapture s_log;
    TempFolder m_folder;
    std::shared_ptr<MemorySecretStore> m_secrets { std::make_shared<MemorySecretStore>() };
    AppState m_state;
    std::size_t m_log_start { s_log.lines().size() };
};

LogCapture ProfileCommandsTest::s_log;

TEST_F(ProfileCommandsTest, SaveAnswersTheSummaryAndLogsTheEndpointWithoutCredentials)
{
    ConnectionProfileInput input;
    input.name = "new";
    input.source = UriSource { "https://ops:s3cret@rabbit:15671/api" };
    auto saved = save_connection_profile(m_state, input);
    ASSERT_FALSE(saved.is_error()) << saved.error().display();
    auto const& id = saved.value().id;
    EXPECT_EQ(write_json(write_connection_summary(saved.value())),
        fmt::format(R"({{"id":"{}","name":"new","color":null,"environment":"development","summary":"https://rabbit:15671/api","readOnly":false,"typedConfirmation":false}})", id));
    EXPECT_EQ(new_log_lines(), (std::vector<std::string> {
        fmt::format("INFO  [commands] saved connection \"new\" ({}) at https://rabbit:15671; password saved: yes", id) }));
    EXPECT_EQ(m_state.connection_store->list_profiles().back().id, id);
    EXPECT_EQ(read_file(file("connections.json")).find("s3cret"), std::string::npos);
}

TEST_F(ProfileCommandsTest, SaveFailuresAreLoggedByKind)
{
    ConnectionProfileInput input;
    input.name = "new";
    input.source = ManualSource { "h", 1 };
    input.color = "red";
    EXPECT_TRUE(save_connection_profile(m_state, input).is_error());
    input.color.reset();
    input.password = "pw";
    m_secrets->fail(MemorySecretStore::Operation::Set, SecretKind::Password);
    EXPECT_TRUE(save_connection_profile(m_state, input).is_error());
    EXPECT_EQ(new_log_lines(), (std::vector<std::string> {
        "WARN  [logging] save_connection_profile failed: invalid input: connection color must be a #RRGGBB hex value, got \"red\"",
        "ERROR [logging] save_connection_profile failed: secret store error: the keyring is locked",
    }));
    EXPECT_EQ(m_state.connection_store->list_profiles().size(), 3u);
}

TEST_F(ProfileCommandsTest, DeleteRemovesEveryCopyThenTheSecrets)
{
    auto deleted = delete_connection_profile(m_state, "p1");
    ASSERT_FALSE(deleted.is_error());
    EXPECT_EQ(m_state.connection_store->list_profiles(), (std::vector<ConnectionProfile> { saved_profile("p2", "two") }));
    EXPECT_EQ(m_secrets->entries, (std::map<std::string, std::string> { { "p2:password", "pw2" } }));
    EXPECT_EQ(new_log_lines(), (std::vector<std::string> { "INFO  [commands] deleted connection p1" }));

    auto again = delete_connection_profile(m_state, "p1");
    ASSERT_TRUE(again.is_error());
    EXPECT_EQ(again.error().display(), "not found: connection profile p1");
    EXPECT_EQ(new_log_lines().back(), "WARN  [logging] delete_connection_profile failed: not found: connection profile p1");
}

TEST_F(ProfileCommandsTest, DeletingAnUnknownIdLeavesTheFileTheListAndTheSecretsAlone)
{
    std::ofstream(file("connections.json")) << "as written earlier";
    struct stat before {};
    ASSERT_EQ(::stat(file("connections.json").c_str(), &before), 0);
    auto const profiles = m_state.connection_store->list_profiles();
    auto const secrets = m_secrets->entries;

    for (auto const* id : { "nope", "P1", "p1 " }) {
        auto deleted = delete_connection_profile(m_state, id);
        ASSERT_TRUE(deleted.is_error()) << id;
        EXPECT_EQ(deleted.error().display(), fmt::format("not found: connection profile {}", id));
    }
    // Not even rewritten with the same content: the file is the very same one.
    struct stat after {};
    ASSERT_EQ(::stat(file("connections.json").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(read_file(file("connections.json")), "as written earlier");
    EXPECT_EQ(m_state.connection_store->list_profiles(), profiles);
    EXPECT_EQ(m_secrets->entries, secrets);
    EXPECT_TRUE(m_secrets->calls.empty());
}

TEST_F(ProfileCommandsTest, DeleteReportsSecretsItCouldNotRemoveButStillSucceeds)
{
    m_secrets->fail(MemorySecretStore::Operation::Remove, SecretKind::SshPassword);
    auto deleted = delete_connection_profile(m_state, "p1");
    ASSERT_FALSE(deleted.is_error());
    EXPECT_EQ(m_state.connection_store->list_profiles().size(), 1u);
    // Removal stops at the failing kind; what is left stays under the old id.
    EXPECT_EQ(m_secrets->entries.count("p1:password"), 0u);
    EXPECT_EQ(m_secrets->entries.count("p1:ssh-password"), 1u);
    EXPECT_EQ(new_log_lines(), (std::vector<std::string> {
        "WARN  [commands] couldn't remove the secrets of deleted connection p1: secret store error: the keyring is locked",
        "INFO  [commands] deleted connection p1",
    }));
}

TEST_F(ProfileCommandsTest, DeleteThatCannotWriteTheFileKeepsTheProfileAndItsSecrets)
{
    m_state.connection_store = std::make_unique<ConnectionStore>(m_folder.path() / "gone" / "connections.json",
        std::vector<ConnectionProfile> { saved_profile("p1", "one") });
    auto deleted = delete_connection_profile(m_state, "p1");
    ASSERT_TRUE(deleted.is_error());
    EXPECT_EQ(deleted.error().display(), "io error: No such file or directory");
    EXPECT_EQ(m_state.connection_store->list_profiles().size(), 1u);
    EXPECT_EQ(m_secrets->entries.count("p1:password"), 1u);
    EXPECT_EQ(new_log_lines(), (std::vector<std::string> { "ERROR [logging] delete_connection_profile failed: io error: No such file or directory" }));
}

TEST_F(ProfileCommandsTest, ExportAnswersTheCountAndLogsWhetherSecretsWentAlong)
{
    for (bool include_secrets : { false, true }) {
        auto exported = export_connections(m_state, file("export.json"), include_secrets);
        ASSERT_FALSE(exported.is_error());
        EXPECT_EQ(write_json(exported.value()), R"({"exported":3})");
        EXPECT_EQ(read_file(file("export.json")).find("pw1") != std::string::npos, include_secrets);
    }
    m_secrets->fail(MemorySecretStore::Operation::Get, SecretKind::Password);
    EXPECT_TRUE(export_connections(m_state, file("export.json"), true).is_error());
    EXPECT_TRUE(export_connections(m_state, file("none/export.json"), false).is_error());
    EXPECT_EQ(new_log_lines(), (std::vector<std::string> {
        "INFO  [commands] exported 3 connections; secrets included: no",
        "INFO  [commands] exported 3 connections; secrets included: yes",
        "ERROR [logging] export_connections failed: secret store error: the keyring is locked",
        "ERROR [logging] export_connections failed: io error: No such file or directory",
    }));
}

TEST_F(ProfileCommandsTest, PreviewAndImportRefuseUnreadableFilesAndLogThem)
{
    std::ofstream(file("latin1.json"), std::ios::binary) << "{\"type\":\"Z\xfcrich\"}";
    std::ofstream(file("other.json")) << R"({"type":"Other"})";
    std::ofstream(file("broken.json")) << R"({"type":)";
    struct Row {
        std::string file;
        std::string display;
        std::string level;
    };
    Row const rows[] = {
        { "missing.json", "io error: No such file or directory", "ERROR" },
        { "latin1.json", "io error: stream did not contain valid UTF-8", "ERROR" },
        { "other.json", "invalid input: Unrecognized file (expected a Velmora connections export)", "WARN " },
        { "broken.json", "invalid input: not a recognized connections file: EOF while parsing a value at line 1 column 8", "WARN " },
    };
    std::vector<std::string> expected;
    for (auto const& row : rows) {
        auto preview = preview_connections_import(m_state, file(row.file));
        ASSERT_TRUE(preview.is_error());
        EXPECT_EQ(preview.error().display(), row.display);
        auto imported = import_connections(m_state, file(row.file), std::nullopt);
        ASSERT_TRUE(imported.is_error());
        EXPECT_EQ(imported.error().display(), row.display);
        expected.push_back(fmt::format("{} [logging] preview_connections_import failed: {}", row.level, row.display));
        expected.push_back(fmt::format("{} [logging] import_connections failed: {}", row.level, row.display));
    }
    EXPECT_EQ(new_log_lines(), expected);
    EXPECT_EQ(m_state.connection_store->list_profiles().size(), 3u);
}

TEST_F(ProfileCommandsTest, PreviewWritesNoLineAndImportAnswersItsSummary)
{
    std::ofstream(file("export.json")) << R"({"type":"Velmora Connections","version":1,"connections":[)"
                                          R"({"name":"two","source":{"kind":"manual","host":"h","port":1}},{"name":"bad"}]})";
    auto preview = preview_connections_import(m_state, file("export.json"));
    ASSERT_FALSE(preview.is_error());
    EXPECT_EQ(write_json(preview.value()),
        R"([{"index":0,"name":"two","address":"h:1","warning":null,"error":null,"exists":true},)"
        R"({"index":1,"name":"","address":"","warning":null,"error":"\"bad\" can't be read: missing field `source`","exists":false}])");
    EXPECT_TRUE(new_log_lines().empty());

    auto imported = import_connections(m_state, file("export.json"), std::nullopt);
    ASSERT_FALSE(imported.is_error());
    EXPECT_EQ(write_json(imported.value()), R"({"imported":1,"errors":["\"bad\" can't be read: missing field `source`"],"warnings":[]})");
    EXPECT_EQ(m_state.connection_store->list_profiles().size(), 4u);
}

}
}

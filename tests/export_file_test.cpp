#include "profiles/export_file.h"

#include "foundation/json/writer.h"
#include "profiles/connection_store.h"
#include "support/files.h"
#include "support/memory_secret_store.h"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace velmora {
namespace {

using test_support::MemorySecretStore;
using test_support::read_file;
using test_support::TempFolder;

std::filesystem::path const fixtures = VELMORA_SOURCE_DIR "/tests/fixtures/profiles";

std::vector<ConnectionProfile> fixture_profiles()
{
    TempFolder folder;
    std::filesystem::copy_file(fixtures / "connections.json", folder.path() / "connections.json");
    auto store = load_connection_store(folder.path());
    EXPECT_FALSE(store.is_error());
    return store.is_error() ? std::vector<ConnectionProfile> {} : store.value()->list_profiles();
}

// The fixture's profiles: an OAuth 2 profile with a tunnel, "c1" with a password and no tunnel, "c2" without secrets.
constexpr std::string_view oauth_id = "4b0c7f53-2f5e-4d0a-9a51-0f3c1f9b7e21";

void store_fixture_secrets(MemorySecretStore& secrets)
{
    std::string const id(oauth_id);
    secrets.entries = {
        { id + ":oauth2-client-secret", "cs-z\u00fcrich" },
        // The profile says it has no password, so this one stays home.
        { id + ":password", "stale" },
        { id + ":ssh-key-passphrase", "kp" },
        { "c1:password", "pw \"quoted\"" },
        // No tunnel, yet asked for and exported.
        { "c1:ssh-password", "sp-no-tunnel" },
    };
}

unsigned permissions_of(std::filesystem::path const& path)
{
    struct stat attributes {};
    ::stat(path.c_str(), &attributes);
    return attributes.st_mode & 0777;
}

class BuildExportFileTest : public testing::Test {
protected:
    std::filesystem::path destination() const { return m_folder.path() / "export.json"; }

    TempFolder m_folder;
    MemorySecretStore m_secrets;
};

TEST_F(BuildExportFileTest, WithoutSecretsMatchesTheGoldenFileAndReadsNoSecret)
{
    store_fixture_secrets(m_secrets);
    auto exported = build_export_file(fixture_profiles(), false, m_secrets, destination());
    ASSERT_FALSE(exported.is_error()) << exported.error().display();
    EXPECT_EQ(exported.value(), 3u);
    EXPECT_EQ(read_file(destination()), read_file(fixtures / "export_without_secrets.json"));
    EXPECT_TRUE(m_secrets.calls.empty());
}

TEST_F(BuildExportFileTest, WithSecretsMatchesTheGoldenFileAndAsksInOrder)
{
    store_fixture_secrets(m_secrets);
    auto exported = build_export_file(fixture_profiles(), true, m_secrets, destination());
    ASSERT_FALSE(exported.is_error()) << exported.error().display();
    EXPECT_EQ(exported.value(), 3u);
    EXPECT_EQ(read_file(destination()), read_file(fixtures / "export_with_secrets.json"));

    std::string const id(oauth_id);
    using Operation = MemorySecretStore::Operation;
    std::vector<std::pair<Operation, std::string>> const expected {
        { Operation::Get, id + ":oauth2-client-secret" },
        { Operation::Get, id + ":ssh-password" },
        { Operation::Get, id + ":ssh-key-passphrase" },
        { Operation::Get, "c1:password" },
        { Operation::Get, "c1:ssh-password" },
        { Operation::Get, "c1:ssh-key-passphrase" },
        { Operation::Get, "c2:ssh-password" },
        { Operation::Get, "c2:ssh-key-passphrase" },
    };
    EXPECT_EQ(m_secrets.calls, expected);
}

TEST_F(BuildExportFileTest, NoProfilesWriteAnEmptyList)
{
    for (bool include_secrets : { false, true }) {
        auto exported = build_export_file({}, include_secrets, m_secrets, destination());
        ASSERT_FALSE(exported.is_error());
        EXPECT_EQ(exported.value(), 0u);
        EXPECT_EQ(read_file(destination()), "{\n  \"type\": \"Velmora Connections\",\n  \"version\": 1,\n  \"connections\": []\n}");
    }
}

TEST_F(BuildExportFileTest, AFileWithSecretsIsTheOwnersAloneAndReplacesTheOldOne)
{
    std::ofstream(destination()) << "an older, much longer export that must not survive in part";
    ::chmod(destination().c_str(), 0644);
    store_fixture_secrets(m_secrets);
    auto exported = build_export_file(fixture_profiles(), true, m_secrets, destination());
    ASSERT_FALSE(exported.is_error());
    EXPECT_EQ(permissions_of(destination()), 0600u);
    EXPECT_EQ(read_file(destination()), read_file(fixtures / "export_with_secrets.json"));
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.path()), std::filesystem::directory_iterator()), 1);
}

TEST_F(BuildExportFileTest, AFileWithoutSecretsReplacesTheOldContentInPlace)
{
    std::ofstream(destination()) << std::string(10000, 'x');
    auto exported = build_export_file(fixture_profiles(), false, m_secrets, destination());
    ASSERT_FALSE(exported.is_error());
    EXPECT_EQ(read_file(destination()), read_file(fixtures / "export_without_secrets.json"));
}

TEST_F(BuildExportFileTest, AFailingSecretReadWritesNothing)
{
    store_fixture_secrets(m_secrets);
    std::ofstream(destination()) << "earlier";
    m_secrets.fail(MemorySecretStore::Operation::Get, SecretKind::SshKeyPassphrase);
    auto exported = build_export_file(fixture_profiles(), true, m_secrets, destination());
    ASSERT_TRUE(exported.is_error());
    EXPECT_EQ(exported.error().display(), "secret store error: the keyring is locked");
    EXPECT_EQ(read_file(destination()), "earlier");
}

TEST_F(BuildExportFileTest, AFolderThatIsNotThereIsAnIoError)
{
    for (bool include_secrets : { false, true }) {
        auto exported = build_export_file(fixture_profiles(), include_secrets, m_secrets, m_folder.path() / "missing" / "export.json");
        ASSERT_TRUE(exported.is_error());
        EXPECT_EQ(exported.error().display(), "io error: No such file or directory");
    }
}

TEST(WriteFileEntryTest, ReadsBackAsTheSameSettingsWithItsSecrets)
{
    for (auto const& profile : fixture_profiles()) {
        ExportedSecrets const secrets { "cs", "pw", std::nullopt, "kp" };
        auto reader = JsonReader::from_value(write_file_entry(profile, secrets));
        auto read = read_file_entry(reader);
        ASSERT_FALSE(read.is_error()) << read.error().to_string();
        auto const& input = read.value();
        EXPECT_EQ(input.id, std::nullopt);
        EXPECT_EQ(input.name, profile.name);
        EXPECT_EQ(input.color, profile.color);
        EXPECT_EQ(input.environment, profile.environment);
        EXPECT_EQ(input.source, profile.source);
        EXPECT_EQ(input.auth, profile.auth);
        auto oauth2 = profile.oauth2;
        oauth2.has_secret = false;
        EXPECT_EQ(input.oauth2, oauth2);
        EXPECT_EQ(input.username, profile.username);
        EXPECT_EQ(input.tls, profile.tls);
        EXPECT_EQ(input.amqp, profile.amqp);
        EXPECT_EQ(input.ssh_tunnel, profile.ssh_tunnel);
        EXPECT_EQ(input.advanced, profile.advanced);
        EXPECT_EQ(input.oauth2_client_secret, "cs");
        EXPECT_EQ(input.password, "pw");
        EXPECT_EQ(input.ssh_password, std::nullopt);
        EXPECT_EQ(input.ssh_key_passphrase, "kp");
    }
}

// --- reading ---

std::string document_with(std::string_view connections)
{
    return fmt::format(R"({{"type":"Velmora Connections","version":1,"connections":{}}})", connections);
}

struct FileFault {
    std::string name;
    std::string text;
    std::string display;
};

void PrintTo(FileFault const& row, std::ostream* out) { *out << row.name; }

class ReadExportFileFaultTest : public testing::TestWithParam<FileFault> { };

TEST_P(ReadExportFileFaultTest, RefusesTheWholeFile)
{
    auto read = read_export_file(GetParam().text);
    ASSERT_TRUE(read.is_error());
    EXPECT_EQ(read.error().kind(), AppError::Kind::InvalidInput);
    EXPECT_EQ(read.error().display(), GetParam().display);
}

std::string const unrecognized = "invalid input: Unrecognized file (expected a Velmora connections export)";
std::string const not_recognized = "invalid input: not a recognized connections file: ";

INSTANTIATE_TEST_SUITE_P(Cases, ReadExportFileFaultTest,
    testing::Values(
        FileFault { "NotJson", "name,uri\nprod,http://x\n", not_recognized + "expected ident at line 1 column 2" },
        FileFault { "Empty", "", not_recognized + "EOF while parsing a value at line 1 column 0" },
        FileFault { "TrailingCharacters", document_with("[]") + " x", not_recognized + "trailing characters at line 1 column 61" },
        FileFault { "TopLevelArray", R"([{"type":"Velmora Connections"}])", unrecognized },
        FileFault { "NoType", R"({"version":1,"connections":[]})", unrecognized },
        FileFault { "TypeInOtherCase", R"({"type":"velmora connections","version":1,"connections":[]})", unrecognized },
        FileFault { "TypeNotAString", R"({"type":1,"version":1,"connections":[]})", unrecognized },
        FileFault { "NegativeVersion", R"({"type":"Velmora Connections","version":-1,"connections":[]})",
            not_recognized + "invalid value: integer `-1`, expected u32" },
        FileFault { "FractionalVersion", R"({"type":"Velmora Connections","version":1.0,"connections":[]})",
            not_recognized + "invalid type: floating point `1.0`, expected u32" },
        FileFault { "VersionTooLarge", R"({"type":"Velmora Connections","version":4294967296,"connections":[]})",
            not_recognized + "invalid value: integer `4294967296`, expected u32" },
        FileFault { "VersionAsText", R"({"type":"Velmora Connections","version":"1","connections":[]})",
            not_recognized + "invalid type: string \"1\", expected u32" },
        FileFault { "NoVersion", R"({"type":"Velmora Connections","connections":[]})", not_recognized + "missing field `version`" },
        FileFault { "NoConnections", R"({"type":"Velmora Connections","version":1})", not_recognized + "missing field `connections`" },
        FileFault { "ConnectionsAnObject", document_with("{}"), not_recognized + "invalid type: map, expected a sequence" },
        FileFault { "UrlForVersion", R"({"type":"Velmora Connections","version":"amqp://ops:s3cret@rabbit","connections":[]})",
            not_recognized + "invalid type: string \"amqp://***@rabbit\", expected u32" }),
    [](testing::TestParamInfo<FileFault> const& info) { return info.param.name; });

std::vector<std::string> outcomes(Result<std::vector<ImportCandidate>> const& read)
{
    std::vector<std::string> texts;
    for (auto const& candidate : read.value()) {
        if (auto const* entry = std::get_if<ReadableEntry>(&candidate))
            texts.push_back("ok " + entry->input.name + (entry->warning ? " warned" : ""));
        else
            texts.push_back(std::get<UnreadableEntry>(candidate).error);
    }
    return texts;
}

constexpr std::string_view source = R"("source":{"kind":"manual","host":"h","port":1})";

std::string entry(std::string_view name, std::string_view members = "")
{
    return fmt::format(R"({{"name":"{}",{}{}}})", name, source, members);
}

TEST(ReadExportFileTest, ReadsEachEntryOnItsOwn)
{
    struct Row {
        std::string connections;
        std::vector<std::string> outcomes;
    };
    Row const rows[] = {
        { "[]", {} },
        { "[" + entry("a") + R"(,{"name":"b"},)" + entry("c") + "]", { "ok a", "\"b\" can't be read: missing field `source`", "ok c" } },
        { "[" + entry("a") + R"(,{"name":7,"source":{"kind":"uri","uri":"x"}})" + "]",
            { "ok a", "\"Imported connection 2\" can't be read: invalid type: integer `7`, expected a string" } },
        { "[" + entry("a") + R"(,{"source":{"kind":"uri","uri":"x"}})" + "]", { "ok a", "\"Imported connection 2\" can't be read: missing field `name`" } },
        { R"(["s",5,true,null])",
            { "\"Imported connection 1\" can't be read: invalid type: string \"s\", expected struct FileEntry",
                "\"Imported connection 2\" can't be read: invalid type: integer `5`, expected struct FileEntry",
                "\"Imported connection 3\" can't be read: invalid type: boolean `true`, expected struct FileEntry",
                "\"Imported connection 4\" can't be read: invalid type: null, expected struct FileEntry" } },
        { R"([{"name":""}])", { "\"\" can't be read: missing field `source`" } },
        { "[" + entry("n", R"(,"oauth2":null)") + "," + entry("t", R"(,"sshTunnel":null)") + "]",
            { "\"n\" can't be read: invalid type: null, expected struct OAuth2Options", "ok t" } },
        { "[" + entry("e", R"(,"environment":"Production")") + "]",
            { "\"e\" can't be read: unknown variant `Production`, expected one of `production`, `staging`, `development`, `test`" } },
        // The first fault in key order counts, even before a missing name.
        { R"([{"color":5,"source":{}}])", { "\"Imported connection 1\" can't be read: invalid type: integer `5`, expected a string" } },
        // A mistyped secret is named by its kind, never quoted.
        { "[" + entry("s", R"(,"password":1234567)") + "," + entry("k", R"(,"sshKeyPassphrase":{"v":"hunter2"})") + "]",
            { "\"s\" can't be read: invalid type: integer, expected a string", "\"k\" can't be read: invalid type: map, expected a string" } },
        // A management URL put where the source object belongs is quoted without its user-info.
        { R"([{"name":"u","source":"https://ops:s3cret@rabbit:15671/"}])",
            { "\"u\" can't be read: invalid type: string \"https://***@rabbit:15671/\", expected internally tagged enum ConnectionSource" } },
        // Also when the password holds a blank or a quotation mark, which would end a URL in running text.
        { R"([{"name":"b","source":"https://ops:pa ss\"w`d@rabbit/"},{"name":"k","source":{"kind":"amqp://ops:pa ss@rabbit"}}])",
            { "\"b\" can't be read: invalid type: string \"https://***@rabbit/\", expected internally tagged enum ConnectionSource",
                "\"k\" can't be read: unknown variant `amqp://***@rabbit`, expected `uri` or `manual`" } },
        // The positional form: at least up to `source`, at most fifteen values.
        { R"([["p",null,"test",{"kind":"uri","uri":"x"}],["q",null,"test"]])",
            { "ok p", "\"Imported connection 2\" can't be read: invalid length 3, expected struct FileEntry with 15 elements" } },
    };
    for (auto const& row : rows) {
        auto read = read_export_file(document_with(row.connections));
        ASSERT_FALSE(read.is_error()) << row.connections << ": " << read.error().display();
        EXPECT_EQ(outcomes(read), row.outcomes) << row.connections;
    }
}

TEST(ReadExportFileTest, AnyU32VersionAndExtraTopLevelKeysAreAccepted)
{
    for (auto const* text : { R"({"type":"Velmora Connections","version":7,"connections":[]})",
             R"({"connections":[],"extra":{"x":1},"version":4294967295,"type":"Velmora Connections"})" }) {
        auto read = read_export_file(text);
        ASSERT_FALSE(read.is_error()) << text;
        EXPECT_TRUE(read.value().empty());
    }
}

TEST(ReadExportFileTest, NameAndSourceAloneTakeEveryDefaultAndSavedProfileKeysAreSkipped)
{
    auto read = read_export_file(document_with(
        "[" + entry("n", R"(,"id":"4b0c7f53-2f5e-4d0a-9a51-0f3c1f9b7e21","hasPassword":true,"createdAt":"1","updatedAt":"2")") + "]"));
    ASSERT_FALSE(read.is_error());
    ASSERT_EQ(read.value().size(), 1u);
    auto const& candidate = std::get<ReadableEntry>(read.value()[0]);
    ConnectionProfileInput expected;
    expected.name = "n";
    expected.source = ManualSource { "h", 1 };
    EXPECT_EQ(candidate.input, expected);
    EXPECT_EQ(candidate.warning, std::nullopt);
}

TEST(ReadExportFileTest, TheGoldenExportsReadBackWithTheirSecrets)
{
    auto without = read_export_file(read_file(fixtures / "export_without_secrets.json"));
    auto with = read_export_file(read_file(fixtures / "export_with_secrets.json"));
    ASSERT_FALSE(without.is_error());
    ASSERT_FALSE(with.is_error());
    ASSERT_EQ(with.value().size(), 3u);
    EXPECT_EQ(outcomes(with), (std::vector<std::string> { "ok Z\u00fcrich \"prod\" / eu", "ok local", "ok tunnel \u0001 no key" }));
    auto const& first = std::get<ReadableEntry>(with.value()[0]).input;
    EXPECT_EQ(first.oauth2_client_secret, "cs-z\u00fcrich");
    EXPECT_EQ(first.password, std::nullopt);
    EXPECT_EQ(first.ssh_key_passphrase, "kp");
    auto const& second = std::get<ReadableEntry>(with.value()[1]).input;
    EXPECT_EQ(second.password, "pw \"quoted\"");
    EXPECT_EQ(second.ssh_password, "sp-no-tunnel");
    for (auto const& candidate : without.value()) {
        auto const& input = std::get<ReadableEntry>(candidate).input;
        EXPECT_FALSE(input.password || input.oauth2_client_secret || input.ssh_password || input.ssh_key_passphrase);
    }
}

}
}

// The profile commands through the real start-up and dispatcher (velmora-invoke as a child process), with the
// encrypted secret file the start-up chooses when there is no session bus.
#include "foundation/json/reader.h"
#include "foundation/json/writer.h"
#include "support/files.h"
#include "support/invoke_session.h"
#include "support/json_text.h"

#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>

namespace velmora {
namespace {

using test_support::InvokeSession;
using test_support::lines_of;
using test_support::parse;
using test_support::read_file;
using test_support::TempFolder;
using test_support::without_time_stamp;

// The answer's result; a failed call fails the test.
JsonValue ok(JsonValue const& answer)
{
    auto const* result = answer.is_object() ? answer.as_object().find("ok") : nullptr;
    EXPECT_NE(result, nullptr) << write_json(answer);
    return result ? *result : JsonValue();
}

// The answer's error text; a successful call fails the test.
std::string error(JsonValue const& answer)
{
    auto const* text = answer.is_object() ? answer.as_object().find("error") : nullptr;
    EXPECT_TRUE(text && text->is_string()) << write_json(answer);
    return text && text->is_string() ? text->as_string() : "";
}

JsonValue const& member(JsonValue const& object, std::string_view key)
{
    static JsonValue const missing;
    auto const* found = object.is_object() ? object.as_object().find(key) : nullptr;
    return found ? *found : missing;
}

std::string text_of(JsonValue const& value)
{
    return value.is_string() ? value.as_string() : write_json(value);
}

JsonValue manual_source(std::string_view host = "rabbit", unsigned port = 15672)
{
    return JsonValue::object({ { "kind", "manual" }, { "host", host }, { "port", port } });
}

JsonValue tunnel()
{
    return JsonValue::object({ { "enabled", true }, { "host", "bastion" }, { "port", 22 }, { "username", "jump" }, { "authMethod", "private_key" },
        { "privateKeyPath", "/keys/id" }, { "privateKeyHasPassphrase", false } });
}

// A profile input with a name and a manual source, plus the given members.
JsonValue input(std::string_view name, std::initializer_list<std::pair<std::string, JsonValue>> members = {})
{
    JsonObject object;
    object.set("name", name);
    object.set("source", manual_source());
    for (auto const& [key, value] : members)
        object.set(key, value);
    return JsonValue::object({ { "input", JsonValue(std::move(object)) } });
}

class ProfileCommandsInvokeTest : public testing::Test {
protected:
    std::filesystem::path data() const { return m_data.path() / "com.tarnweld.velmora"; }
    std::filesystem::path logs() const { return m_state.path() / "com.tarnweld.velmora" / "logs"; }
    std::filesystem::path outside(std::string_view name) const { return m_outside.path() / name; }

    InvokeSession& session()
    {
        if (!m_session)
            m_session = std::make_unique<InvokeSession>(m_data.path(), m_state.path());
        return *m_session;
    }

    JsonValue call(std::string_view command, JsonValue arguments = JsonObject()) { return session().call(command, std::move(arguments)); }

    std::string save(JsonValue const& arguments)
    {
        return text_of(member(ok(call("save_connection_profile", arguments)), "id"));
    }

    JsonValue profile(std::string_view id) { return ok(call("get_connection_profile", JsonValue::object({ { "id", id } }))); }

    // The entries of an export made with secrets, keyed by name.
    std::map<std::string, JsonValue> exported_with_secrets()
    {
        auto const path = outside("with-secrets.json");
        ok(call("export_connections", JsonValue::object({ { "destPath", path.string() }, { "includeSecrets", true } })));
        std::map<std::string, JsonValue> entries;
        auto const document = parse(read_file(path));
        for (auto const& entry : member(document, "connections").as_array())
            entries[member(entry, "name").as_string()] = entry;
        return entries;
    }

    std::vector<std::string> log_lines()
    {
        session().finish();
        std::vector<std::string> lines;
        for (auto const& line : lines_of(read_file(logs() / "velmora.log")))
            lines.push_back(without_time_stamp(line).substr(1));
        return lines;
    }

    std::vector<std::string> saved_names()
    {
        std::vector<std::string> names;
        auto const summaries = ok(call("list_connection_profiles"));
        for (auto const& summary : summaries.as_array())
            names.push_back(member(summary, "name").as_string());
        return names;
    }

    TempFolder m_data;
    TempFolder m_state;
    TempFolder m_outside;
    std::unique_ptr<InvokeSession> m_session;
};

std::size_t count_of(std::string_view text, std::string_view needle)
{
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

std::regex const uuid_v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

TEST_F(ProfileCommandsInvokeTest, SaveAnswersTheSummaryAndAnUpdateKeepsCreatedAtAndPlace)
{
    std::filesystem::create_directories(data());
    std::ofstream(data() / "connections.json") << R"([{"id":"old","name":"old","source":{"kind":"manual","host":"h","port":1},)"
                                                   R"("hasPassword":true,"createdAt":"1000","updatedAt":"1000"}])";
    auto const summary = ok(call("save_connection_profile",
        input("new", { { "color", "#1e9aa6" }, { "environment", "production" }, { "source", JsonValue::object({ { "kind", "uri" }, { "uri", " https://ops@rabbit:15671/api?x=1 " } }) } })));
    auto const id = text_of(member(summary, "id"));
    EXPECT_TRUE(std::regex_match(id, uuid_v4)) << id;
    EXPECT_EQ(write_json(summary),
        fmt::format(R"({{"id":"{}","name":"new","color":"#1e9aa6","environment":"production","summary":"https://rabbit:15671/api","readOnly":false,"typedConfirmation":true}})", id));
    auto const created = profile(id);
    EXPECT_EQ(member(created, "createdAt"), member(created, "updatedAt"));
    EXPECT_EQ(text_of(member(created, "username")), "ops");
    EXPECT_EQ(text_of(member(member(created, "source"), "uri")), "https://rabbit:15671/api?x=1");
    EXPECT_EQ(member(created, "hasPassword"), JsonValue(false));

    save(input("renamed", { { "id", "old" } }));
    auto const updated = profile("old");
    EXPECT_EQ(text_of(member(updated, "createdAt")), "1000");
    EXPECT_GT(std::stoll(text_of(member(updated, "updatedAt"))), 1000);
    EXPECT_EQ(member(updated, "hasPassword"), JsonValue(true));
    EXPECT_EQ(saved_names(), (std::vector<std::string> { "renamed", "new" }));

    auto const lines = log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), fmt::format("INFO  [commands] saved connection \"new\" ({}) at https://rabbit:15671; password saved: no", id)), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "INFO  [commands] saved connection \"renamed\" (old) at http://rabbit:15672; password saved: yes"), lines.end());
}

TEST_F(ProfileCommandsInvokeTest, EachSecretKindIsStoredAndOnlyItsFlagIsSaved)
{
    struct Row {
        std::string name;
        JsonValue arguments;
        std::string flags;
        std::string secrets;
    };
    auto const url = JsonValue::object({ { "kind", "uri" }, { "uri", "http://ops:url%40pw@rabbit/" } });
    Row const rows[] = {
        { "password", input("password", { { "password", "pw" } }), "true false none", R"({"password":"pw"})" },
        { "url", input("url", { { "source", url } }), "true false none", R"({"password":"url@pw"})" },
        { "client", input("client", { { "oauth2ClientSecret", "cs" } }), "false true none", R"({"oauth2ClientSecret":"cs"})" },
        { "ssh", input("ssh", { { "sshTunnel", tunnel() }, { "sshPassword", "sp" } }), "false false false", R"({"sshPassword":"sp"})" },
        { "passphrase", input("passphrase", { { "sshTunnel", tunnel() }, { "sshKeyPassphrase", "kp" } }), "false false true", R"({"sshKeyPassphrase":"kp"})" },
        { "no tunnel", input("no tunnel", { { "sshPassword", "sp" }, { "sshKeyPassphrase", "kp" } }), "false false none", "{}" },
    };
    std::map<std::string, std::string> ids;
    for (auto const& row : rows)
        ids[row.name] = save(row.arguments);
    auto const exported = exported_with_secrets();
    for (auto const& row : rows) {
        auto const saved = profile(ids[row.name]);
        auto const& ssh = member(saved, "sshTunnel");
        auto const flags = fmt::format("{} {} {}", write_json(member(saved, "hasPassword")), write_json(member(member(saved, "oauth2"), "hasSecret")),
            ssh.is_null() ? "none" : write_json(member(ssh, "privateKeyHasPassphrase")));
        EXPECT_EQ(flags, row.flags) << row.name;
        JsonObject secrets;
        for (auto const* key : { "password", "oauth2ClientSecret", "sshPassword", "sshKeyPassphrase" }) {
            if (auto const& value = member(exported.at(row.name), key); !value.is_null())
                secrets.set(key, value);
        }
        EXPECT_EQ(write_json(secrets), row.secrets) << row.name;
    }
}

TEST_F(ProfileCommandsInvokeTest, AnEmptyPasswordReplacesTheOldOneAndLeavingItOutKeepsIt)
{
    auto const id = save(input("p", { { "password", "first" }, { "oauth2ClientSecret", "cs" } }));
    save(input("p", { { "id", id }, { "password", "" }, { "oauth2ClientSecret", "" } }));
    auto exported = exported_with_secrets();
    EXPECT_EQ(write_json(member(exported["p"], "password")), R"("")");
    // An empty client secret is no secret: the stored one stays.
    EXPECT_EQ(write_json(member(exported["p"], "oauth2ClientSecret")), R"("cs")");
    save(input("p", { { "id", id }, { "password", nullptr } }));
    EXPECT_EQ(member(profile(id), "hasPassword"), JsonValue(true));
    EXPECT_EQ(write_json(member(exported_with_secrets()["p"], "password")), R"("")");
}

TEST_F(ProfileCommandsInvokeTest, DeleteRemovesTheProfileAndEverySecret)
{
    auto const id = save(input("doomed", { { "password", "pw" }, { "oauth2ClientSecret", "cs" }, { "sshTunnel", tunnel() }, { "sshPassword", "sp" }, { "sshKeyPassphrase", "kp" } }));
    EXPECT_NE(read_file(data() / "secrets.enc.json").find(id), std::string::npos);
    EXPECT_TRUE(ok(call("delete_connection_profile", JsonValue::object({ { "id", id } }))).is_null());
    EXPECT_TRUE(saved_names().empty());
    EXPECT_EQ(read_file(data() / "connections.json"), "[]");
    // The encrypted file keeps its entries under "{id}:{kind}": none is left for the id.
    EXPECT_EQ(read_file(data() / "secrets.enc.json").find(id), std::string::npos);
    EXPECT_EQ(error(call("delete_connection_profile", JsonValue::object({ { "id", id } }))), "not found: connection profile " + id);

    // The same id saved anew is a new profile without any of the old secrets.
    save(input("doomed", { { "id", id }, { "auth", "oauth2" }, { "oauth2", JsonValue::object({ { "issuer", "i" }, { "clientId", "c" }, { "hasSecret", true } }) } }));
    auto const exported = exported_with_secrets();
    EXPECT_EQ(write_json(exported.at("doomed")).find("\"cs\""), std::string::npos);
    for (auto const* key : { "password", "oauth2ClientSecret", "sshPassword", "sshKeyPassphrase" })
        EXPECT_TRUE(member(exported.at("doomed"), key).is_null()) << key;

    auto const lines = log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "INFO  [commands] deleted connection " + id), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WARN  [logging] delete_connection_profile failed: not found: connection profile " + id), lines.end());
}

TEST_F(ProfileCommandsInvokeTest, ExportWritesTheFileWithOrWithoutSecrets)
{
    save(input("a", { { "password", "pw-a" } }));
    save(input("b"));
    auto const without = outside("without.json");
    auto const with = outside("with.json");
    EXPECT_EQ(write_json(ok(call("export_connections", JsonValue::object({ { "destPath", without.string() }, { "includeSecrets", false } })))), R"({"exported":2})");
    EXPECT_EQ(write_json(ok(call("export_connections", JsonValue::object({ { "destPath", with.string() }, { "includeSecrets", true } })))), R"({"exported":2})");
    EXPECT_EQ(read_file(without).find("pw-a"), std::string::npos);
    EXPECT_NE(read_file(with).find("\"password\": \"pw-a\""), std::string::npos);
    struct stat attributes {};
    ASSERT_EQ(::stat(with.c_str(), &attributes), 0);
    EXPECT_EQ(attributes.st_mode & 0777, 0600u);
    // Both read back as the same two entries.
    auto const preview = ok(call("preview_connections_import", JsonValue::object({ { "srcPath", without.string() } })));
    EXPECT_EQ(write_json(preview), write_json(ok(call("preview_connections_import", JsonValue::object({ { "srcPath", with.string() } })))));
    EXPECT_EQ(preview.as_array().size(), 2u);

    EXPECT_EQ(error(call("export_connections", JsonValue::object({ { "destPath", outside("none/x.json").string() }, { "includeSecrets", false } }))),
        "io error: No such file or directory");
    EXPECT_EQ(error(call("export_connections", JsonValue::object({ { "destPath", without.string() } }))),
        "command export_connections missing required key includeSecrets");
    auto const lines = log_lines();
    for (auto const* line : { "INFO  [commands] exported 2 connections; secrets included: no", "INFO  [commands] exported 2 connections; secrets included: yes",
             "ERROR [logging] export_connections failed: io error: No such file or directory" })
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

std::string export_file(std::string_view connections)
{
    return fmt::format(R"({{"type":"Velmora Connections","version":1,"connections":[{}]}})", connections);
}

TEST_F(ProfileCommandsInvokeTest, PreviewShowsEveryEntryAndWhichNamesAreTaken)
{
    save(input("prod"));
    std::ofstream(outside("file.json")) << export_file(R"({"name":"prod","source":{"kind":"uri","uri":"https://ops:s3cret@rabbit:15671/?x"}},)"
                                                      R"({"name":"Prod","source":{"kind":"manual","host":"10.0.0.1","port":5672}},)"
                                                      R"({"name":"no source"},7)");
    auto const preview = ok(call("preview_connections_import", JsonValue::object({ { "srcPath", outside("file.json").string() } })));
    EXPECT_EQ(write_json(preview),
        R"([{"index":0,"name":"prod","address":"https://***@rabbit:15671/","warning":null,"error":null,"exists":true},)"
        R"({"index":1,"name":"Prod","address":"10.0.0.1:5672","warning":null,"error":null,"exists":false},)"
        R"({"index":2,"name":"","address":"","warning":null,"error":"\"no source\" can't be read: missing field `source`","exists":false},)"
        R"({"index":3,"name":"","address":"","warning":null,"error":"\"Imported connection 4\" can't be read: invalid type: integer `7`, expected struct FileEntry","exists":false}])");

    std::ofstream(outside("other.json")) << R"({"type":"Other Connections","version":1,"connections":[]})";
    EXPECT_EQ(error(call("preview_connections_import", JsonValue::object({ { "srcPath", outside("other.json").string() } }))),
        "invalid input: Unrecognized file (expected a Velmora connections export)");
    EXPECT_EQ(error(call("preview_connections_import", JsonValue::object({ { "srcPath", outside("missing.json").string() } }))),
        "io error: No such file or directory");
    EXPECT_EQ(saved_names(), (std::vector<std::string> { "prod" }));
    auto const lines = log_lines();
    for (auto const* line : { "WARN  [logging] preview_connections_import failed: invalid input: Unrecognized file (expected a Velmora connections export)",
             "ERROR [logging] preview_connections_import failed: io error: No such file or directory" })
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

TEST_F(ProfileCommandsInvokeTest, ImportTakesAllOrTheChosenEntriesAsNewProfiles)
{
    save(input("a"));
    std::ofstream(outside("file.json")) << export_file(R"({"name":"a","source":{"kind":"manual","host":"h","port":1},"password":"imported-pw"},)"
                                                      R"({"name":"broken"},)"
                                                      R"({"name":"c","source":{"kind":"uri","uri":"http://u:p@h/"}})");
    auto const source = outside("file.json").string();
    struct Row {
        JsonValue selected;
        std::string answer;
        std::vector<std::string> added;
    };
    Row const rows[] = {
        { JsonValue(), R"({"imported":2,"errors":["\"broken\" can't be read: missing field `source`"],"warnings":[]})", { "a", "c" } },
        { JsonValue(JsonArray { 2, 2, 9 }), R"({"imported":1,"errors":[],"warnings":[]})", { "c" } },
        { JsonValue(JsonArray {}), R"({"imported":0,"errors":[],"warnings":[]})", {} },
    };
    std::vector<std::string> expected_names { "a" };
    for (auto const& row : rows) {
        JsonObject arguments;
        arguments.set("srcPath", source);
        if (!row.selected.is_null())
            arguments.set("selected", row.selected);
        EXPECT_EQ(write_json(ok(call("import_connections", JsonValue(std::move(arguments))))), row.answer);
        expected_names.insert(expected_names.end(), row.added.begin(), row.added.end());
        EXPECT_EQ(saved_names(), expected_names);
    }
    // A null selection is no selection; importing again duplicates.
    EXPECT_EQ(write_json(ok(call("import_connections", JsonValue::object({ { "srcPath", source }, { "selected", nullptr } })))),
        R"({"imported":2,"errors":["\"broken\" can't be read: missing field `source`"],"warnings":[]})");
    EXPECT_EQ(saved_names(), (std::vector<std::string> { "a", "a", "c", "c", "a", "c" }));

    auto const summaries = ok(call("list_connection_profiles")).as_array();
    auto const imported = profile(text_of(member(summaries[1], "id")));
    EXPECT_EQ(member(imported, "hasPassword"), JsonValue(true));
    // Both imports of "a" took the file's password into the secret store.
    exported_with_secrets();
    auto const with_secrets = read_file(outside("with-secrets.json"));
    EXPECT_EQ(count_of(with_secrets, "\"password\": \"imported-pw\""), 2u);
    auto const from_url = profile(text_of(member(summaries[2], "id")));
    EXPECT_EQ(text_of(member(member(from_url, "source"), "uri")), "http://h/");
    EXPECT_EQ(text_of(member(from_url, "username")), "u");

    EXPECT_EQ(error(call("import_connections", JsonValue::object({ { "srcPath", source }, { "selected", JsonArray { -1 } } }))),
        "invalid args `selected` for command `import_connections`: invalid value: integer `-1`, expected u64");
    auto const lines = log_lines();
    for (auto const* line : { "INFO  [commands] imported 2 connections, 1 skipped with errors, 0 with warnings",
             "WARN  [commands] import error: \"broken\" can't be read: missing field `source`",
             "INFO  [commands] imported 0 connections, 0 skipped with errors, 0 with warnings" })
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

// Every command of the profile set, run with profiles holding each kind of secret, leaves no secret text
// anywhere but in the secret store's own files and in an export the user asked to carry secrets.
TEST_F(ProfileCommandsInvokeTest, NoSecretReachesTheProfileFileTheLogAnAnswerOrAnExportWithoutSecrets)
{
    std::string const password = "Hunter2-password-9f3";
    std::string const ssh_password = "Kestrel-sshpw-41c";
    std::string const passphrase = "Wombat-passphrase-7d2";
    std::string const client_secret = "Quokka-client-secret-e5a";
    std::string const url_password = "Narwhal@url-pw-03b";
    std::string const url_password_encoded = "Narwhal%40url-pw-03b";
    std::string const refused_password = "Otter-refused-save-1aa";
    std::string const listed_password = "Ibis-in-a-list-77";
    std::string const entry_url_password = "Gecko-url-in-entry-5";
    // A blank ends a URL in running text; in a quoted value it must not end the masking.
    std::string const blank_url_password = "Heron pw-6c";
    std::vector<std::string> const secrets { password, ssh_password, passphrase, client_secret, url_password, url_password_encoded,
        refused_password, listed_password, entry_url_password, blank_url_password };

    auto const oauth2 = JsonValue::object({ { "issuer", "https://idp/realms/ops" }, { "clientId", "velmora" }, { "scope", nullptr }, { "hasSecret", false } });
    auto const all = save(input("all kinds", { { "auth", "oauth2" }, { "oauth2", oauth2 }, { "oauth2ClientSecret", client_secret }, { "password", password },
        { "sshTunnel", tunnel() }, { "sshPassword", ssh_password }, { "sshKeyPassphrase", passphrase } }));
    auto const url = save(input("in the url", { { "source", JsonValue::object({ { "kind", "uri" }, { "uri", "https://ops:" + url_password_encoded + "@rabbit:15671/" } }) } }));
    error(call("save_connection_profile", input("refused", { { "color", "teal" }, { "password", refused_password } })));
    error(call("save_connection_profile", input("mistyped", { { "password", JsonArray { listed_password } } })));
    error(call("save_connection_profile", input("url as source", { { "source", "https://ops:" + blank_url_password + "\"@rabbit/" } })));
    save(input("all kinds, renamed", { { "id", all }, { "auth", "oauth2" }, { "oauth2", oauth2 }, { "sshTunnel", tunnel() } }));
    ok(call("list_connection_profiles"));
    profile(all);
    profile(url);

    auto const with = outside("with.json");
    auto const without = outside("without.json");
    ok(call("export_connections", JsonValue::object({ { "destPath", with.string() }, { "includeSecrets", true } })));
    ok(call("export_connections", JsonValue::object({ { "destPath", without.string() }, { "includeSecrets", false } })));
    std::ofstream(outside("odd.json")) << export_file(R"({"name":"odd","source":"https://ops:)" + entry_url_password + R"(@rabbit/"},)"
                                                      + R"({"name":"odder","source":{"kind":"https://ops:)" + blank_url_password + R"(@rabbit/"}})");
    for (auto const& file : { with, without, outside("odd.json") }) {
        ok(call("preview_connections_import", JsonValue::object({ { "srcPath", file.string() } })));
        ok(call("import_connections", JsonValue::object({ { "srcPath", file.string() } })));
    }
    ok(call("delete_connection_profile", JsonValue::object({ { "id", url } })));
    error(call("delete_connection_profile", JsonValue::object({ { "id", url } })));
    ASSERT_EQ(session().finish(), 0);

    // The secrets did travel where they belong.
    auto const carried = read_file(with);
    for (auto const& secret : { password, ssh_password, passphrase, client_secret, url_password })
        EXPECT_NE(carried.find(secret), std::string::npos) << secret;

    std::vector<std::pair<std::string, std::string>> places { { "answers", session().output() }, { without.string(), read_file(without) } };
    for (auto const& folder : { data(), logs() }) {
        for (auto const& entry : std::filesystem::recursive_directory_iterator(folder)) {
            auto const name = entry.path().filename();
            if (entry.is_regular_file() && name != "secret.key" && name != "secrets.enc.json")
                places.emplace_back(entry.path().string(), read_file(entry.path()));
        }
    }
    EXPECT_TRUE(std::any_of(places.begin(), places.end(), [](auto const& place) { return place.first.ends_with("connections.json"); }));
    for (auto const& [place, content] : places) {
        for (auto const& secret : secrets)
            EXPECT_EQ(content.find(secret), std::string::npos) << secret << " found in " << place;
    }
}

TEST_F(ProfileCommandsInvokeTest, BadArgumentsAreRefusedBeforeAnythingRuns)
{
    struct Row {
        std::string command;
        JsonValue arguments;
        std::string error;
    };
    Row const rows[] = {
        { "save_connection_profile", JsonObject(), "command save_connection_profile missing required key input" },
        { "save_connection_profile", JsonValue::object({ { "input", JsonObject() } }),
            "invalid args `input` for command `save_connection_profile`: missing field `name`" },
        { "save_connection_profile", input("n", { { "sshKeyPassphrase", 314159 } }),
            "invalid args `input` for command `save_connection_profile`: invalid type: integer, expected a string" },
        { "save_connection_profile", input("n", { { "color", "#12345" } }),
            "invalid input: connection color must be a #RRGGBB hex value, got \"#12345\"" },
        { "delete_connection_profile", JsonObject(), "command delete_connection_profile missing required key id" },
        { "preview_connections_import", JsonValue::object({ { "srcPath", 5 } }),
            "invalid args `srcPath` for command `preview_connections_import`: invalid type: integer `5`, expected a string" },
        { "import_connections", JsonObject(), "command import_connections missing required key srcPath" },
        { "import_connections", JsonValue::object({ { "srcPath", "x" }, { "selected", "all" } }),
            "invalid args `selected` for command `import_connections`: invalid type: string \"all\", expected a sequence" },
    };
    for (auto const& row : rows)
        EXPECT_EQ(error(call(row.command, row.arguments)), row.error) << row.command;
    EXPECT_TRUE(saved_names().empty());
    EXPECT_FALSE(std::filesystem::exists(data() / "connections.json"));
}

}
}

#include "commands/dispatch.h"

#include "foundation/json/reader.h"
#include "foundation/json/writer.h"
#include "profiles/connection_store.h"
#include "profiles/models/connection_profile.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/memory_secret_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

using namespace velmora;
using namespace velmora::test_support;

namespace {

class DispatchTest : public ::testing::Test {
protected:
    struct Call {
        bool handled;
        std::shared_ptr<RecordingResponder> responder;
    };

    Call dispatch(std::string command, std::string_view arguments = "{}")
    {
        auto parsed = parse_json(arguments);
        EXPECT_FALSE(parsed.is_error()) << arguments;
        auto responder = std::make_shared<RecordingResponder>();
        Invocation invocation { std::move(command), parsed.is_error() ? JsonValue() : parsed.release_value(), responder };
        bool const handled = dispatch_command(m_app, m_registry, invocation);
        return { handled, responder };
    }

    // The answer of a handled call, as "resolved: <json>" or "rejected: <json>".
    static std::string answer_of(Call const& call)
    {
        EXPECT_TRUE(call.handled);
        auto answer = call.responder->wait();
        if (!answer)
            return "no answer";
        return (answer->kind == Answer::Kind::Rejected ? "rejected: " : "resolved: ") + write_json(answer->value);
    }

    std::string json_string(std::string const& text) { return write_json(JsonValue(text)); }

    LogCapture m_log;
    TempFolder m_files;
    FakeApp m_app { nullptr, 1 };
    StateRegistry m_registry { make_state(m_files.path()), std::make_shared<SidebarLayoutStore>(SidebarLayoutStore { m_files.path() / "sidebar_layout.json" }) };

private:
    static std::shared_ptr<AppState> make_state(std::filesystem::path const& data_folder)
    {
        auto state = std::make_shared<AppState>();
        auto store = load_connection_store(data_folder);
        EXPECT_FALSE(store.is_error());
        if (!store.is_error())
            state->connection_store = store.release_value();
        return state;
    }
};

TEST_F(DispatchTest, MatchesNamesByteForByte)
{
    char const* const unknown[] = {
        "Read_text_file", "READ_TEXT_FILE", "read_text_file ", " read_text_file", "read_text_file\n", "read_text_fil", "",
        "Mgmt", "mgmt ", "List_connection_profiles", "list_connection_profiles ", "Save_connection_profile", "import_connections ",
    };
    for (auto const* name : unknown) {
        auto call = dispatch(name, R"({"path":"/nonexistent"})");
        EXPECT_FALSE(call.handled) << '"' << name << '"';
        EXPECT_EQ(call.responder->answer_count(), 0u) << name;
    }
    auto embedded_nul = dispatch(std::string("read_text_file\0", 15), R"({"path":"/nonexistent"})");
    EXPECT_FALSE(embedded_nul.handled);
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(DispatchTest, RejectsUnreadableArgumentsWithoutRunningOrLogging)
{
    auto const target = (m_files.path() / "out.txt").string();
    struct Row {
        std::string command;
        std::string arguments;
        std::string expected;
    };
    Row const rows[] = {
        { "read_text_file", "{}", "command read_text_file missing required key path" },
        { "read_text_file", R"({"path":null})", "invalid args `path` for command `read_text_file`: invalid type: null, expected a string" },
        // The first key in the command's own order decides.
        { "write_text_file", "{}", "command write_text_file missing required key path" },
        { "write_text_file", R"({"contents":5})", "command write_text_file missing required key path" },
        { "write_text_file", R"({"path":7})", "invalid args `path` for command `write_text_file`: invalid type: integer `7`, expected a string" },
        { "write_text_file", R"({"path":")" + target + R"("})", "command write_text_file missing required key contents" },
        { "write_text_file", R"({"path":")" + target + R"(","contents":null})", "invalid args `contents` for command `write_text_file`: invalid type: null, expected a string" },
        { "save_sidebar_layout", "{}", "command save_sidebar_layout missing required key layout" },
        { "remember_window_size", R"({"height":900})", "command remember_window_size missing required key width" },
        { "remember_window_size", R"({"width":"1400","height":900})", "invalid args `width` for command `remember_window_size`: invalid type: string \"1400\", expected f64" },
        { "remember_window_size", R"({"width":1400,"height":null})", "invalid args `height` for command `remember_window_size`: invalid type: null, expected f64" },
    };
    for (auto const& row : rows) {
        auto call = dispatch(row.command, row.arguments);
        EXPECT_EQ(answer_of(call), "rejected: " + json_string(row.expected)) << row.command << " " << row.arguments;
    }
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(m_files.path() / "sidebar_layout.json"));
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(DispatchTest, TaskCommandsAnswerFromTheRuntime)
{
    // With the only worker held, a task command cannot have answered by the time dispatch returns.
    std::promise<void> release;
    m_app.runtime().spawn([held = release.get_future().share()] { held.wait(); });

    auto call = dispatch("get_sidebar_layout");
    EXPECT_TRUE(call.handled);
    EXPECT_EQ(call.responder->answer_count(), 0u);
    release.set_value();
    EXPECT_EQ(answer_of(call), "resolved: null");
    EXPECT_EQ(call.responder->answer_count(), 1u);
}

TEST_F(DispatchTest, AnswersResultsAsJsonAndFailuresWithTheirDisplayText)
{
    auto const path = (m_files.path() / "note.txt").string();
    EXPECT_EQ(answer_of(dispatch("write_text_file", R"({"path":")" + path + R"(","contents":"héllo\n"})")), "resolved: null");
    EXPECT_EQ(answer_of(dispatch("read_text_file", R"({"path":")" + path + R"("})")), "resolved: " + json_string("héllo\n"));
    EXPECT_EQ(answer_of(dispatch("read_text_file", R"({"path":")" + path + R"(.missing"})")),
        "rejected: " + json_string("io error: No such file or directory"));
    EXPECT_EQ(m_log.lines(), std::vector<std::string> { "ERROR [logging] read_text_file failed: io error: No such file or directory" });
}

TEST_F(DispatchTest, RememberWindowSizeNeverLogsAndOpenLogDirAlwaysReportsItsFailure)
{
    TempFolder state_home;
    ScopedEnvironment data("XDG_DATA_HOME", m_files.path().string());
    ScopedEnvironment state("XDG_STATE_HOME", state_home.path().string());
    auto const logs = state_home.path() / "com.tarnweld.velmora" / "logs";

    EXPECT_EQ(answer_of(dispatch("remember_window_size", R"({"width":899.5,"height":700})")),
        "rejected: " + json_string("invalid input: window size 899.5x700"));
    EXPECT_EQ(answer_of(dispatch("remember_window_size", R"({"width":900,"height":600})")), "resolved: null");
    EXPECT_EQ(read_file(m_files.path() / "com.tarnweld.velmora" / "window-size.json"), R"({"width":900.0,"height":600.0})");
    {
        ScopedEnvironment no_data_home("XDG_DATA_HOME", std::nullopt);
        ScopedEnvironment no_home("HOME", std::nullopt);
        EXPECT_EQ(answer_of(dispatch("remember_window_size", R"({"width":1400,"height":900})")),
            "rejected: " + json_string("invalid input: unknown path"));
    }
    EXPECT_TRUE(m_log.lines().empty());

    EXPECT_EQ(answer_of(dispatch("open_log_dir")), "resolved: null");
    EXPECT_EQ(m_app.opened, std::vector<std::string> { logs.string() });
    EXPECT_TRUE(m_log.lines().empty());
    m_app.refuse_open = true;
    auto const failure = fmt::format("io error: couldn't open the logs folder ({}): no opener for folders", logs.string());
    EXPECT_EQ(answer_of(dispatch("open_log_dir")), "rejected: " + json_string(failure));
    EXPECT_EQ(m_log.lines(), std::vector<std::string> { "ERROR [logging] open_log_dir failed: " + failure });
}

TEST_F(DispatchTest, IgnoresArgumentsACommandDoesNotTake)
{
    EXPECT_EQ(answer_of(dispatch("get_sidebar_layout", R"({"layout":[1],"x":true})")), "resolved: null");
}

// The profile commands that read or write files or the secret store never run on the calling (main) thread:
// with the only worker held, none of them has answered when dispatch returns, while secret_backend_info has.
TEST_F(DispatchTest, ProfileCommandsThatTouchFilesOrSecretsRunAsTasks)
{
    m_registry.state->secret_store = std::make_shared<MemorySecretStore>();
    auto const file = (m_files.path() / "connections-export.json").string();
    std::ofstream(file) << R"({"type":"Velmora Connections","version":1,"connections":[{"name":"n","source":{"kind":"manual","host":"h","port":1}}]})";

    std::promise<void> release;
    m_app.runtime().spawn([held = release.get_future().share()] { held.wait(); });
    struct Row {
        std::string command;
        std::string arguments;
        std::string answer_start;
    };
    Row const rows[] = {
        { "save_connection_profile", R"({"input":{"name":"s","source":{"kind":"manual","host":"h","port":1}}})", R"(resolved: {"id":")" },
        { "delete_connection_profile", R"({"id":"nope"})", "rejected: " + json_string("not found: connection profile nope") },
        { "export_connections", R"({"destPath":")" + file + R"(.out","includeSecrets":true})", R"(resolved: {"exported":)" },
        { "preview_connections_import", R"({"srcPath":")" + file + R"("})", R"(resolved: [{"index":0,"name":"n","address":"h:1",)" },
        { "import_connections", R"({"srcPath":")" + file + R"("})", R"(resolved: {"imported":1,"errors":[],"warnings":[]})" },
    };
    std::vector<Call> calls;
    for (auto const& row : rows) {
        calls.push_back(dispatch(row.command, row.arguments));
        EXPECT_TRUE(calls.back().handled) << row.command;
        EXPECT_EQ(calls.back().responder->answer_count(), 0u) << row.command;
    }
    auto backend = dispatch("secret_backend_info");
    EXPECT_EQ(backend.responder->answer_count(), 1u);
    EXPECT_EQ(answer_of(backend), R"(resolved: {"backend":"keyring","warning":null})");

    release.set_value();
    for (std::size_t index = 0; index < calls.size(); ++index)
        EXPECT_TRUE(answer_of(calls[index]).starts_with(rows[index].answer_start)) << answer_of(calls[index]);
}

TEST_F(DispatchTest, ProfileCommandsAnswerInlineFromTheStore)
{
    // Inline commands answer before dispatch returns, on the calling thread.
    auto empty = dispatch("list_connection_profiles");
    EXPECT_EQ(empty.responder->answer_count(), 1u);
    EXPECT_EQ(answer_of(empty), "resolved: []");

    auto const golden = read_file(VELMORA_SOURCE_DIR "/tests/fixtures/profiles/connections.json");
    auto stored = parse_json(golden).release_value();
    for (auto const& element : stored.as_array()) {
        auto reader = JsonReader::from_value(element);
        ASSERT_FALSE(m_registry.state->connection_store->upsert_profile(read_connection_profile(reader).release_value()).is_error());
    }
    auto const& first = stored.as_array().front();
    auto const id = first.as_object().find("id")->as_string();

    auto list = dispatch("list_connection_profiles", R"({"ignored":1})");
    EXPECT_EQ(list.responder->answer_count(), 1u);
    auto summaries = parse_json(answer_of(list).substr(std::string_view("resolved: ").size())).release_value();
    ASSERT_EQ(summaries.as_array().size(), stored.as_array().size());
    EXPECT_EQ(summaries.as_array().front().as_object().find("id")->as_string(), id);

    auto got = dispatch("get_connection_profile", R"({"id":")" + id + R"("})");
    EXPECT_EQ(got.responder->answer_count(), 1u);
    EXPECT_EQ(answer_of(got), "resolved: " + write_json(first));

    EXPECT_TRUE(m_log.lines().empty());
    EXPECT_EQ(answer_of(dispatch("get_connection_profile", "{}")), "rejected: " + json_string("command get_connection_profile missing required key id"));
    EXPECT_EQ(answer_of(dispatch("get_connection_profile", R"({"id":5})")),
        "rejected: " + json_string("invalid args `id` for command `get_connection_profile`: invalid type: integer `5`, expected a string"));
    EXPECT_TRUE(m_log.lines().empty());

    // Ids match byte for byte.
    auto const upper = std::string(id.begin(), id.end()) + "X";
    EXPECT_EQ(answer_of(dispatch("get_connection_profile", R"({"id":")" + upper + R"("})")),
        "rejected: " + json_string("not found: connection profile " + upper));
    EXPECT_EQ(m_log.lines(), std::vector<std::string> { "WARN  [logging] get_connection_profile failed: not found: connection profile " + upper });
}

// The session commands are coroutines on the runtime: they have not answered when dispatch returns while the
// only worker is held; argument errors are answered unlogged, and each command logs only what it says it logs.
TEST_F(DispatchTest, SessionCommandsRunAsCoroutines)
{
    std::promise<void> release;
    m_app.runtime().spawn([held = release.get_future().share()] { held.wait(); });
    struct Row {
        std::string command;
        std::string arguments;
        std::string answer;
    };
    Row const rows[] = {
        { "connect", R"({"id":"nope"})", "rejected: " + json_string("not found: connection profile nope") },
        { "disconnect", R"({"sessionId":"s1"})", "rejected: " + json_string("session s1 is not connected") },
        // An unknown session is refused before the method is looked at, and mgmt logs neither.
        { "mgmt", R"({"sessionId":"s1","methodName":"get","path":"overview"})", "rejected: " + json_string("session s1 is not connected") },
        { "export_definitions", R"({"sessionId":"s1","destPath":"/nonexistent/x.json"})", "rejected: " + json_string("session s1 is not connected") },
        { "import_definitions", R"({"sessionId":"s1","vhost":null,"srcPath":"/nonexistent/x.json"})", "rejected: " + json_string("session s1 is not connected") },
        { "connect", "{}", "rejected: " + json_string("command connect missing required key id") },
        { "mgmt", R"({"path":"overview","methodName":"GET"})", "rejected: " + json_string("command mgmt missing required key sessionId") },
        { "test_connection", R"({"input":{"name":"n"}})", "rejected: " + json_string("invalid args `input` for command `test_connection`: missing field `source`") },
        { "export_definitions", R"({"sessionId":"s1","vhost":5,"destPath":"x"})",
            "rejected: " + json_string("invalid args `vhost` for command `export_definitions`: invalid type: integer `5`, expected a string") },
        { "import_definitions", R"({"sessionId":"s1","destPath":"x"})", "rejected: " + json_string("command import_definitions missing required key srcPath") },
    };
    std::vector<Call> calls;
    for (auto const& row : rows) {
        calls.push_back(dispatch(row.command, row.arguments));
        EXPECT_TRUE(calls.back().handled) << row.command;
        EXPECT_EQ(calls.back().responder->answer_count(), 0u) << row.command;
    }
    release.set_value();
    for (std::size_t index = 0; index < calls.size(); ++index)
        EXPECT_EQ(answer_of(calls[index]), rows[index].answer) << rows[index].command << " " << rows[index].arguments;
    EXPECT_EQ(m_log.lines(), (std::vector<std::string> {
        "WARN  [logging] connect failed: not found: connection profile nope",
        "WARN  [logging] disconnect failed: session s1 is not connected",
        "WARN  [logging] export_definitions failed: session s1 is not connected",
        "WARN  [logging] import_definitions failed: session s1 is not connected",
    }));
}

}

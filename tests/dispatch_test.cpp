#include "commands/dispatch.h"

#include "json/reader.h"
#include "json/writer.h"
#include "support/fake_app.h"
#include "support/files.h"

#include <gtest/gtest.h>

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
    StateRegistry m_registry { std::make_shared<AppState>(), std::make_shared<SidebarLayoutStore>(SidebarLayoutStore { m_files.path() / "sidebar_layout.json" }) };
};

TEST_F(DispatchTest, MatchesNamesByteForByte)
{
    char const* const unknown[] = {
        "Read_text_file", "READ_TEXT_FILE", "read_text_file ", " read_text_file", "read_text_file\n", "read_text_fil", "",
        "mgmt", "list_connection_profiles", "save_connection_profile",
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

TEST_F(DispatchTest, IgnoresArgumentsACommandDoesNotTake)
{
    EXPECT_EQ(answer_of(dispatch("get_sidebar_layout", R"({"layout":[1],"x":true})")), "resolved: null");
}

}

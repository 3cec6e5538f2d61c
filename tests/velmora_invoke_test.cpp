// Runs the real velmora-invoke binary as a child process with folders of its own.
#include "foundation/json/reader.h"
#include "foundation/json/writer.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/invoke_environment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace velmora;
using namespace velmora::test_support;

namespace {

class VelmoraInvokeTest : public ::testing::Test {
protected:
    std::filesystem::path data() const { return m_data.path() / "com.tarnweld.velmora"; }
    std::filesystem::path logs() const { return m_state.path() / "com.tarnweld.velmora" / "logs"; }

    // Feeds `input` whole, closes standard input and collects both outputs until the process ends.
    ChildOutcome run(std::string const& input) const
    {
        return run_child({ VELMORA_INVOKE_PATH }, invoke_environment(m_data.path(), m_state.path()), input);
    }

    // Each output line parsed, keyed by the compact JSON of its id; out-of-order completion is fine.
    static std::map<std::string, JsonValue> by_id(std::string const& output)
    {
        std::map<std::string, JsonValue> lines;
        for (auto const& line : lines_of(output)) {
            auto parsed = parse_json(line);
            EXPECT_FALSE(parsed.is_error()) << line;
            if (parsed.is_error() || !parsed.value().is_object())
                continue;
            auto const* id = parsed.value().as_object().find("id");
            EXPECT_NE(id, nullptr) << line;
            if (id)
                lines.emplace(write_json(*id), parsed.release_value());
        }
        return lines;
    }

    static std::string answer(std::map<std::string, JsonValue> const& lines, std::string const& id)
    {
        auto found = lines.find(id);
        return found == lines.end() ? "(no line)" : write_json(found->second);
    }

    TempFolder m_data;
    TempFolder m_state;
};

TEST_F(VelmoraInvokeTest, AnswersEveryCallByItsIdAndKeepsFilesAcrossRuns)
{
    auto const note = (m_data.path() / "note.txt").string();
    std::string const first_run = R"({"id":1,"command":"save_sidebar_layout","args":{"layout":{"open":["q1","q2"]}}})" "\n"
                                  R"({"id":"size","command":"remember_window_size","args":{"width":1400,"height":900.5}})" "\n"
                                  R"({"id":[3],"command":"write_text_file","args":{"path":")" + note + R"(","contents":"héllo"}})" "\n"
                                  R"({"id":4,"command":"get_sidebar_layout"})" "\n";
    auto first = run(first_run);
    EXPECT_EQ(first.exit_code, 0) << first.errors;
    EXPECT_EQ(first.errors, "");
    auto lines = by_id(first.output);
    EXPECT_EQ(lines.size(), 4u) << first.output;
    EXPECT_EQ(answer(lines, "1"), R"({"id":1,"ok":null})");
    EXPECT_EQ(answer(lines, "\"size\""), R"({"id":"size","ok":null})");
    EXPECT_EQ(answer(lines, "[3]"), R"({"id":[3],"ok":null})");
    // Started together with the save, the read may see the document or not yet.
    auto const early_read = answer(lines, "4");
    EXPECT_TRUE(early_read == R"({"id":4,"ok":null})" || early_read == R"({"id":4,"ok":{"open":["q1","q2"]}})") << early_read;
    EXPECT_EQ(read_file(data() / "window-size.json"), R"({"width":1400.0,"height":900.5})");

    std::string const second_run = R"({"id":5,"command":"get_sidebar_layout","args":{}})" "\n"
                                   R"({"id":6,"command":"read_text_file","args":{"path":")" + note + R"("}})" "\n";
    auto second = run(second_run);
    EXPECT_EQ(second.exit_code, 0) << second.errors;
    lines = by_id(second.output);
    EXPECT_EQ(answer(lines, "5"), R"({"id":5,"ok":{"open":["q1","q2"]}})");
    EXPECT_EQ(answer(lines, "6"), R"({"id":6,"ok":"héllo"})");
}

TEST_F(VelmoraInvokeTest, RejectsUnknownCommandsAndUnreadableArguments)
{
    std::string const input = R"({"id":1,"command":"Get_sidebar_layout"})" "\n"
                              R"({"id":2,"command":"get_sidebar_layout "})" "\n"
                              R"({"id":3,"command":"read_text_file","args":{}})" "\n"
                              R"({"id":4,"command":"remember_window_size","args":{"width":"1400","height":900}})" "\n"
                              R"({"id":5,"command":"remember_window_size","args":{"width":899.5,"height":700}})" "\n"
                              R"({"id":6,"command":"read_text_file","args":{"path":"/nonexistent/file"}})" "\n";
    auto outcome = run(input);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    auto lines = by_id(outcome.output);
    EXPECT_EQ(lines.size(), 6u) << outcome.output;
    EXPECT_EQ(answer(lines, "1"), R"({"id":1,"error":"command Get_sidebar_layout not found"})");
    EXPECT_EQ(answer(lines, "2"), R"({"id":2,"error":"command get_sidebar_layout  not found"})");
    EXPECT_EQ(answer(lines, "3"), R"({"id":3,"error":"command read_text_file missing required key path"})");
    EXPECT_EQ(answer(lines, "4"),
        R"({"id":4,"error":"invalid args `width` for command `remember_window_size`: invalid type: string \"1400\", expected f64"})");
    EXPECT_EQ(answer(lines, "5"), R"({"id":5,"error":"invalid input: window size 899.5x700"})");
    EXPECT_EQ(answer(lines, "6"), R"({"id":6,"error":"io error: No such file or directory"})");

    // The log is the application's own, in the state folder; after the start-up lines only the failed command
    // body wrote a line.
    std::vector<std::string> logged;
    for (auto const& line : lines_of(read_file(logs() / "velmora.log")))
        logged.push_back(without_time_stamp(line));
    ASSERT_EQ(logged.size(), 4u);
    EXPECT_NE(logged[0].find("INFO  [logging] Velmora 0.1.0 starting on linux"), std::string::npos) << logged[0];
    EXPECT_EQ(logged[1], " INFO  [state] 0 saved connections in " + data().string());
    EXPECT_EQ(logged[2], " WARN  [state] no usable OS keychain (Platform failure: Could not connect: No such file or directory); "
                         "secrets are kept in an encrypted file instead");
    EXPECT_EQ(logged[3], " ERROR [logging] read_text_file failed: io error: No such file or directory");
}

TEST_F(VelmoraInvokeTest, ListsAndLooksUpSavedProfiles)
{
    auto const golden = read_file(VELMORA_SOURCE_DIR "/tests/fixtures/profiles/connections.json");
    auto const stored = parse_json(golden).release_value();
    auto const& first = stored.as_array().front().as_object();
    auto const id = first.find("id")->as_string();
    std::filesystem::create_directories(data());
    std::ofstream(data() / "connections.json", std::ios::binary) << golden;

    std::string const input = R"({"id":1,"command":"list_connection_profiles"})" "\n"
                              R"({"id":2,"command":"get_connection_profile","args":{"id":")" + id + R"("}})" "\n"
                              R"({"id":3,"command":"get_connection_profile","args":{"id":"missing"}})" "\n";
    auto outcome = run(input);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    auto lines = by_id(outcome.output);

    auto const& summaries = lines["1"].as_object().find("ok")->as_array();
    ASSERT_EQ(summaries.size(), stored.as_array().size());
    auto const& summary = summaries.front().as_object();
    std::vector<std::string> keys;
    for (auto const& [key, value] : summary)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "id", "name", "color", "environment", "summary", "readOnly", "typedConfirmation" }));
    EXPECT_EQ(summary.find("id")->as_string(), id);
    // The stored address carries no credentials, and neither does its display form.
    EXPECT_EQ(summary.find("summary")->as_string().find('@'), std::string::npos);

    EXPECT_EQ(write_json(*lines["2"].as_object().find("ok")), write_json(stored.as_array().front()));
    EXPECT_EQ(answer(lines, "3"), R"({"id":3,"error":"not found: connection profile missing"})");
    // Saved files are only read: the profile file is untouched.
    EXPECT_EQ(read_file(data() / "connections.json"), golden);
}

TEST_F(VelmoraInvokeTest, AnswersBadLinesWithAnErrorAndGoesOn)
{
    std::string const input = "not json\n"
                              "[1,2]\n"
                              "{\"id\":1}\n"
                              "{\"id\":2,\"command\":5}\n"
                              "{\"id\":3,\"command\":\"get_sidebar_layout\",\"args\":[]}\n"
                              "\n"
                              "{\"id\":4,\"command\":\"get_sidebar_layout\"}\n";
    auto outcome = run(input);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    auto const lines = lines_of(outcome.output);
    ASSERT_EQ(lines.size(), 6u) << outcome.output;
    int null_id_errors = 0;
    for (auto const& line : lines) {
        auto parsed = parse_json(line);
        ASSERT_FALSE(parsed.is_error()) << line;
        auto const& object = parsed.value().as_object();
        if (object.find("id")->is_null()) {
            ++null_id_errors;
            EXPECT_TRUE(object.find("error")->is_string()) << line;
            EXPECT_TRUE(object.find("error")->as_string().starts_with("invalid request line: ")) << line;
        } else {
            EXPECT_EQ(line, R"({"id":4,"ok":null})");
        }
    }
    EXPECT_EQ(null_id_errors, 5);
}

TEST_F(VelmoraInvokeTest, EndsWithItsInput)
{
    auto outcome = run("");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    EXPECT_EQ(outcome.output, "");
    EXPECT_TRUE(std::filesystem::is_directory(data()));
}

TEST_F(VelmoraInvokeTest, AFailedStartUpEndsWithExitCodeOne)
{
    std::filesystem::create_directories(data() / "ssh_known_hosts.json");
    auto outcome = run(R"({"id":1,"command":"get_sidebar_layout"})" "\n");
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.errors, "velmora-invoke: startup failed: io error: Is a directory\n");
}

}

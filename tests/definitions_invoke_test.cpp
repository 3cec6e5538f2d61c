// export_definitions and import_definitions through velmora-invoke against the test run's RabbitMQ node.
#include "support/json_text.h"
#include "support/session_invoke.h"

#include <fmt/format.h>
#include <fstream>

namespace velmora {
namespace {

using namespace test_support;

class DefinitionsTest : public BrokerInvokeTest {
protected:
    void TearDown() override
    {
        if (m_peer && !m_vhost.empty()) {
            EXPECT_TRUE(delete_vhost(peer(), m_vhost));
        }
    }

    // A virtual host of this test, with a space in its name, and a queue in it.
    std::string const& make_vhost()
    {
        m_vhost = unique_name("defs vhost");
        EXPECT_TRUE(create_vhost(peer(), m_vhost));
        EXPECT_TRUE(set_permissions(peer(), m_vhost, peer().admin_user, ".*", ".*", ".*"));
        EXPECT_TRUE(create_queue(peer(), m_vhost, "exported-queue"));
        return m_vhost;
    }

    JsonValue export_to(std::string_view session, JsonValue vhost, std::filesystem::path const& destination)
    {
        return call("export_definitions", with({}, { { "sessionId", session }, { "vhost", std::move(vhost) }, { "destPath", destination.string() } }));
    }

    JsonValue import_from(std::string_view session, JsonValue vhost, std::filesystem::path const& source)
    {
        return call("import_definitions", with({}, { { "sessionId", session }, { "vhost", std::move(vhost) }, { "srcPath", source.string() } }));
    }

    std::filesystem::path file_with(std::string_view name, std::string_view content)
    {
        auto const path = outside(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::string m_vhost;
};

TEST_F(DefinitionsTest, ExportWritesTheBrokersDocumentPrettyInItsOrder)
{
    auto const& vhost = make_vhost();
    auto const session = connected(save(admin_input("defs")));

    auto const one_vhost = outside("vhost.json");
    std::ofstream(one_vhost) << "older and longer content that must not survive the export";
    EXPECT_EQ(ok(export_to(session, vhost, one_vhost)), JsonValue());
    // The broker's own answer for the same path, with the space as %20, written the pretty way.
    auto const answer = management_call(peer(), ManagementCall("GET", "/api/definitions/" + path_segment(vhost)));
    ASSERT_EQ(answer.status, 200) << answer.error;
    auto const text = read_file(one_vhost);
    EXPECT_EQ(text, write_json(parse(answer.body), JsonLayout::Pretty));
    EXPECT_EQ(keys_of(parse(text)), keys_of(parse(answer.body)));
    EXPECT_TRUE(text.starts_with("{\n  \"")) << text;
    EXPECT_FALSE(text.ends_with("\n"));
    EXPECT_NE(text.find("\"exported-queue\""), std::string::npos);

    auto const default_vhost = outside("default.json");
    EXPECT_EQ(ok(export_to(session, "/", default_vhost)), JsonValue());
    EXPECT_TRUE(parse(read_file(default_vhost)).as_object().contains("queues"));
    EXPECT_FALSE(parse(read_file(default_vhost)).as_object().contains("vhosts"));

    auto const cluster = outside("cluster.json");
    EXPECT_EQ(ok(export_to(session, JsonValue(), cluster)), JsonValue());
    auto const whole = parse(read_file(cluster));
    EXPECT_TRUE(whole.as_object().contains("vhosts"));
    EXPECT_TRUE(whole.as_object().contains("users"));

    // A file that can't be written is an Io error, logged at Error; a success logs nothing.
    auto const nowhere = outside("missing-folder") / "x.json";
    EXPECT_EQ(error(export_to(session, JsonValue(), nowhere)), "io error: No such file or directory");
    EXPECT_EQ(error(export_to("no-session", JsonValue(), cluster)), "session no-session is not connected");
    auto const lines = log_lines();
    EXPECT_EQ(problems(lines), (std::vector<std::string> {
        "ERROR [logging] export_definitions failed: io error: No such file or directory",
        "WARN  [logging] export_definitions failed: session no-session is not connected",
    }));
}

TEST_F(DefinitionsTest, ImportPostsTheFileAndReportsTheBrokersRefusal)
{
    auto const& vhost = make_vhost();
    auto const session = connected(save(admin_input("defs")));

    auto const definitions = file_with("definitions.json",
        R"({"queues":[{"name":"imported-queue","durable":true,"auto_delete":false,"arguments":{}}]} )");
    EXPECT_EQ(ok(import_from(session, vhost, definitions)), JsonValue());
    auto const queue = management_call(peer(), ManagementCall("GET", fmt::format("/api/queues/{}/imported-queue", path_segment(vhost))));
    EXPECT_EQ(queue.status, 200) << queue.body;

    // Valid JSON that is no definitions document is posted as it is; the broker's reason comes back.
    auto const number = file_with("number.json", "5");
    auto const broker = management_call(peer(), ManagementCall("POST", "/api/definitions", "5"));
    ASSERT_GE(broker.status, 400);
    auto const reason = parse(broker.body).as_object().find("reason")->as_string();
    EXPECT_EQ(error(import_from(session, JsonValue(), number)), reason);

    auto const not_json = file_with("notes.txt", "queues: none\n");
    EXPECT_EQ(error(import_from(session, JsonValue(), not_json)), "invalid input: not a definitions file: expected value at line 1 column 1");
    auto const not_text = file_with("binary.json", "\"\xff\"");
    EXPECT_EQ(error(import_from(session, JsonValue(), not_text)), "io error: stream did not contain valid UTF-8");

    auto const lines = log_lines();
    EXPECT_TRUE(contains(lines, "INFO  [commands] imported definitions into \"defs\""));
    EXPECT_EQ(problems(lines), (std::vector<std::string> {
        "WARN  [logging] import_definitions failed: " + reason,
        "WARN  [logging] import_definitions failed: invalid input: not a definitions file: expected value at line 1 column 1",
        "ERROR [logging] import_definitions failed: io error: stream did not contain valid UTF-8",
    }));
}

TEST_F(DefinitionsTest, AReadOnlySessionExportsButRefusesImports)
{
    auto input = admin_input("ro defs");
    input.set("advanced", JsonValue::object({ { "readOnly", true } }));
    auto const session = connected(save(std::move(input)));
    auto const queue = unique_name("never-imported");
    auto const definitions = file_with("definitions.json",
        fmt::format(R"({{"queues":[{{"name":"{}","vhost":"/","durable":true,"auto_delete":false,"arguments":{{}}}}]}})", queue));
    auto const refusal = "\"ro defs\" is read-only: nothing that changes the broker can be done on it";
    EXPECT_EQ(error(import_from(session, JsonValue(), definitions)), refusal);
    EXPECT_EQ(management_call(peer(), ManagementCall("GET", "/api/queues/%2F/" + path_segment(queue))).status, 404);
    EXPECT_EQ(ok(export_to(session, "/", outside("read.json"))), JsonValue());
    EXPECT_TRUE(contains(log_lines(), std::string("WARN  [logging] import_definitions failed: ") + refusal));
}

}
}

// The definitions commands in process, against loopback stubs for the answers a broker never gives: an empty
// body and one that is not JSON. The broker itself is met in definitions_invoke_test.
#include "commands/definitions_commands.h"

#include "foundation/runtime/async.h"
#include "foundation/runtime/async_runtime.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/loopback_http_stub.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

using namespace velmora;
using namespace velmora::test_support;

namespace {

TEST(DefinitionsPath, EncodesTheVirtualHostByteByByte)
{
    EXPECT_EQ(definitions_path(std::nullopt), "definitions");
    EXPECT_EQ(definitions_path("/"), "definitions/%2F");
    EXPECT_EQ(definitions_path("a b"), "definitions/a%20b");
    EXPECT_EQ(definitions_path(""), "definitions/");
    EXPECT_EQ(definitions_path("Az09-._~%?#é"), "definitions/Az09-._~%25%3F%23%C3%A9");
}

class DefinitionsCommandsTest : public testing::Test {
protected:
    // A session whose management API is the stub.
    void open_session_on(LoopbackHttpStub const& stub)
    {
        auto session = std::make_shared<BrokerSession>();
        session->profile_name = "stubbed";
        session->api_base_url = stub.url() + "/api";
        session->user_name = "guest";
        auto client = HttpClient::create(HttpClientOptions {});
        ASSERT_FALSE(client.is_error());
        session->http = client.release_value();
        m_state.session_map.insert("s1", std::move(session));
    }

    Result<void> export_to(std::filesystem::path const& destination)
    {
        return run_task_blocking(m_runtime, export_definitions(m_state, "s1", std::nullopt, destination.string()));
    }

    LogCapture m_log;
    TempFolder m_files;
    AsyncRuntime m_runtime { 2 };
    AppState m_state;
};

TEST_F(DefinitionsCommandsTest, AnEmptyAnswerIsExportedAsNull)
{
    LoopbackHttpStub empty(LoopbackHttpStub::Mode::Answer, 200, "");
    open_session_on(empty);
    auto const destination = m_files.path() / "empty.json";
    ASSERT_FALSE(export_to(destination).is_error());
    EXPECT_EQ(read_file(destination), "null");
    ASSERT_EQ(empty.requests().size(), 1u);
    EXPECT_TRUE(empty.requests()[0].starts_with("GET /api/definitions HTTP/1.1\r\n")) << empty.requests()[0];
    EXPECT_TRUE(m_log.lines().empty());
}

unsigned permissions_of(std::filesystem::path const& path)
{
    struct stat attributes {};
    ::stat(path.c_str(), &attributes);
    return attributes.st_mode & 0777;
}

TEST_F(DefinitionsCommandsTest, TheFileIsTheOwnersAloneAndReplacesTheOldOneWhole)
{
    LoopbackHttpStub stub(LoopbackHttpStub::Mode::Answer, 200, R"({"users":[{"name":"a","password_hash":"h"}],"parameters":[]})");
    open_session_on(stub);
    auto const destination = m_files.path() / "defs.json";
    std::ofstream(destination) << "an older, much longer export that must not survive in part";
    ::chmod(destination.c_str(), 0644);
    ASSERT_FALSE(export_to(destination).is_error());
    EXPECT_EQ(permissions_of(destination), 0600u);
    EXPECT_EQ(read_file(destination), "{\n  \"users\": [\n    {\n      \"name\": \"a\",\n      \"password_hash\": \"h\"\n    }\n  ],\n  \"parameters\": []\n}");
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_files.path()), std::filesystem::directory_iterator()), 1);
}

TEST_F(DefinitionsCommandsTest, AnAnswerThatIsNotJsonWritesNoFile)
{
    LoopbackHttpStub html(LoopbackHttpStub::Mode::Answer, 200, "<html>");
    open_session_on(html);
    auto const destination = m_files.path() / "never.json";
    auto const exported = export_to(destination);
    ASSERT_TRUE(exported.is_error());
    EXPECT_EQ(exported.error().display(), "not JSON: expected value at line 1 column 1");
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_EQ(m_log.lines(), std::vector<std::string> { "WARN  [logging] export_definitions failed: not JSON: expected value at line 1 column 1" });
}

TEST_F(DefinitionsCommandsTest, AFileThatIsNotJsonIsNeverSent)
{
    LoopbackHttpStub stub(LoopbackHttpStub::Mode::Answer, 204, "");
    open_session_on(stub);
    auto const source = m_files.path() / "notes.txt";
    std::ofstream(source) << "{\"queues\": [] trailing";
    auto const imported = run_task_blocking(m_runtime, import_definitions(m_state, "s1", "/", source.string()));
    ASSERT_TRUE(imported.is_error());
    EXPECT_EQ(imported.error().display(), "invalid input: not a definitions file: expected `,` or `}` at line 1 column 15");
    EXPECT_EQ(stub.connections(), 0);

    // The same document, whole, goes to the virtual host's path as it is.
    std::ofstream(source) << " {\"queues\": [], \"z\": 1, \"a\": 2.50}\n";
    ASSERT_FALSE(run_task_blocking(m_runtime, import_definitions(m_state, "s1", "/", source.string())).is_error());
    auto const requests = stub.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].starts_with("POST /api/definitions/%2F HTTP/1.1\r\n")) << requests[0];
    EXPECT_TRUE(requests[0].ends_with("\r\n\r\n{\"queues\":[],\"z\":1,\"a\":2.5}")) << requests[0];
    EXPECT_EQ(m_log.lines(), (std::vector<std::string> {
        "WARN  [logging] import_definitions failed: invalid input: not a definitions file: expected `,` or `}` at line 1 column 15",
        "INFO  [commands] imported definitions into \"stubbed\"",
    }));
}

}

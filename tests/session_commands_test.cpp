// The request lines of mgmt, for elapsed times and outcomes a real broker can't be made to produce on demand.
#include "commands/session_commands.h"

#include "support/fake_app.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test_support;

namespace {

TEST(ManagementCallLines, FollowTheOutcomeAndTheElapsedTime)
{
    using std::chrono::milliseconds;
    struct Row {
        char const* method;
        char const* path;
        milliseconds elapsed;
        Result<std::string> outcome;
        std::vector<std::string> lines;
    };
    Row const rows[] = {
        { "GET", "overview", milliseconds(4999), std::string("{}"), {} },
        { "GET", "queues?page=1", milliseconds(5000), std::string("[]"), { "WARN  [commands] GET queues [prod] was slow: 5000 ms" } },
        { "PUT", "queues/%2F/q?x=1", milliseconds(5200), std::string(),
            { "WARN  [commands] PUT queues/%2F/q [prod] was slow: 5200 ms", "INFO  [commands] PUT queues/%2F/q [prod]" } },
        { "DELETE", "/queues/%2F/q", milliseconds(12), std::string(), { "INFO  [commands] DELETE /queues/%2F/q [prod]" } },
        { "GET", "queues/%2F/gone", milliseconds(7000), Result<std::string>(AppError::api("Not Found", 404)), {} },
        { "DELETE", "queues/%2F/gone", milliseconds(3), Result<std::string>(AppError::api("Not Found", 404)), {} },
        { "POST", "definitions?token=abc", milliseconds(40), Result<std::string>(AppError::api("failed_to_parse_json", 400)),
            { "WARN  [commands] POST definitions [prod] failed after 40 ms: failed_to_parse_json" } },
        { "GET", "overview", milliseconds(15000),
            Result<std::string>(AppError::request("can't reach the management API: http://ops:pw@rabbit:15672/api refused")),
            { "WARN  [commands] GET overview [prod] failed after 15000 ms: can't reach the management API: http://***@rabbit:15672/api refused" } },
    };
    for (auto const& row : rows) {
        LogCapture log;
        log_management_call(row.method, row.path, "prod", row.elapsed, row.outcome);
        EXPECT_EQ(log.lines(), row.lines) << row.method << " " << row.path;
    }
}

}

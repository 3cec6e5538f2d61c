// The request lines of mgmt, for elapsed times and outcomes a real broker can't be made to produce on demand.
#include "commands/session_commands.h"

#include "foundation/runtime/async.h"
#include "foundation/runtime/async_runtime.h"
#include "support/fake_app.h"
#include "support/loopback_http_stub.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace velmora;
using namespace velmora::test_support;

namespace {

// Checks the request lines of mgmt from two sides. The table hands log_management_call made-up
// durations and outcomes and compares everything it logs, which needs no network and no waiting.
// The second test runs a real mgmt call against a silent stub, disconnects its session meanwhile,
// and then lets the call fail, to show that the call owns its session through a shared pointer and
// still logs under the profile's name.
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
    // The rows pin the limits: 4999 ms is silent and 5000 ms is slow. A slow change writes the
    // slow line first and then its INFO line. A 404 is silent even after 7000 ms, another failure
    // writes only its failure line however long it took, and credentials inside an error's address
    // are masked.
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
        // A fresh capture for each row, so lines from one row can't be counted in the next.
        LogCapture log;
        log_management_call(row.method, row.path, "prod", row.elapsed, row.outcome);
        EXPECT_EQ(log.lines(), row.lines) << row.method << " " << row.path;
    }
}

// A call that looked its session up keeps it: disconnect neither waits for the call nor takes the session from it.
TEST(Disconnect, LeavesACallUnderWayToFinishWithItsSession)
{
    using namespace std::chrono_literals;
    LogCapture log;
    AsyncRuntime runtime(2);
    AppState state;
    auto broker = std::make_unique<LoopbackHttpStub>(LoopbackHttpStub::Mode::Silent);
    ASSERT_TRUE(broker->listening());
    {
        auto session = std::make_shared<BrokerSession>();
        session->profile_name = "prod";
        session->api_base_url = broker->url() + "/api";
        session->user_name = "guest";
        HttpClientOptions options;
        // Far longer than the test runs, so the request can't end by its own timeout and the
        // outcome has to come from the broker going away.
        options.request_timeout = 600s;
        auto client = HttpClient::create(options);
        ASSERT_FALSE(client.is_error());
        session->http = client.release_value();
        // The pointer is moved into the map, which leaves the map as the only owner until the call
        // looks the session up.
        state.session_map.insert("s1", std::move(session));
    }

    std::promise<Result<std::string>> answered;
    auto call = answered.get_future();
    // The lambda captures nothing and takes references as parameters: the coroutine outlives the
    // lambda object, so captures would dangle, while state and answered live until the end of the
    // test.
    spawn_task(runtime, [](AppState& state, std::promise<Result<std::string>>& answered) -> Task<void> {
        std::string session_id = "s1";
        std::string method = "GET";
        std::string path = "queues";
        answered.set_value(co_await mgmt(state, std::move(session_id), std::move(method), std::move(path), std::nullopt));
    }(state, answered));
    // Waiting for the request to reach the broker, not timing anything: the bound only turns a hang into a failure.
    for (int round = 0; round < 3000 && broker->connections() == 0; ++round)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(broker->connections(), 1);

    EXPECT_FALSE(run_task_blocking(runtime, disconnect(state, "s1")).is_error());
    // A wait of zero only asks for the state: disconnect has returned while the call is still
    // pending.
    EXPECT_EQ(call.wait_for(0s), std::future_status::timeout);
    EXPECT_TRUE(lookup_session(state.session_map, "s1").is_error());

    // The broker goes away; the call ends with its own outcome and still names its session's profile.
    broker.reset();
    auto const outcome = call.get();
    ASSERT_TRUE(outcome.is_error());
    EXPECT_EQ(outcome.error().kind(), AppError::Kind::Request);
    auto const lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "INFO  [commands] disconnected \"prod\"; session s1");
    EXPECT_TRUE(lines[1].starts_with("WARN  [commands] GET queues [prod] failed after ")) << lines[1];
}

}

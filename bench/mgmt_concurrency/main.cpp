// Management calls side by side: 200 concurrent `management_request` GET "queues" through the native core
// (session, HTTP client thread, runtime) against the same 200 GETs in a bare curl multi loop with the same
// curl settings, on a broker holding 300 queues of our own; then the 200 calls one at a time through the core.
//
//   velmora-bench-mgmt-concurrency ENV_FILE [--calls N] [--queues N] [--rounds N] [--timeout-ms N]
//
// ENV_FILE is the test peers' env file (scripts/test-peers.sh). Prints each round, the medians and their ratio.
// --timeout-ms sets the whole-request time-out of both sides (a profile's requestTimeoutMs; 15000 by default):
// on a busy machine the broker may need longer than 15 s for 200 listings at once.

#include "../peers_env.h"
#include "foundation/json/reader.h"
#include "foundation/runtime/async.h"
#include "rmq/broker_session.h"
#include "rmq/management/http_client.h"
#include "rmq/management/management_request.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <map>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

// Both sides read their address, login and time-out from this one value, so a setting changed here
// reaches the core sessions and the bare curl transfers alike.
struct Broker {
    std::string api_base_url;
    std::string user;
    std::string password;
    // The whole-request time-out of every call, on both sides: a profile's own setting (15 s when it has none).
    std::chrono::milliseconds request_timeout { 15000 };
};

// Exactly the settings the management client of a session gets for a plain-HTTP profile.
HttpClientOptions session_client_options(Broker const& broker)
{
    HttpClientOptions options;
    options.user_agent = "Velmora/0.1.0";
    options.connect_timeout = std::chrono::seconds(6);
    options.request_timeout = broker.request_timeout;
    options.idle_timeout = std::chrono::seconds(60);
    // The curl side takes the user agent and the time-outs from these options, but its own idle
    // limit is a literal 4 at CURLMOPT_MAXCONNECTS, so the two numbers have to be changed
    // together.
    options.max_idle_connections = 4;
    return options;
}

// Gives nothing when the file can't be read or lacks one of the four keys. A key with nothing
// after its equals sign still counts as present.
std::optional<Broker> read_env_file(char const* path)
{
    auto found = bench::read_peers_env(path, { "VELMORA_BROKER_HOST", "VELMORA_BROKER_HTTP_PORT", "VELMORA_BROKER_ADMIN_USER", "VELMORA_BROKER_ADMIN_PASSWORD" });
    if (!found)
        return std::nullopt;
    auto& values = *found;
    // The time-out isn't in the file, so the result keeps the 15 s default until run() overwrites
    // it with the command line's value.
    return Broker { fmt::format("http://{}:{}/api", values["VELMORA_BROKER_HOST"], values["VELMORA_BROKER_HTTP_PORT"]),
        values["VELMORA_BROKER_ADMIN_USER"], values["VELMORA_BROKER_ADMIN_PASSWORD"] };
}

// Builds a fresh HttpClient on every call, so each session starts with a client of its own.
// Answers null when the client can't be created.
std::shared_ptr<BrokerSession> open_bench_session(Broker const& broker)
{
    auto client = HttpClient::create(session_client_options(broker));
    if (client.is_error())
        return nullptr;
    auto session = std::make_shared<BrokerSession>();
    session->profile_name = "bench";
    session->api_base_url = broker.api_base_url;
    session->user_name = broker.user;
    session->password = broker.password;
    session->http = client.release_value();
    return session;
}

// Runs one management call to its end on the runtime while the calling thread waits. The path is
// relative to the API base URL and has no leading slash, as in "queues" or "vhosts/NAME".
Result<std::string> call_blocking(AsyncRuntime& runtime, std::shared_ptr<BrokerSession> session, HttpMethod method, std::string path,
    std::optional<JsonValue> body = std::nullopt)
{
    return run_task_blocking(runtime, management_request({ method, std::move(path), std::move(body), std::move(session) }));
}

// A vhost of our own holding the queues, so one DELETE removes everything again.
struct Fixture {
    std::string vhost;
};

// Four random bytes as eight lower-case hex digits: 10, 255, 0 and 7 give "0aff0007". The padding
// to two digits keeps the length fixed, and the suffix keeps the vhosts of separate runs apart.
std::string random_suffix()
{
    unsigned char bytes[4];
    RAND_bytes(bytes, sizeof bytes);
    return fmt::format("{:02x}{:02x}{:02x}{:02x}", bytes[0], bytes[1], bytes[2], bytes[3]);
}

// Outside the coroutine: GCC 12 can't keep a braced list of string literals in a coroutine frame.
JsonValue queue_body()
{
    return JsonValue::object({ { "durable", false } });
}

// The session and path are taken by value so that the coroutine frame owns them after the spawning
// loop has moved on. The counter and the latch are references into set_up's frame, which stays
// alive because set_up waits on the latch.
Task<void> put_queue(std::shared_ptr<BrokerSession> session, std::string path, std::atomic<int>& failures, std::latch& done)
{
    // A named request: GCC 12 destroys temporaries of a braced argument inside co_await twice.
    ManagementRequest request { HttpMethod::Put, std::move(path), queue_body(), session };
    auto result = co_await management_request(std::move(request));
    // Every error raises the counter, but only the one that brings it to 1 is printed, so a broker
    // refusing all 300 queues gives one line. The counter is atomic because the tasks may run on
    // several runtime threads.
    if (result.is_error() && ++failures == 1)
        std::fprintf(stderr, "creating a queue failed: %s\n", result.error().display().c_str());
    // Has to be reached after success and failure alike: one missed count would leave set_up
    // waiting for ever.
    done.count_down();
}

// True only when the listing is a JSON array of exactly `queues` objects that each have a "memory"
// field. With 300 queues, 299 complete entries are not enough, and neither are 300 of which one
// still lacks the field.
bool all_have_statistics(std::string const& listing, int queues)
{
    auto entries = parse_json(listing);
    if (entries.is_error() || !entries.value().is_array() || entries.value().as_array().size() != static_cast<size_t>(queues))
        return false;
    return std::all_of(entries.value().as_array().begin(), entries.value().as_array().end(),
        [](JsonValue const& entry) { return entry.is_object() && entry.as_object().contains("memory"); });
}

// Prepares the broker in a fixed order: the vhost, the user's permissions in it, the queues, then
// the wait for their statistics. A false answer can leave a partly filled vhost behind, which
// run() deletes in either case.
bool set_up(AsyncRuntime& runtime, std::shared_ptr<BrokerSession> const& session, Broker const& broker, Fixture const& fixture, int queues)
{
    auto vhost = fmt::format("vhosts/{}", fixture.vhost);
    if (auto created = call_blocking(runtime, session, HttpMethod::Put, vhost); created.is_error()) {
        std::fprintf(stderr, "creating the vhost failed: %s\n", created.error().display().c_str());
        return false;
    }
    // The pattern ".*" matches every resource name, so the user may configure, write and read
    // anything in the new vhost, including the queues declared next.
    auto everything = JsonValue::object({ { "configure", ".*" }, { "write", ".*" }, { "read", ".*" } });
    auto permissions = call_blocking(runtime, session, HttpMethod::Put, fmt::format("permissions/{}/{}", fixture.vhost, broker.user), everything);
    if (permissions.is_error()) {
        std::fprintf(stderr, "granting permissions failed: %s\n", permissions.error().display().c_str());
        return false;
    }
    std::atomic<int> failures { 0 };
    std::latch done(queues);
    // Starts all the PUTs without waiting in between. Index 7 becomes "bench-007"; from 1000 on
    // the names just grow longer and stay distinct.
    for (int index = 0; index < queues; ++index)
        spawn_task(runtime, put_queue(session, fmt::format("queues/{}/bench-{:03}", fixture.vhost, index), failures, done));
    done.wait();
    // The count is final here, since each task raises it before it counts the latch down.
    if (failures > 0)
        return false;
    // A new queue is listed with a few fields only until the broker's statistics have caught up with it (a few
    // seconds): measure only once every queue has its full entry, so all rounds read the same answer.
    for (int attempt = 0; attempt < 120; ++attempt) {
        // Asking for two columns keeps the polled answer small; "memory" is the field whose
        // presence shows that the statistics have arrived. A failed listing is treated like an
        // incomplete one and tried again.
        auto listed = call_blocking(runtime, session, HttpMethod::Get, fmt::format("queues/{}?columns=name,memory", fixture.vhost));
        if (!listed.is_error() && all_have_statistics(listed.value(), queues))
            return true;
        // 120 attempts with half a second after each give the broker about 60 s, plus the time the
        // listings themselves take.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::fprintf(stderr, "the broker never listed all %d queues with their statistics\n", queues);
    return false;
}

// One batch of calls: when each ended, counted from the start of the batch.
struct Round {
    std::vector<double> finished_ms;
    int failures { 0 };
    // SIZE_MAX means that no call has succeeded yet, so the first successful body always replaces
    // it; print_round shows it as 0.
    size_t smallest_body { SIZE_MAX };

    // The batch lasts until its latest finish. The maximum is searched for because concurrent
    // calls may be added out of order: a call can take its time first and get the lock second.
    double total_ms() const { return finished_ms.empty() ? 0 : *std::max_element(finished_ms.begin(), finished_ms.end()); }
    // A failed call still adds its finish time and so counts towards the total and the median, but
    // its body size is ignored.
    void add(double milliseconds, bool failed, size_t body_size)
    {
        finished_ms.push_back(milliseconds);
        if (failed)
            ++failures;
        else
            smallest_body = std::min(smallest_body, body_size);
    }
};

double milliseconds_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Shared by all the calls of one concurrent batch. The mutex guards `round`; `start` is only read
// once the calls are running, and the latch opens when each call has counted down once.
struct CoreTally {
    Clock::time_point start;
    std::mutex mutex;
    Round round;
    std::latch done;
    CoreTally(int calls, Clock::time_point begin) : start(begin), done(calls) { }
};

Task<void> core_call(std::shared_ptr<BrokerSession> session, CoreTally& tally)
{
    ManagementRequest request { HttpMethod::Get, "queues", std::nullopt, std::move(session) };
    auto result = co_await management_request(std::move(request));
    // Taken before the lock, so waiting for other calls to record their results isn't charged to
    // this one.
    auto finished = milliseconds_since(tally.start);
    {
        std::lock_guard guard(tally.mutex);
        // Tested before add() raises the count, so only the first failure of the batch is printed.
        if (result.is_error() && tally.round.failures == 0)
            std::fprintf(stderr, "core call failed: %s\n", result.error().display().c_str());
        tally.round.add(finished, result.is_error(), result.is_error() ? 0 : result.value().size());
    }
    tally.done.count_down();
}

// The session is opened before the clock starts, which leaves building the client out of the
// measurement, while spawning the tasks is part of it. The tally lives on this stack frame, so the
// function must not return before the latch has opened.
Round core_concurrent(AsyncRuntime& runtime, Broker const& broker, int calls)
{
    auto session = open_bench_session(broker);
    CoreTally tally(calls, Clock::now());
    for (int index = 0; index < calls; ++index)
        spawn_task(runtime, core_call(session, tally));
    tally.done.wait();
    std::lock_guard guard(tally.mutex);
    return std::move(tally.round);
}

// The clock starts once for the whole series, so the recorded times are cumulative: three calls of
// 10 ms each are stored as 10, 20 and 30, and total_ms() gives 30.
Task<Round> core_one_at_a_time(std::shared_ptr<BrokerSession> session, int calls)
{
    Round round;
    auto start = Clock::now();
    for (int index = 0; index < calls; ++index) {
        ManagementRequest request { HttpMethod::Get, "queues", std::nullopt, session };
        auto result = co_await management_request(std::move(request));
        round.add(milliseconds_since(start), result.is_error(), result.is_error() ? 0 : result.value().size());
    }
    co_return round;
}

// libcurl may deliver a body in several pieces, so each one is appended. Returning anything but
// the number of bytes received would make libcurl abort the transfer with a write error.
size_t append_body(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The reference: one multi handle driven on this thread, each easy handle set up as the core's client sets
// up its transfers for a GET with basic login on a profile without a proxy.
Round direct_concurrent(Broker const& broker, int calls)
{
    CURLM* multi = curl_multi_init();
    // Limits the connections kept for reuse, not those open at once: 200 transfers may still use
    // more than four connections side by side.
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 4L);
    auto options = session_client_options(broker);
    auto url = broker.api_base_url + "/queues";
    // Sized once and never resized afterwards, because each transfer holds a pointer to its own
    // string.
    std::vector<std::string> bodies(static_cast<size_t>(calls));
    std::vector<CURL*> handles;
    // Setting up the easy handles is inside the measured time, as creating the requests is on the
    // core side.
    auto start = Clock::now();
    for (auto& body : bodies) {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
        // Keeps libcurl from using signals for its time-outs, which matters in a process that also
        // has runtime threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &append_body);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        // The same pointer again, so that the finished transfer can hand back its body below
        // without a search through the handles.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &body);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.request_timeout.count()));
        curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, static_cast<long>(options.idle_timeout.count()));
        curl_easy_setopt(easy, CURLOPT_USERAGENT, options.user_agent->c_str());
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, broker.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, broker.password.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_multi_add_handle(multi, easy);
        handles.push_back(easy);
    }
    Round round;
    int running = calls;
    // Starts at `calls`, so the transfers are driven at least once. When the last one ends, the
    // inner loop still collects its message before the outer condition is tested.
    while (running > 0) {
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            long status = 0;
            curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
            // libcurl reports CURLE_OK for an HTTP error answer such as 401 too, so the status has
            // to be checked as well.
            bool failed = message->data.result != CURLE_OK || status != 200;
            if (failed && round.failures == 0)
                std::fprintf(stderr, "direct call failed: %s (HTTP %ld)\n", curl_easy_strerror(message->data.result), status);
            std::string* body = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &body);
            round.add(milliseconds_since(start), failed, body->size());
        }
        // Sleeps until a socket is ready or a libcurl timer is due, for one second at most;
        // without it the loop would spin at full load while the broker works.
        if (running > 0)
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Each easy handle leaves the multi handle before it is freed, and the multi handle goes last,
    // the order libcurl asks for.
    for (CURL* easy : handles) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    curl_multi_cleanup(multi);
    return round;
}

// Sorts its own copy, so the caller's order survives. An even count averages the two middle
// values: 10, 20, 30, 40 gives (20 + 30) / 2 = 25, while 10, 20, 30 gives 20.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void print_round(char const* name, int number, Round const& round)
{
    std::printf("  round %d  %-30s all done %9.1f ms, half done %9.1f ms  (%d failed, answers of %zu bytes or more)\n", number, name,
        round.total_ms(), median(round.finished_ms), round.failures, round.smallest_body == SIZE_MAX ? 0 : round.smallest_body);
}

int run(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ENV_FILE [--calls N] [--queues N] [--rounds N] [--timeout-ms N]\n", argv[0]);
        return 2;
    }
    int calls = 200;
    int queues = 300;
    int rounds = 3;
    std::chrono::milliseconds request_timeout { 15000 };
    for (int index = 2; index + 1 < argc; index += 2) {
        std::string flag = argv[index];
        int value = std::atoi(argv[index + 1]);
        // atoi gives 0 for text that isn't a number, so "--calls abc" is refused here along with
        // zero and negative values.
        if (value <= 0) {
            std::fprintf(stderr, "%s needs a positive number\n", flag.c_str());
            return 2;
        }
        if (flag == "--calls")
            calls = value;
        else if (flag == "--queues")
            queues = value;
        else if (flag == "--rounds")
            rounds = value;
        else if (flag == "--timeout-ms")
            request_timeout = std::chrono::milliseconds(value);
        else {
            std::fprintf(stderr, "unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    auto broker = read_env_file(argv[1]);
    if (!broker) {
        std::fprintf(stderr, "can't read the broker's address and administrator from %s\n", argv[1]);
        return 1;
    }
    // Must come before the first session is opened, because the client's options are copied from
    // the broker at that point.
    broker->request_timeout = request_timeout;

    AsyncRuntime runtime;
    auto admin = open_bench_session(*broker);
    if (!admin) {
        std::fprintf(stderr, "can't build the HTTP client\n");
        return 1;
    }
    Fixture fixture { "velmora-bench-" + random_suffix() };
    std::printf("broker %s, vhost %s with %d queues, %d calls of GET queues, %u runtime threads, request time-out %lld ms\n",
        broker->api_base_url.c_str(), fixture.vhost.c_str(), queues, calls, runtime.thread_count(), static_cast<long long>(broker->request_timeout.count()));
    bool ready = set_up(runtime, admin, *broker, fixture, queues);
    int status = 0;
    if (ready) {
        // One call each way first, so neither side pays for the broker's first listing.
        (void)call_blocking(runtime, admin, HttpMethod::Get, "queues");
        (void)direct_concurrent(*broker, 1);

        std::vector<double> core_times;
        std::vector<double> direct_times;
        int failures = 0;
        for (int number = 1; number <= rounds; ++number) {
            // Alternating which goes first keeps a drifting machine from favouring either.
            Round core;
            Round direct;
            // Odd rounds start with the core and even ones with curl, so with the default three
            // rounds the core goes first twice.
            if (number % 2) {
                core = core_concurrent(runtime, *broker, calls);
                direct = direct_concurrent(*broker, calls);
            } else {
                direct = direct_concurrent(*broker, calls);
                core = core_concurrent(runtime, *broker, calls);
            }
            print_round("core, concurrent", number, core);
            print_round("direct curl multi, concurrent", number, direct);
            std::printf("  round %d  core / direct                  %9.2f\n", number, core.total_ms() / direct.total_ms());
            core_times.push_back(core.total_ms());
            direct_times.push_back(direct.total_ms());
            failures += core.failures + direct.failures;
        }
        // Uses a new session, as each concurrent round does, rather than the administrator's,
        // which has already carried the set-up calls.
        auto one_at_a_time = run_task_blocking(runtime, core_one_at_a_time(open_bench_session(*broker), calls));
        print_round("core, one at a time", 1, one_at_a_time);
        failures += one_at_a_time.failures;

        double core_median = median(core_times);
        double direct_median = median(direct_times);
        std::printf("\n%d concurrent calls, median of %d rounds:\n", calls, rounds);
        std::printf("  core                  %9.1f ms\n", core_median);
        std::printf("  direct curl multi     %9.1f ms\n", direct_median);
        std::printf("  ratio core / direct   %9.2f   (goal: 1.20 or less)\n", core_median / direct_median);
        // If the series took 1000 ms and the concurrent median is 250 ms, this prints 4.0x.
        std::printf("%d calls one at a time through the core: %.1f ms (%.1fx the concurrent core time)\n", calls, one_at_a_time.total_ms(),
            one_at_a_time.total_ms() / core_median);
        if (failures > 0) {
            std::printf("%d calls failed: the figures are not comparable\n", failures);
            status = 1;
        }
    } else {
        status = 1;
    }
    // Runs after a failed set-up too, since the vhost may exist by then. A failed removal is
    // printed with the vhost's name, so it can be deleted by hand, and leaves the exit status as
    // it was.
    if (auto removed = call_blocking(runtime, admin, HttpMethod::Delete, fmt::format("vhosts/{}", fixture.vhost)); removed.is_error())
        std::fprintf(stderr, "removing the vhost %s failed: %s\n", fixture.vhost.c_str(), removed.error().display().c_str());
    return status;
}

}
}

int main(int argc, char** argv)
{
    return velmora::run(argc, argv);
}

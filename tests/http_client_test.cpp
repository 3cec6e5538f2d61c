// The HTTP client against small local servers: what a real broker can't show (a server that never answers, a
// refused port, raw request bytes, proxies, many requests held open at once, a client dropped mid-request).

#include "rmq/management/http_client.h"

#include "foundation/encoding/base64.h"
#include "foundation/panic.h"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <atomic>
#include <cstdlib>
#include <fmt/format.h>
#include <map>
#include <mutex>
#include <ostream>
#include <strings.h>
#include <thread>

namespace velmora {
namespace {

using namespace std::chrono_literals;

struct ReceivedRequest {
    // Request line and header lines, exactly as sent.
    std::string head;
    std::string body;
};

std::string response_text(int status, std::string_view body)
{
    return fmt::format("HTTP/1.1 {} Answer\r\nContent-Length: {}\r\n\r\n{}", status, body.size(), body);
}

std::optional<size_t> content_length(std::string_view head)
{
    for (size_t start = head.find("\r\n"); start != std::string_view::npos;) {
        size_t end = head.find("\r\n", start + 2);
        auto line = head.substr(start + 2, end == std::string_view::npos ? std::string_view::npos : end - start - 2);
        if (line.size() > 15 && strncasecmp(line.data(), "content-length:", 15) == 0)
            return std::strtoul(std::string(line.substr(15)).c_str(), nullptr, 10);
        start = end;
    }
    return std::nullopt;
}

// A plain HTTP/1.1 server on 127.0.0.1 with keep-alive and a thread of its own. Each request is recorded,
// then held while the gate is closed, then answered by the responder.
class FixtureServer {
public:
    enum class Gate {
        // Answer at once.
        Open,
        // Never answer.
        Closed,
        // Hold every answer until this many requests are open at the same time.
        UntilAllOpen,
    };

    explicit FixtureServer(Gate gate = Gate::Open, int all_open = 0)
        : m_gate(gate)
        , m_all_open(all_open)
    {
        m_acceptor.open(asio::ip::tcp::v4());
        m_acceptor.set_option(asio::socket_base::reuse_address(true));
        m_acceptor.bind({ asio::ip::make_address("127.0.0.1"), 0 });
        m_acceptor.listen(1024);
        asio::co_spawn(m_context, accept_loop(), [](std::exception_ptr) { });
        m_thread = std::thread([this] { m_context.run(); });
    }

    ~FixtureServer()
    {
        m_context.stop();
        m_thread.join();
    }

    std::uint16_t port() const { return m_acceptor.local_endpoint().port(); }
    std::string base_url() const { return fmt::format("http://127.0.0.1:{}", port()); }

    void respond_with(std::function<std::string(ReceivedRequest const&)> responder)
    {
        std::lock_guard guard(m_mutex);
        m_responder = std::move(responder);
    }

    std::vector<ReceivedRequest> received() const
    {
        std::lock_guard guard(m_mutex);
        return m_received;
    }
    int accepted() const { return m_accepted; }
    int open_requests() const { return m_open; }
    int most_open_requests() const { return m_most_open; }

private:
    asio::awaitable<void> accept_loop()
    {
        while (true) {
            auto socket = co_await m_acceptor.async_accept(asio::use_awaitable);
            ++m_accepted;
            asio::co_spawn(m_context, serve(std::move(socket)), [](std::exception_ptr) { });
        }
    }

    asio::awaitable<void> serve(asio::ip::tcp::socket socket)
    {
        std::string buffer;
        while (true) {
            size_t head_end = co_await asio::async_read_until(socket, asio::dynamic_buffer(buffer), "\r\n\r\n", asio::use_awaitable);
            ReceivedRequest request { buffer.substr(0, head_end - 4), {} };
            buffer.erase(0, head_end);
            size_t length = content_length(request.head).value_or(0);
            if (buffer.size() < length)
                co_await asio::async_read(socket, asio::dynamic_buffer(buffer), asio::transfer_exactly(length - buffer.size()), asio::use_awaitable);
            request.body = buffer.substr(0, length);
            buffer.erase(0, length);
            std::function<std::string(ReceivedRequest const&)> responder;
            {
                std::lock_guard guard(m_mutex);
                m_received.push_back(request);
                responder = m_responder;
            }
            m_most_open = std::max(m_most_open.load(), ++m_open);
            co_await pass_gate();
            --m_open;
            auto answer = responder ? responder(request) : response_text(200, "ok");
            co_await asio::async_write(socket, asio::buffer(answer), asio::use_awaitable);
        }
    }

    asio::awaitable<void> pass_gate()
    {
        if (m_gate == Gate::Open || m_released)
            co_return;
        if (m_gate == Gate::UntilAllOpen && m_open >= m_all_open) {
            m_released = true;
            m_release.cancel();
            co_return;
        }
        // Cancelled when the last expected request arrives; the expiry only keeps a broken client from hanging.
        std::error_code ignored;
        co_await m_release.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }

    Gate m_gate;
    int m_all_open;
    asio::io_context m_context;
    asio::ip::tcp::acceptor m_acceptor { m_context };
    asio::steady_timer m_release { m_context, std::chrono::steady_clock::now() + 600s };
    bool m_released { false };
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::function<std::string(ReceivedRequest const&)> m_responder;
    std::vector<ReceivedRequest> m_received;
    std::atomic<int> m_accepted { 0 };
    std::atomic<int> m_open { 0 };
    std::atomic<int> m_most_open { 0 };
};

std::shared_ptr<HttpClient> make_client(HttpClientOptions options = {})
{
    auto client = HttpClient::create(std::move(options));
    EXPECT_FALSE(client.is_error());
    return client.is_error() ? nullptr : client.release_value();
}

Result<HttpResponse, HttpFailure> perform_blocking(AsyncRuntime& runtime, HttpClient& client, HttpRequest request)
{
    return run_task_blocking(runtime, client.perform(std::move(request)));
}

HttpRequest get(std::string url)
{
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

bool head_has_line(std::string_view head, std::string_view line)
{
    return head.find(fmt::format("\r\n{}\r\n", line)) != std::string_view::npos
        || head.ends_with(fmt::format("\r\n{}", line));
}

bool head_names_header(std::string_view head, std::string_view name)
{
    std::string lower_head(head);
    std::string lower_name(name);
    for (auto* text : { &lower_head, &lower_name })
        std::transform(text->begin(), text->end(), text->begin(), [](unsigned char c) { return std::tolower(c); });
    return lower_head.find("\r\n" + lower_name + ":") != std::string::npos;
}

void wait_until(std::function<bool()> condition)
{
    // Waiting for a state, not measuring time: the bound only turns a hang into a failure.
    for (int round = 0; round < 3000 && !condition(); ++round)
        std::this_thread::sleep_for(10ms);
}

TEST(ProxySettingsFromEnvironment, UpperCaseFirstEmptyMeansUnsetAndCgiIgnoresHttpProxy)
{
    struct Row {
        char const* name;
        std::map<std::string, std::string> environment;
        ProxySettings expected;
    };
    std::vector<Row> rows {
        { "Nothing", {}, {} },
        { "UpperCase", { { "ALL_PROXY", "http://all:1" }, { "HTTP_PROXY", "http://h:1" }, { "HTTPS_PROXY", "http://s:1" }, { "NO_PROXY", "a,b" } },
            { "http://all:1", "http://h:1", "http://s:1", "a,b" } },
        { "LowerCase", { { "all_proxy", "http://all:2" }, { "http_proxy", "http://h:2" }, { "https_proxy", "http://s:2" }, { "no_proxy", "c" } },
            { "http://all:2", "http://h:2", "http://s:2", "c" } },
        { "UpperWinsOverLower", { { "HTTPS_PROXY", "http://upper:1" }, { "https_proxy", "http://lower:1" } }, { {}, {}, "http://upper:1", {} } },
        { "EmptyUpperFallsToLower", { { "HTTP_PROXY", "" }, { "http_proxy", "http://lower:1" } }, { {}, "http://lower:1", {}, {} } },
        { "EmptyBothUnset", { { "NO_PROXY", "" }, { "no_proxy", "" } }, {} },
        { "CgiIgnoresHttpProxy", { { "REQUEST_METHOD", "GET" }, { "HTTP_PROXY", "http://h:1" }, { "http_proxy", "http://h:2" }, { "HTTPS_PROXY", "http://s:1" } },
            { {}, {}, "http://s:1", {} } },
        { "EmptyRequestMethodStillCgi", { { "REQUEST_METHOD", "" }, { "HTTP_PROXY", "http://h:1" } }, {} },
    };
    for (auto const& row : rows) {
        static std::map<std::string, std::string> const* environment;
        environment = &row.environment;
        auto settings = proxy_settings_from_environment([](char const* name) -> std::optional<std::string> {
            auto found = environment->find(name);
            return found == environment->end() ? std::nullopt : std::optional(found->second);
        });
        EXPECT_EQ(settings, row.expected) << row.name;
    }
}

TEST(LookupProcessEnvironment, TellsUnsetFromEmpty)
{
    ::setenv("VELMORA_HTTP_TEST_EMPTY", "", 1);
    ::unsetenv("VELMORA_HTTP_TEST_UNSET");
    EXPECT_EQ(lookup_process_environment("VELMORA_HTTP_TEST_EMPTY"), std::optional<std::string>(""));
    EXPECT_EQ(lookup_process_environment("VELMORA_HTTP_TEST_UNSET"), std::nullopt);
}

TEST(HttpClient, SendsMethodHeadersBodyAndLoginAsGivenAndReadsTheWholeAnswer)
{
    FixtureServer server;
    std::string large_answer(3 << 20, 'a');
    server.respond_with([&](ReceivedRequest const&) { return response_text(201, large_answer); });
    AsyncRuntime runtime(2);
    HttpClientOptions options;
    options.user_agent = "Velmora/0.1.0";
    auto client = make_client(options);

    HttpRequest request;
    request.method = HttpMethod::Put;
    request.url = server.base_url() + "/api/queues/%2F/q";
    request.headers = { { "content-type", "application/json" } };
    request.body = std::string(1 << 20, 'b');
    request.basic_auth = BasicCredentials { "guest", "pa:ss" };
    auto response = perform_blocking(runtime, *client, request);
    ASSERT_FALSE(response.is_error()) << response.error().text;
    EXPECT_EQ(response.value().status, 201);
    EXPECT_EQ(response.value().body, large_answer);

    auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    auto const& head = received[0].head;
    EXPECT_TRUE(head.starts_with("PUT /api/queues/%2F/q HTTP/1.1\r\n")) << head;
    EXPECT_TRUE(head_has_line(head, "content-type: application/json")) << head;
    EXPECT_TRUE(head_has_line(head, "Authorization: Basic " + base64_encode("guest:pa:ss"))) << head;
    EXPECT_TRUE(head_has_line(head, "User-Agent: Velmora/0.1.0")) << head;
    EXPECT_FALSE(head_names_header(head, "expect")) << head;
    EXPECT_EQ(received[0].body, *request.body);
}

TEST(HttpClient, EachMethodWithoutBodySendsNoMadeUpContentTypeAndNoUserAgentUnlessAsked)
{
    struct Row {
        HttpMethod method;
        bool content_length_zero;
    };
    FixtureServer server;
    AsyncRuntime runtime(2);
    auto client = make_client();
    for (auto row : { Row { HttpMethod::Get, false }, Row { HttpMethod::Delete, false }, Row { HttpMethod::Post, true }, Row { HttpMethod::Put, true } }) {
        HttpRequest request = get(server.base_url() + "/x");
        request.method = row.method;
        auto response = perform_blocking(runtime, *client, request);
        ASSERT_FALSE(response.is_error()) << response.error().text;
    }
    auto received = server.received();
    ASSERT_EQ(received.size(), 4u);
    for (size_t index = 0; index < received.size(); ++index) {
        auto const& head = received[index].head;
        EXPECT_TRUE(head.starts_with(fmt::format("{} /x HTTP/1.1\r\n", std::array { "GET", "DELETE", "POST", "PUT" }[index]))) << head;
        EXPECT_FALSE(head_names_header(head, "content-type")) << head;
        EXPECT_FALSE(head_names_header(head, "user-agent")) << head;
        EXPECT_FALSE(head_names_header(head, "authorization")) << head;
        EXPECT_EQ(head_has_line(head, "Content-Length: 0"), index >= 2) << head;
    }
}

TEST(HttpClient, EmptyUserAndPasswordStillLogIn)
{
    FixtureServer server;
    AsyncRuntime runtime(1);
    auto client = make_client();
    auto request = get(server.base_url() + "/x");
    request.basic_auth = BasicCredentials {};
    ASSERT_FALSE(perform_blocking(runtime, *client, request).is_error());
    auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(head_has_line(received[0].head, "Authorization: Basic " + base64_encode(":"))) << received[0].head;
}

TEST(HttpClient, DotSegmentsReachTheServerUnchanged)
{
    FixtureServer server;
    AsyncRuntime runtime(1);
    auto client = make_client();
    std::string path = "/api/./queues/../exchanges/%2E%2E/x/./?q=/../a";
    auto response = perform_blocking(runtime, *client, get(server.base_url() + path));
    ASSERT_FALSE(response.is_error()) << response.error().text;
    auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].head.starts_with("GET " + path + " HTTP/1.1\r\n")) << received[0].head;
}

TEST(HttpClient, UnusableRequestsFailAsBuilderErrorsWithoutSending)
{
    FixtureServer server;
    AsyncRuntime runtime(1);
    auto client = make_client();
    auto base = server.base_url();
    std::vector<HttpRequest> requests { get(""), get("127.0.0.1:" + std::to_string(server.port()) + "/x"), get("ftp://127.0.0.1/x"),
        get("file:///etc/passwd"), get(base + "/a b"), get(base + "/x\r\nX-Injected: 1"), get("http://[::1/x") };
    for (auto const& header : { HttpHeader { "authorization", "Bearer a\r\nX-Injected: 1" }, HttpHeader { "x-a\nb", "1" }, HttpHeader { "", "1" } }) {
        requests.push_back(get(base + "/x"));
        requests.back().headers = { header };
    }
    for (auto const& request : requests) {
        auto response = perform_blocking(runtime, *client, request);
        ASSERT_TRUE(response.is_error()) << request.url;
        EXPECT_EQ(response.error().kind, HttpFailure::Kind::Builder) << request.url << ": " << response.error().text;
        EXPECT_EQ(response.error().text, "builder error");
    }
    EXPECT_EQ(server.accepted(), 0);
}

TEST(HttpClient, ServerThatNeverAnswersTimesOut)
{
    FixtureServer server(FixtureServer::Gate::Closed);
    AsyncRuntime runtime(1);
    HttpClientOptions options;
    options.request_timeout = 300ms;
    auto client = make_client(options);
    auto response = perform_blocking(runtime, *client, get(server.base_url() + "/x"));
    ASSERT_TRUE(response.is_error());
    EXPECT_EQ(response.error().kind, HttpFailure::Kind::Timeout) << response.error().text;
    EXPECT_EQ(server.received().size(), 1u);
}

// A profile may ask for a zero time limit; curl would read that as no limit and wait for ever.
TEST(HttpClient, ZeroRequestTimeOutTimesOutWithoutSending)
{
    FixtureServer server;
    AsyncRuntime runtime(1);
    HttpClientOptions options;
    options.request_timeout = 0ms;
    auto client = make_client(options);
    auto response = perform_blocking(runtime, *client, get(server.base_url() + "/x"));
    ASSERT_TRUE(response.is_error());
    EXPECT_EQ(response.error().kind, HttpFailure::Kind::Timeout);
    EXPECT_EQ(server.accepted(), 0);
}

std::uint16_t refused_port()
{
    asio::io_context context;
    asio::ip::tcp::acceptor acceptor(context, { asio::ip::make_address("127.0.0.1"), 0 });
    return acceptor.local_endpoint().port();
}

TEST(HttpClient, RefusedPortIsAConnectFailureNamingTheAddress)
{
    AsyncRuntime runtime(1);
    auto client = make_client();
    auto port = refused_port();
    auto response = perform_blocking(runtime, *client, get(fmt::format("http://127.0.0.1:{}/x", port)));
    ASSERT_TRUE(response.is_error());
    EXPECT_EQ(response.error().kind, HttpFailure::Kind::Connect);
    EXPECT_TRUE(response.error().text.starts_with(fmt::format("Failed to connect to 127.0.0.1 port {} after ", port))) << response.error().text;
    EXPECT_TRUE(response.error().text.ends_with(" ms: Connection refused")) << response.error().text;
}

TEST(HttpClient, ConnectToSendsTheHostToLoopbackWhateverThePortAndKeepsTheHostHeader)
{
    FixtureServer server;
    AsyncRuntime runtime(1);
    HttpClientOptions options;
    options.connect_to = HttpClientOptions::ConnectTo { "rabbit.example", server.port() };
    auto client = make_client(options);
    for (auto const* url : { "http://rabbit.example:15672/api/overview", "http://RABBIT.example/api/whoami" }) {
        auto response = perform_blocking(runtime, *client, get(url));
        ASSERT_FALSE(response.is_error()) << url << ": " << response.error().text;
    }
    auto received = server.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(head_has_line(received[0].head, "Host: rabbit.example:15672")) << received[0].head;
    EXPECT_TRUE(head_has_line(received[1].head, "Host: RABBIT.example")) << received[1].head;
}

// Restores a process environment variable at the end of a test.
class ScopedEnvironment {
public:
    ScopedEnvironment(char const* name, std::string const& value)
        : m_name(name)
        , m_old(lookup_process_environment(name))
    {
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    char const* m_name;
    std::optional<std::string> m_old;
};

struct ProxyCase {
    char const* name;
    // "P" stands for the proxy's URL.
    ProxySettings settings;
    char const* scheme;
    bool via_proxy;
};

void PrintTo(ProxyCase const& row, std::ostream* out)
{
    *out << row.name;
}

class HttpClientProxyTest : public testing::TestWithParam<ProxyCase> { };

TEST_P(HttpClientProxyTest, GoesThroughTheProxyOnlyWhenTheSettingsSaySo)
{
    FixtureServer proxy;
    FixtureServer target;
    auto proxy_url = proxy.base_url();
    // Proxies in the environment must never matter: only the settings do.
    ScopedEnvironment http_proxy("http_proxy", proxy_url);
    ScopedEnvironment https_proxy("https_proxy", proxy_url);
    ScopedEnvironment all_proxy("ALL_PROXY", proxy_url);
    auto expand = [&](std::optional<std::string> const& value) { return value == "P" ? std::optional(proxy_url) : value; };
    HttpClientOptions options;
    options.proxy = { expand(GetParam().settings.all), expand(GetParam().settings.http), expand(GetParam().settings.https), GetParam().settings.no_proxy };
    // The https rows meet a plain server or a proxy that can't tunnel: only where the connection went counts.
    options.request_timeout = 1s;
    auto client = make_client(options);
    AsyncRuntime runtime(1);
    (void)perform_blocking(runtime, *client, get(fmt::format("{}://127.0.0.1:{}/x", GetParam().scheme, target.port())));
    EXPECT_EQ(proxy.accepted() > 0, GetParam().via_proxy);
    EXPECT_EQ(target.accepted() > 0, !GetParam().via_proxy);
    if (GetParam().via_proxy && GetParam().scheme == std::string_view("http")) {
        auto received = proxy.received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_TRUE(received[0].head.starts_with(fmt::format("GET http://127.0.0.1:{}/x HTTP/1.1", target.port()))) << received[0].head;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpClientProxyTest,
    testing::Values(ProxyCase { "NoneIgnoresEnvironment", {}, "http", false },
        ProxyCase { "HttpProxyForHttp", { {}, "P", {}, {} }, "http", true },
        ProxyCase { "AllProxyForHttp", { "P", {}, {}, {} }, "http", true },
        ProxyCase { "HttpsProxyNotForHttp", { {}, {}, "P", {} }, "http", false },
        ProxyCase { "HttpsProxyForHttps", { {}, {}, "P", {} }, "https", true },
        ProxyCase { "HttpProxyNotForHttps", { {}, "P", {}, {} }, "https", false },
        ProxyCase { "NoProxyListBypasses", { "P", {}, {}, "localhost,127.0.0.1" }, "http", false },
        ProxyCase { "NoProxyListOfOtherHosts", { "P", {}, {}, "rabbit.example" }, "http", true },
        ProxyCase { "OnlyNoProxyMeansDirect", { {}, {}, {}, "rabbit.example" }, "http", false }),
    [](testing::TestParamInfo<ProxyCase> const& info) { return info.param.name; });

struct Tally {
    std::atomic<int> succeeded { 0 };
    std::atomic<int> on_runtime { 0 };
    std::atomic<int> done { 0 };
    std::mutex mutex;
    std::vector<HttpFailure> failures;
};

// A coroutine function, not a lambda: a lambda's captures would die with the temporary closure.
Task<void> tally_request(HttpClient& client, std::string url, Tally& tally)
{
    auto response = co_await client.perform(get(std::move(url)));
    if (!response.is_error() && response.value().status == 200)
        ++tally.succeeded;
    if (response.is_error()) {
        std::lock_guard guard(tally.mutex);
        tally.failures.push_back(response.error());
    }
    if (current_thread_name() == "async-worker")
        ++tally.on_runtime;
    ++tally.done;
}

TEST(HttpClient, HundredRequestsAreOpenAtOnceOnTwoRuntimeThreadsAndCompleteOnTheRuntime)
{
    constexpr int count = 100;
    FixtureServer server(FixtureServer::Gate::UntilAllOpen, count);
    AsyncRuntime runtime(2);
    auto client = make_client();
    Tally tally;
    for (int index = 0; index < count; ++index)
        spawn_task(runtime, tally_request(*client, fmt::format("{}/q/{}", server.base_url(), index), tally));
    wait_until([&] { return tally.done == count; });
    EXPECT_EQ(server.most_open_requests(), count);
    EXPECT_EQ(tally.succeeded.load(), count);
    EXPECT_EQ(tally.on_runtime.load(), count);
}

TEST(HttpClient, DroppingTheClientFailsTheRequestsInFlight)
{
    constexpr int count = 5;
    FixtureServer server(FixtureServer::Gate::Closed);
    AsyncRuntime runtime(2);
    auto client = make_client();
    Tally tally;
    for (int index = 0; index < count; ++index)
        spawn_task(runtime, tally_request(*client, server.base_url() + "/x", tally));
    wait_until([&] { return server.open_requests() == count; });
    ASSERT_EQ(server.open_requests(), count);
    client.reset();
    wait_until([&] { return tally.done == count; });
    std::lock_guard guard(tally.mutex);
    ASSERT_EQ(tally.failures.size(), size_t(count));
    for (auto const& failure : tally.failures) {
        EXPECT_EQ(failure.kind, HttpFailure::Kind::Other);
        EXPECT_EQ(failure.text, "the HTTP client was shut down");
    }
    EXPECT_EQ(tally.on_runtime.load(), count);
}

// A fresh key and a self-signed certificate for it, as PEM.
struct TestIdentity {
    std::string certificate;
    std::string key;
};

TestIdentity make_identity(char const* common_name)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), &X509_free);
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<unsigned char const*>(common_name), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    X509_set_pubkey(certificate.get(), key.get());
    X509_sign(certificate.get(), key.get(), EVP_sha256());
    auto pem = [](auto write) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        write(bio.get());
        char* data = nullptr;
        long length = BIO_get_mem_data(bio.get(), &data);
        return std::string(data, static_cast<size_t>(length));
    };
    return { pem([&](BIO* bio) { PEM_write_bio_X509(bio, certificate.get()); }),
        pem([&](BIO* bio) { PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); }) };
}

TEST(HttpClientCreate, RootBundlesMustBePemButMayHoldNoCertificate)
{
    auto first = make_identity("first");
    auto second = make_identity("second");
    struct Row {
        char const* name;
        std::string pem;
        bool builds;
    };
    std::vector<Row> rows {
        { "OneCertificate", first.certificate, true },
        { "TwoCertificatesWithTextBetween", "CA one\n" + first.certificate + "\nCA two\n" + second.certificate, true },
        { "KeyBesideCertificateIgnored", first.certificate + first.key, true },
        { "Empty", "", true },
        { "TextWithoutCertificates", "no certificates here\n", true },
        { "BadBase64", "-----BEGIN CERTIFICATE-----\n!!!!\n-----END CERTIFICATE-----\n", false },
        { "NoEndLine", first.certificate.substr(0, first.certificate.size() - 30), false },
        { "NotACertificateInside", "-----BEGIN CERTIFICATE-----\naGVsbG8=\n-----END CERTIFICATE-----\n", false },
    };
    for (auto const& row : rows) {
        HttpClientOptions options;
        options.extra_root_certificates = row.pem;
        auto client = HttpClient::create(options);
        EXPECT_EQ(!client.is_error(), row.builds) << row.name;
        if (client.is_error()) {
            EXPECT_EQ(client.error().part, HttpBuildFailure::Part::RootCertificates) << row.name;
            EXPECT_EQ(client.error().text, "builder error");
        }
    }
}

TEST(HttpClientCreate, ClientIdentityNeedsCertificatesAndAKeyAndNothingElse)
{
    auto leaf = make_identity("velmora-cert");
    auto issuer = make_identity("issuer");
    struct Row {
        char const* name;
        std::string pem;
        bool builds;
    };
    std::vector<Row> rows {
        { "CertificateThenKey", leaf.certificate + "\n" + leaf.key, true },
        { "KeyThenCertificate", leaf.key + leaf.certificate, true },
        { "ChainAndKey", leaf.certificate + issuer.certificate + leaf.key, true },
        { "CertificateOnly", leaf.certificate, false },
        { "KeyOnly", leaf.key, false },
        { "Empty", "", false },
        { "NotPem", "garbage", false },
        { "PublicKeyBeside", leaf.certificate + leaf.key + "-----BEGIN PUBLIC KEY-----\naGVsbG8=\n-----END PUBLIC KEY-----\n", false },
        { "BrokenKey", leaf.certificate + "-----BEGIN PRIVATE KEY-----\naGVsbG8=\n-----END PRIVATE KEY-----\n", false },
    };
    for (auto const& row : rows) {
        HttpClientOptions options;
        options.client_identity = row.pem;
        auto client = HttpClient::create(options);
        EXPECT_EQ(!client.is_error(), row.builds) << row.name;
        if (client.is_error()) {
            EXPECT_EQ(client.error().part, HttpBuildFailure::Part::ClientIdentity) << row.name;
        }
    }
}

}
}

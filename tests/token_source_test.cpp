/*
 * Tests how fetch_token discovers an OAuth 2 token endpoint, requests a token, caches both and
 * reports failures, against a local issuer. The scenario text passed to the issuer does two jobs:
 * it is the path under which requests are logged and counted, and its comma-separated options
 * choose how the issuer behaves. Each source reads a fake clock, so a test moves time between
 * fetches and then compares the returned tokens, the issuer's counts and the source's cache. The
 * last test only builds the HTTP client.
 */
#include "rmq/management/token_source.h"

#include "support/loopback_http_stub.h"
#include "support/oauth_issuer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test_support::OAuthIssuer;

// Expiry decisions read this clock; a test moves it instead of waiting.
class FakeClock {
public:
    // The returned function shares the counter and not the FakeClock itself, so a later advance
    // reaches sources already made. Assigning a new FakeClock leaves them on the old counter.
    std::function<std::chrono::steady_clock::time_point()> function() const
    {
        return [ticks = m_ticks] { return std::chrono::steady_clock::time_point {} + std::chrono::hours(1) + std::chrono::nanoseconds(ticks->load()); };
    }

    void advance(std::chrono::nanoseconds step) { *m_ticks += step.count(); }

private:
    // Atomic, so that a fetch on another thread can read the time while the test owns the clock.
    std::shared_ptr<std::atomic<std::int64_t>> m_ticks { std::make_shared<std::atomic<std::int64_t>>(0) };
};

std::string json_text(JsonValue const& log, std::string_view key)
{
    auto const* value = log.is_object() ? log.as_object().find(key) : nullptr;
    return value && value->is_string() ? value->as_string() : std::string("<none>");
}

// A missing key or a value that is not an array gives an empty list. An element that is not text
// keeps its place as "<not text>", so the number and order of entries still count in a comparison.
std::vector<std::string> json_texts(JsonValue const& log, std::string_view key)
{
    std::vector<std::string> texts;
    auto const* value = log.is_object() ? log.as_object().find(key) : nullptr;
    if (!value || !value->is_array())
        return texts;
    for (auto const& element : value->as_array())
        texts.push_back(element.is_string() ? element.as_string() : "<not text>");
    return texts;
}

// Starts an issuer for each test and ties the sources made here to the fixture's clock. Members
// are destroyed in reverse order, so the runtime outlives the issuer and the clock.
class TokenSourceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(issuer.started()) << "tests/tools/oauth_server.py did not start"; }

    std::shared_ptr<TokenSource> make_source(std::string issuer_url, std::shared_ptr<HttpClient> http = nullptr)
    {
        auto source = test_support::test_token_source(std::move(issuer_url), std::move(http));
        source->now = clock.function();
        return source;
    }

    std::shared_ptr<TokenSource> make_source_for(std::string_view scenario) { return make_source(issuer.issuer(scenario)); }

    // Blocks until the coroutine has ended, so passing the source by reference is enough here.
    Result<std::string> fetch(TokenSource& source) { return run_task_blocking(runtime, fetch_token(source)); }

    // Returns an empty string after a failure, because EXPECT does not stop the test. A test that
    // must tell an empty token from a failure has to use fetch.
    std::string fetch_ok(TokenSource& source)
    {
        auto token = fetch(source);
        EXPECT_FALSE(token.is_error()) << token.error().display();
        return token.is_error() ? std::string() : token.release_value();
    }

    AsyncRuntime runtime { 4 };
    OAuthIssuer issuer;
    FakeClock clock;
};

TEST_F(TokenSourceTest, DiscoversTheEndpointPostsTheGrantAndReusesTheToken)
{
    auto source = make_source_for("plain");
    auto const first = fetch_ok(*source);
    EXPECT_FALSE(first.empty());

    auto const log = issuer.log("plain");
    EXPECT_EQ(json_texts(log, "discovery_paths"), std::vector<std::string> { "/plain/.well-known/openid-configuration" });
    EXPECT_EQ(json_texts(log, "token_paths"), std::vector<std::string> { "/plain/token" });
    EXPECT_EQ(json_text(log, "last_form"), "grant_type=client_credentials&client_id=velmora-client&client_secret=s3cret");
    auto const& headers = log.as_object().find("last_token_headers")->as_object();
    EXPECT_EQ(headers.find("content-type")->as_string(), "application/x-www-form-urlencoded");
    EXPECT_EQ(headers.find("accept")->as_string(), "application/json");
    // The OAuth 2 client sends no user agent.
    EXPECT_FALSE(headers.contains("user-agent"));

    // The clock has not moved, so the second fetch must come from the cache: the same token, with
    // both counts still at 1.
    EXPECT_EQ(fetch_ok(*source), first);
    EXPECT_EQ(issuer.discovery_count("plain"), 1u);
    EXPECT_EQ(issuer.token_count("plain"), 1u);
    EXPECT_EQ(source->cache.token_endpoint, issuer.issuer("plain") + "/token");
}

TEST_F(TokenSourceTest, FormValuesArePercentEncodedByteByByte)
{
    auto source = make_source_for("encoding");
    // The two bytes of the UTF-8 "é" become %C3%A9, a space becomes %20 and not "+", and "~", ".",
    // "_" and "-" stay as they are. "*" is encoded too, and the scope keeps its outer spaces.
    source->client_id = "a b/\xC3\xA9~._-Z9";
    source->client_secret = "p&=+%?";
    source->scope = " rabbitmq.read:*/* ";
    fetch_ok(*source);
    EXPECT_EQ(json_text(issuer.log("encoding"), "last_form"),
        "grant_type=client_credentials&client_id=a%20b%2F%C3%A9~._-Z9&client_secret=p%26%3D%2B%25%3F&scope=%20rabbitmq.read%3A%2A%2F%2A%20");
}

// An empty secret still sends its key with nothing after the "=", whereas an unset scope leaves
// out the whole parameter.
TEST_F(TokenSourceTest, NoScopeEndsTheBodyAfterTheSecret)
{
    auto source = make_source_for("no-scope");
    source->client_secret = "";
    fetch_ok(*source);
    EXPECT_EQ(json_text(issuer.log("no-scope"), "last_form"), "grant_type=client_credentials&client_id=velmora-client&client_secret=");
}

// How long a token is handed out again: until 60 s before the expiry its answer implies.
TEST_F(TokenSourceTest, ExpiresInDecidesHowLongTheTokenIsReused)
{
    struct Case {
        char const* expires_in;
        // Seconds after the fetch at which the token is still reused and at which it is replaced; equal
        // values mean it is never reused.
        std::int64_t last_reuse;
        std::int64_t replaced;
    };
    // With "3600" the limit is 3600 - 60 = 3540 s: reused at 3539.999 s, replaced at 3540 s. An
    // absent, fractional, negative or oversized value counts as 300 s, which gives 240 s. At 60 s
    // or less nothing remains to reuse.
    Case const cases[] = {
        { "300", 239, 240 },
        { "absent", 239, 240 },
        { "3600.5", 239, 240 },
        { "-5", 239, 240 },
        // Beyond any integer: a float to the JSON reader, so the default lifetime.
        { "100000000000000000000000", 239, 240 },
        { "3600", 3539, 3540 },
        { "61", 0, 1 },
        { "60", -1, 0 },
        { "0", -1, 0 },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.expires_in);
        auto const scenario = fmt::format("lifetime,expires_in={}", test.expires_in);
        auto source = make_source_for(scenario);
        // Starts again at zero for this case. make_source_for bound the source to the previous
        // counter, so `now` has to be set again.
        clock = FakeClock();
        source->now = clock.function();
        auto const first = fetch_ok(*source);
        // A negative last_reuse skips this part: the clock stays put and the very next fetch must
        // already bring a new token.
        if (test.last_reuse >= 0) {
            clock.advance(std::chrono::seconds(test.last_reuse) + 999ms);
            EXPECT_EQ(fetch_ok(*source), first);
            EXPECT_EQ(issuer.token_count(scenario), 1u);
            // Adds the missing millisecond, which lands exactly on `replaced`: for "61", 0.999 s +
            // 0.001 s = 1 s. This shows that the limit itself no longer counts as reusable.
            clock.advance(std::chrono::seconds(test.replaced - test.last_reuse) - 999ms);
        }
        EXPECT_NE(fetch_ok(*source), first);
        EXPECT_EQ(issuer.token_count(scenario), 2u);
        // Replacing the token must not repeat the discovery; the endpoint is kept apart from the
        // token's expiry.
        EXPECT_EQ(issuer.discovery_count(scenario), 1u);
    }
}

// The lifetime is 2^64 - 1 seconds, far more than a steady clock counting nanoseconds in 64 bits
// can hold, so the expiry has to stop at the largest time point.
TEST_F(TokenSourceTest, AHugeLifetimeLastsAsLongAsTheClockInsteadOfOverflowing)
{
    auto const scenario = "huge,expires_in=18446744073709551615";
    auto source = make_source_for(scenario);
    auto const first = fetch_ok(*source);
    EXPECT_EQ(source->cache.expiry, std::chrono::steady_clock::time_point::max());
    // A hundred years is about 3.15e18 ns, which still fits the signed 64-bit counter's limit of
    // about 9.22e18.
    clock.advance(std::chrono::hours(24 * 365 * 100));
    EXPECT_EQ(fetch_ok(*source), first);
    EXPECT_EQ(issuer.token_count(scenario), 1u);
}

// A definite answer without a usable endpoint makes the issuer text the endpoint for the rest of the session.
TEST_F(TokenSourceTest, AnsweredDiscoveryWithoutAnEndpointFallsBackToTheIssuerForGood)
{
    for (auto const* mode : { "404", "500", "notjson", "missing", "nonstring" }) {
        SCOPED_TRACE(mode);
        // A lifetime of 60 s: every call fetches anew.
        auto const scenario = fmt::format("fallback,expires_in=60,discovery={}", mode);
        auto source = make_source_for(scenario);
        fetch_ok(*source);
        fetch_ok(*source);
        // Two fetches but one discovery: the fallback was remembered. Both token requests
        // therefore went to the issuer's own path, without "/token".
        EXPECT_EQ(issuer.discovery_count(scenario), 1u);
        auto const path = "/" + scenario;
        EXPECT_EQ(json_texts(issuer.log(scenario), "token_paths"), (std::vector<std::string> { path, path }));
        EXPECT_EQ(source->cache.token_endpoint, issuer.issuer(scenario));
    }
}

// The issuer announces a path other than "/token". The first "oauth2-token" in the expected path
// belongs to the scenario text, the second is the announced endpoint.
TEST_F(TokenSourceTest, ADiscoveredEndpointIsUsedUnchanged)
{
    auto const scenario = "elsewhere,endpoint=oauth2-token";
    auto source = make_source_for(scenario);
    fetch_ok(*source);
    EXPECT_EQ(json_texts(issuer.log(scenario), "token_paths"), std::vector<std::string> { "/elsewhere,endpoint=oauth2-token/oauth2-token" });
}

// An empty string is still a text value, so it is cached as the endpoint and does not fall back to
// the issuer as a missing or non-text one does. Each fetch then fails before any token request
// reaches the issuer, and discovery is not repeated.
TEST_F(TokenSourceTest, AnEmptyDiscoveredEndpointIsKeptAndIsNoUsableUrl)
{
    auto const scenario = "empty,discovery=empty";
    auto source = make_source_for(scenario);
    for (int call = 0; call < 2; ++call) {
        auto token = fetch(*source);
        ASSERT_TRUE(token.is_error());
        EXPECT_EQ(token.error().kind(), AppError::Kind::Request);
        EXPECT_EQ(token.error().display(), "can't reach the OAuth 2 issuer: builder error");
    }
    EXPECT_EQ(issuer.discovery_count(scenario), 1u);
    EXPECT_EQ(issuer.token_count(scenario), 0u);
    EXPECT_EQ(source->cache.token_endpoint, "");
}

// Discovery that got no answer at all is not remembered: the call that saw it tries the issuer text, and the
// next call that needs a token discovers again.
TEST_F(TokenSourceTest, UnansweredDiscoveryIsTriedAgainByTheNextFetch)
{
    // drop:1 leaves only the first discovery unanswered, and the 60 s lifetime makes the second
    // fetch need a new token.
    auto const scenario = "blip,expires_in=60,discovery=drop:1";
    auto source = make_source_for(scenario);
    fetch_ok(*source);
    EXPECT_FALSE(source->cache.token_endpoint.has_value());
    fetch_ok(*source);
    EXPECT_EQ(issuer.discovery_count(scenario), 2u);
    // The first request used the issuer text as a stopgap, the second the endpoint found by the
    // repeated discovery.
    EXPECT_EQ(json_texts(issuer.log(scenario), "token_paths"), (std::vector<std::string> { "/" + std::string(scenario), "/" + std::string(scenario) + "/token" }));
    EXPECT_EQ(source->cache.token_endpoint, issuer.issuer(scenario) + "/token");
}

TEST_F(TokenSourceTest, AnIssuerThatWentAwayFailsThatCallOnlyAndIsDiscoveredAfresh)
{
    // The first discovery and the first token request both go unanswered, so even the stopgap
    // endpoint fails. That is why the error names the issuer's URL.
    auto const scenario = "away,discovery=drop:1,token=drop:1";
    auto source = make_source_for(scenario);
    auto token = fetch(*source);
    ASSERT_TRUE(token.is_error());
    EXPECT_EQ(token.error().kind(), AppError::Kind::Request);
    EXPECT_EQ(token.error().display(), fmt::format("can't reach the OAuth 2 issuer: error sending request for url ({})", issuer.issuer(scenario)));
    EXPECT_FALSE(source->cache.token_endpoint.has_value());
    EXPECT_FALSE(source->cache.access_token.has_value());

    // Nothing was cached by the failed call, so this one discovers again and gets its token from
    // the "/token" endpoint.
    fetch_ok(*source);
    EXPECT_EQ(issuer.discovery_count(scenario), 2u);
    EXPECT_EQ(json_texts(issuer.log(scenario), "token_paths").back(), "/" + std::string(scenario) + "/token");
}

TEST_F(TokenSourceTest, ATimedOutDiscoveryIsNotRemembered)
{
    HttpClientOptions options;
    options.user_agent = std::nullopt;
    // Short enough to keep the test quick, long enough for the answered token request on a busy machine.
    options.request_timeout = 1s;
    auto client = HttpClient::create(options);
    ASSERT_FALSE(client.is_error());
    // Discovery hangs on every attempt, so each fetch waits out the one-second limit and then asks
    // the issuer URL for the token. The 60 s lifetime forces the second fetch to do it all again.
    auto const scenario = "slow,expires_in=60,discovery=hang";
    auto source = make_source(issuer.issuer(scenario), client.release_value());
    fetch_ok(*source);
    EXPECT_FALSE(source->cache.token_endpoint.has_value());
    fetch_ok(*source);
    EXPECT_EQ(issuer.discovery_count(scenario), 2u);
}

// Nothing listens on the port, so discovery and the token request both fail. The error carries the
// plain issuer URL, the stopgap token endpoint, and not the discovery address.
TEST_F(TokenSourceTest, AnUnreachableIssuerNamesTheTokenEndpoint)
{
    auto const issuer_url = fmt::format("http://127.0.0.1:{}", test_support::refused_loopback_port());
    auto source = make_source(issuer_url);
    auto token = fetch(*source);
    ASSERT_TRUE(token.is_error());
    EXPECT_EQ(token.error().kind(), AppError::Kind::Request);
    EXPECT_EQ(token.error().display(), fmt::format("can't reach the OAuth 2 issuer: error sending request for url ({})", issuer_url));
    EXPECT_FALSE(source->cache.token_endpoint.has_value());
}

TEST_F(TokenSourceTest, RefusalsAndAnswersWithoutAToken)
{
    struct Case {
        char const* token_mode;
        AppError::Kind kind;
        std::uint16_t status;
        char const* display;
    };
    // A refusal keeps the HTTP status and ends with the issuer's reason, or "no reason given" if
    // its answer offers none that can be used. An answer that only lacks the token is a Request
    // error with status 0.
    Case const cases[] = {
        { "401", AppError::Kind::Api, 401, "The OAuth 2 issuer refused the client: invalid_client" },
        { "400_numeric", AppError::Kind::Api, 400, "The OAuth 2 issuer refused the client: no reason given" },
        { "400_described", AppError::Kind::Api, 400, "The OAuth 2 issuer refused the client: the client secret is wrong" },
        { "500_empty", AppError::Kind::Api, 500, "The OAuth 2 issuer refused the client: no reason given" },
        { "no_token", AppError::Kind::Request, 0, "the OAuth 2 issuer sent no access token" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.token_mode);
        auto source = make_source_for(fmt::format("refused,token={}", test.token_mode));
        auto token = fetch(*source);
        ASSERT_TRUE(token.is_error());
        EXPECT_EQ(token.error().kind(), test.kind);
        EXPECT_EQ(token.error().status(), test.status);
        EXPECT_EQ(token.error().display(), test.display);
        EXPECT_FALSE(source->cache.access_token.has_value());
    }
}

// The cache must hold an empty string rather than no value. fetch is called directly because
// fetch_ok also returns an empty string on failure.
TEST_F(TokenSourceTest, AnEmptyAccessTokenIsAToken)
{
    auto source = make_source_for("blank,token=empty_token");
    auto token = fetch(*source);
    ASSERT_FALSE(token.is_error()) << token.error().display();
    EXPECT_EQ(token.value(), "");
    EXPECT_EQ(source->cache.access_token, "");
}

TEST_F(TokenSourceTest, AFailedRefreshLeavesTheCacheAsItWasAndTheOldTokenIsNotHandedOut)
{
    auto const scenario = "refresh,expires_in=300,refuse_from=2";
    auto source = make_source_for(scenario);
    auto const first = fetch_ok(*source);
    auto const expiry = source->cache.expiry;
    // 250 s lies between the reuse limit of 240 s and the real expiry at 300 s: the old token has
    // not run out yet, but it must be refreshed and may not stand in when the refresh is refused.
    clock.advance(250s);
    for (int call = 0; call < 2; ++call) {
        auto token = fetch(*source);
        ASSERT_TRUE(token.is_error());
        EXPECT_EQ(token.error().display(), "The OAuth 2 issuer refused the client: invalid_client");
        EXPECT_EQ(source->cache.access_token, first);
        EXPECT_EQ(source->cache.expiry, expiry);
        EXPECT_EQ(source->cache.token_endpoint, issuer.issuer(scenario) + "/token");
    }
    // One granted request and two refused ones: a refusal is not remembered, so each call asks the
    // issuer again.
    EXPECT_EQ(issuer.token_count(scenario), 3u);
    EXPECT_EQ(issuer.discovery_count(scenario), 1u);
}

TEST_F(TokenSourceTest, TenConcurrentCallsShareOneDiscoveryAndOneTokenRequest)
{
    auto source = make_source_for("crowd");
    std::vector<std::future<Result<std::string>>> calls;
    for (int call = 0; call < 10; ++call) {
        auto promise = std::make_shared<std::promise<Result<std::string>>>();
        calls.push_back(promise->get_future());
        // The pointers are parameters and not captures: parameters are copied into the coroutine's
        // frame, while the lambda object is gone at the end of this statement, possibly before the
        // task has finished.
        spawn_task(runtime, [](std::shared_ptr<TokenSource> source, std::shared_ptr<std::promise<Result<std::string>>> promise) -> Task<void> {
            promise->set_value(co_await fetch_token(*source));
        }(source, promise));
    }
    std::vector<std::string> tokens;
    for (auto& call : calls) {
        auto token = call.get();
        ASSERT_FALSE(token.is_error()) << token.error().display();
        tokens.push_back(token.release_value());
    }
    // Every token must equal the first; together with the counts of 1 this shows that the other
    // nine calls got the result of a single request.
    EXPECT_EQ(std::vector<std::string>(10, tokens.front()), tokens);
    EXPECT_EQ(issuer.discovery_count("crowd"), 1u);
    EXPECT_EQ(issuer.token_count("crowd"), 1u);
}

// Only builds the client, once without a proxy and once with a proxy and exceptions. No request is
// sent, so nothing has to listen at the proxy address.
TEST(OAuthHttpClient, BuildsWithTheEnvironmentsProxyChoice)
{
    EXPECT_FALSE(make_oauth_http_client(ProxySettings {}).is_error());
    ProxySettings proxy;
    proxy.all = "http://127.0.0.1:3128";
    proxy.no_proxy = "localhost,127.0.0.1";
    EXPECT_FALSE(make_oauth_http_client(proxy).is_error());
}

}
}

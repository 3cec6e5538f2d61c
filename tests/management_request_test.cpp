/*
 * Tests a request to the broker's management API from its parts up to whole calls. The first tests
 * check the path, read-only and method rules and the error texts as plain functions. The next ones
 * send requests through a real HTTP client to a loopback stub, which records the raw text it
 * receives and gives a fixed answer, with a local issuer for OAuth tokens. The last group repeats
 * the main cases against a running broker. Both request groups build a BrokerSession, adjust its
 * fields and call send, which blocks until the coroutine has finished.
 */
#include "rmq/management/management_request.h"

#include "foundation/encoding/base64.h"
#include "foundation/json/writer.h"
#include "support/broker_peer.h"
#include "support/loopback_http_stub.h"
#include "support/oauth_issuer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test_support::BrokerPeer;
using test_support::LoopbackHttpStub;
using test_support::OAuthIssuer;

// ---- Paths, the read-only rule and the small mappings ----

TEST(CheckedApiPath, LeadingSlashesGoAndDotPiecesAreRefusedWhereverTheyStand)
{
    struct Case {
        char const* path;
        // The checked path, or nothing when it is refused.
        std::optional<char const*> checked;
    };
    // The path is cut into pieces at "/" and "?" alike, in the query as well. "queues?a?..?b" is
    // refused since ".." stands alone between two question marks, while "queues?x=.." passes
    // because its piece is "x=..". Percent-encoded dots are not decoded and go through as they
    // are. Only leading slashes are dropped; the double slash in "queues//orders" stays.
    Case const cases[] = {
        { "overview", "overview" },
        { "/overview", "overview" },
        { "//overview", "overview" },
        { "///overview", "overview" },
        { "", "" },
        { "queues/%2F/orders?columns=name", "queues/%2F/orders?columns=name" },
        { "queues//orders", "queues//orders" },
        // Only a piece that is exactly one or two dots is special.
        { "queues/.../x", "queues/.../x" },
        { "queues/a..b", "queues/a..b" },
        { "queues/..a/a..", "queues/..a/a.." },
        { "queues/.x", "queues/.x" },
        { "queues/%2E%2E/users", "queues/%2E%2E/users" },
        { "queues/%2e%2e", "queues/%2e%2e" },
        { "queues/%2E", "queues/%2E" },
        { "queues?x=..", "queues?x=.." },
        { "queues?name=a&x=../y", "queues?name=a&x=../y" },
        { "..", std::nullopt },
        { "../users", std::nullopt },
        { "/queues/../users", std::nullopt },
        { "queues/..", std::nullopt },
        { "queues/..?columns=name", std::nullopt },
        { "queues?columns=name/..", std::nullopt },
        { "queues?..", std::nullopt },
        { "queues?a?..?b", std::nullopt },
        { ".", std::nullopt },
        { "./overview", std::nullopt },
        { "queues/./users", std::nullopt },
        { "queues/.?x=1", std::nullopt },
        { "queues?.", std::nullopt },
        { "queues?x=1/.", std::nullopt },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.path);
        auto checked = checked_api_path(test.path);
        if (test.checked) {
            ASSERT_FALSE(checked.is_error()) << checked.error().display();
            EXPECT_EQ(checked.value(), *test.checked);
            continue;
        }
        ASSERT_TRUE(checked.is_error());
        EXPECT_EQ(checked.error().kind(), AppError::Kind::InvalidInput);
        std::string_view without_slashes = test.path;
        // For a path with no character but slashes the search returns npos, and the minimum turns
        // that into the full length, so remove_prefix never cuts past the end. The message shows
        // the path without its leading slashes: "/queues/../users" is reported as
        // "queues/../users".
        without_slashes.remove_prefix(std::min(without_slashes.find_first_not_of('/'), without_slashes.size()));
        EXPECT_EQ(checked.error().display(), fmt::format("invalid input: bad API path {}", without_slashes));
    }
}

TEST(ReadOnlyAllows, OnlyReadsAndTheRequeueingPeek)
{
    auto const requeue = JsonValue::object({ { "count", 5 }, { "ackmode", "ack_requeue_true" }, { "encoding", "auto" } });
    auto const drop = JsonValue::object({ { "count", 5 }, { "ackmode", "ack_requeue_false" } });
    auto const not_text = JsonValue::object({ { "ackmode", true } });
    // The array holds an acceptable object, but the rule reads ackmode from the body itself, so
    // wrapping it is a refusal.
    auto const array = JsonValue(JsonArray { requeue });
    struct Case {
        HttpMethod method;
        char const* path;
        std::optional<JsonValue> body;
        bool allowed;
    };
    // GET passes whatever its body. POST passes only for a path that starts with "queues/" and
    // ends in "/get" before the first "?", with an object body whose ackmode is the text
    // "ack_requeue_true". A missing or non-text ackmode counts as a refusal. In
    // "queues/%2F/orders/get/x?/get" the part before the "?" ends in "/x", so the "/get" in the
    // query doesn't help.
    Case const cases[] = {
        { HttpMethod::Get, "overview", std::nullopt, true },
        { HttpMethod::Get, "queues/%2F/orders", drop, true },
        { HttpMethod::Post, "queues/%2F/orders/get", requeue, true },
        { HttpMethod::Post, "/queues/%2F/orders/get", requeue, true },
        { HttpMethod::Post, "queues/%2F/orders/get?x=1", requeue, true },
        { HttpMethod::Post, "queues/%2F/orders/get", drop, false },
        { HttpMethod::Post, "queues/%2F/orders/get", std::nullopt, false },
        { HttpMethod::Post, "queues/%2F/orders/get", array, false },
        { HttpMethod::Post, "queues/%2F/orders/get", not_text, false },
        { HttpMethod::Post, "queues/%2F/orders/get", JsonValue::object({}), false },
        { HttpMethod::Put, "queues/%2F/orders/get", requeue, false },
        { HttpMethod::Delete, "queues/%2F/orders/get", requeue, false },
        { HttpMethod::Post, "exchanges/%2F/amq.direct/publish", requeue, false },
        { HttpMethod::Post, "queues/%2F/orders/gets", requeue, false },
        { HttpMethod::Post, "vhosts/queues/x/get", requeue, false },
        { HttpMethod::Post, "queues/%2F/orders/get/x?/get", requeue, false },
        { HttpMethod::Put, "users/someone", std::nullopt, false },
        { HttpMethod::Delete, "queues/%2F/orders/contents", std::nullopt, false },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(fmt::format("{} {}", http_method_name(test.method), test.path));
        EXPECT_EQ(read_only_allows(test.method, test.path, test.body), test.allowed);
    }
}

TEST(ParseHttpMethod, ExactlyTheFourUpperCaseNames)
{
    EXPECT_EQ(parse_http_method("GET"), HttpMethod::Get);
    EXPECT_EQ(parse_http_method("PUT"), HttpMethod::Put);
    EXPECT_EQ(parse_http_method("POST"), HttpMethod::Post);
    EXPECT_EQ(parse_http_method("DELETE"), HttpMethod::Delete);
    // The comparison is exact: other case, surrounding spaces and methods outside the four give
    // nothing instead of a default.
    for (auto const* name : { "get", "Post", "PATCH", "HEAD", "", " GET", "GET " })
        EXPECT_EQ(parse_http_method(name), std::nullopt) << name;
}

TEST(RequestErrorText, TimeOutsConnectFailuresAndTheRest)
{
    struct Case {
        HttpFailure failure;
        char const* display;
    };
    // A timeout drops the transport's own text for a fixed sentence, a connect failure keeps it
    // behind a prefix, and the other kinds pass it on unchanged.
    Case const cases[] = {
        { { HttpFailure::Kind::Timeout, "Operation timed out after 300 milliseconds with 0 bytes received" }, "the management API didn't answer in time" },
        { { HttpFailure::Kind::Connect, "Failed to connect to 127.0.0.1 port 1: Connection refused" },
            "can't reach the management API: Failed to connect to 127.0.0.1 port 1: Connection refused" },
        { { HttpFailure::Kind::Other, "SSL certificate problem: unable to get local issuer certificate" }, "SSL certificate problem: unable to get local issuer certificate" },
        { { HttpFailure::Kind::Builder, "builder error" }, "builder error" },
    };
    for (auto const& test : cases) {
        auto const error = request_error_text(test.failure);
        EXPECT_EQ(error.kind(), AppError::Kind::Request);
        EXPECT_EQ(error.display(), test.display);
    }
}

// ---- Requests against small local peers ----

std::string lower_case(std::string text)
{
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string request_line(std::string const& request) { return request.substr(0, request.find("\r\n")); }

// The value of a header as sent, or nothing when the request has none.
std::optional<std::string> header_value(std::string const& request, std::string_view name)
{
    // The head keeps the line break of its last header, so the value of that header has an end to
    // search for too. Leaving the body out stops text in it from being taken for a header.
    auto const head = request.substr(0, request.find("\r\n\r\n") + 2);
    // Searching for a line break before the name matches whole header names only, and also skips
    // the request line. Just the head is put in lower case, so callers must pass the name in lower
    // case. Lowering keeps the length, so the position found is valid in the unchanged head as
    // well.
    auto const at = lower_case(head).find(fmt::format("\r\n{}:", name));
    if (at == std::string::npos)
        return std::nullopt;
    // Skips the two characters of the line break, the name and the colon: for "authorization" that
    // is 16. The blanks after the colon are skipped by the search itself.
    auto const start = head.find_first_not_of(' ', at + 3 + name.size());
    return head.substr(start, head.find("\r\n", start) - start);
}

// The four characters are the blank line that ends the head.
std::string body_of(std::string const& request) { return request.substr(request.find("\r\n\r\n") + 4); }

class ManagementRequestTest : public ::testing::Test {
protected:
    // The session starts as user "guest" with no password, certificate or token source, which
    // means basic login; tests change the fields before sending. If the client can't be made, the
    // test is marked as failed and the session comes back without it, since a helper that returns
    // a value can't use ASSERT.
    std::shared_ptr<BrokerSession> make_session(std::string base_url, std::chrono::milliseconds request_timeout = 15s)
    {
        HttpClientOptions options;
        options.user_agent = "Velmora/0.1.0";
        options.request_timeout = request_timeout;
        auto client = HttpClient::create(options);
        EXPECT_FALSE(client.is_error());
        auto session = std::make_shared<BrokerSession>();
        session->profile_name = "Staging";
        // Request paths are appended below "/api", so the stub sees "overview" as "/api/overview".
        session->api_base_url = std::move(base_url) + "/api";
        session->user_name = "guest";
        if (!client.is_error())
            session->http = client.release_value();
        return session;
    }

    Result<std::string> send(std::shared_ptr<BrokerSession> session, HttpMethod method, std::string path, std::optional<JsonValue> body = std::nullopt)
    {
        // The session pointer moves into the request, so a test may pass a session it keeps no
        // pointer to. The calling thread waits here until the coroutine has run to its end on the
        // runtime.
        return run_task_blocking(runtime, management_request(ManagementRequest { method, std::move(path), std::move(body), std::move(session) }));
    }

    AsyncRuntime runtime { 4 };
};

TEST_F(ManagementRequestTest, LeadingSlashesReachTheSameUrlAndTheQueryIsKept)
{
    LoopbackHttpStub stub(LoopbackHttpStub::Mode::Answer, 200, "{}");
    auto session = make_session(stub.url());
    for (auto const* path : { "overview", "/overview", "///overview" })
        ASSERT_FALSE(send(session, HttpMethod::Get, path).is_error()) << path;
    // The leading slashes go, but "%2F" and the query must arrive exactly as written: decoding
    // "%2F" would change which virtual host is addressed.
    ASSERT_FALSE(send(session, HttpMethod::Get, "//queues/%2F?page=1&columns=name").is_error());
    auto const requests = stub.requests();
    ASSERT_EQ(requests.size(), 4u);
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(request_line(requests[index]), "GET /api/overview HTTP/1.1");
    EXPECT_EQ(request_line(requests[3]), "GET /api/queues/%2F?page=1&columns=name HTTP/1.1");
}

TEST_F(ManagementRequestTest, BasicLoginWithTheSessionsUserAndPasswordOrEmpty)
{
    LoopbackHttpStub stub(LoopbackHttpStub::Mode::Answer, 200, "[]");
    auto with_password = make_session(stub.url());
    with_password->user_name = "velmora-admin";
    // The bytes C3 A4 are one UTF-8 character, and the colon is part of the password. Basic login
    // splits at the first colon, so both must be encoded as they stand.
    with_password->password = "p\xC3\xA4ss:word";
    // Its password is left unset, which must still give a login: "guest:" with nothing after the
    // colon.
    auto without_password = make_session(stub.url());
    ASSERT_FALSE(send(with_password, HttpMethod::Get, "users").is_error());
    ASSERT_FALSE(send(without_password, HttpMethod::Get, "users").is_error());
    auto const requests = stub.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(header_value(requests[0], "authorization"), "Basic " + base64_encode("velmora-admin:p\xC3\xA4ss:word"));
    EXPECT_EQ(header_value(requests[1], "authorization"), "Basic " + base64_encode("guest:"));
    EXPECT_EQ(header_value(requests[0], "user-agent"), "Velmora/0.1.0");
}

TEST_F(ManagementRequestTest, CertificateLoginSendsNoAuthorization)
{
    LoopbackHttpStub stub(LoopbackHttpStub::Mode::Answer, 200, "{}");
    auto session = make_session(stub.url());
    // The user name is set as well, which shows that this flag alone keeps the Authorization
    // header away.
    session->certificate_login = true;
    session->user_name = "velmora-cert";
    ASSERT_FALSE(send(session, HttpMethod::Get, "whoami").is_error());
    ASSERT_EQ(stub.requests().size(), 1u);
    EXPECT_EQ(header_value(stub.requests()[0], "authorization"), std::nullopt);
}

TEST_F(ManagementRequestTest, OAuthSessionsSendTheTokenAsBearerAndShareIt)
{
    OAuthIssuer issuer;
    ASSERT_TRUE(issuer.started());
    LoopbackHttpStub stub(LoopbackHttpStub::Mode::Answer, 200, "{}");
    auto session = make_session(stub.url());
    session->token_source = test_support::test_token_source(issuer.issuer("bearer"));
    // A token source wins over a password; were the password used, the header would begin with
    // "Basic".
    session->password = "never sent";
    ASSERT_FALSE(send(session, HttpMethod::Get, "overview").is_error());
    ASSERT_FALSE(send(session, HttpMethod::Get, "whoami").is_error());
    // The first request fills the cache and the second reads from it, so both headers carry this
    // token and the issuer is asked once.
    auto const token = session->token_source->cache.access_token;
    ASSERT_TRUE(token.has_value());
    for (auto const& request : stub.requests())
        EXPECT_EQ(header_value(request, "authorization"), "Bearer " + *token);
    EXPECT_EQ(issuer.token_count("bearer"), 1u);
}

TEST_F(ManagementRequestTest, ATokenFailureIsTheRequestsFailureAndNothingReachesTheBroker)
{
    OAuthIssuer issuer;
    ASSERT_TRUE(issuer.started());
    LoopbackHttpStub stub(LoopbackHttpStub::Mode::Answer, 200, "{}");
    auto session = make_session(stub.url());
    session->token_source = test_support::test_token_source(issuer.issuer("refusing,token=401"));
    auto answer = send(session, HttpMethod::Get, "overview");
    ASSERT_TRUE(answer.is_error());
    EXPECT_EQ(answer.error().kind(), AppError::Kind::Api);
    EXPECT_EQ(answer.error().status(), 401);
    EXPECT_EQ(answer.error().display(), "The OAuth 2 issuer refused the client: invalid_client");
    // The stub would have answered 200, so the 401 above is the issuer's. The token is fetched
    // before the broker is contacted, and a failure there ends the request.
    EXPECT_EQ(stub.connections(), 0);
}

TEST_F(ManagementRequestTest, AJsonBodyIsSentWithItsContentTypeAndKeyOrder)
{
    LoopbackHttpStub stub(LoopbackHttpStub::Mode::Answer, 201, "");
    auto session = make_session(stub.url());
    // The object keeps its members in the order given, and the test compares the body as text, so
    // a sorted or reordered body would fail.
    auto const body = JsonValue::object({ { "type", "direct" }, { "durable", true }, { "arguments", JsonValue::object({}) } });
    auto answer = send(session, HttpMethod::Put, "exchanges/%2F/orders", body);
    ASSERT_FALSE(answer.is_error()) << answer.error().display();
    EXPECT_EQ(answer.value(), "");
    // A request without a body must not announce a content type.
    ASSERT_FALSE(send(session, HttpMethod::Delete, "exchanges/%2F/orders").is_error());
    auto const requests = stub.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(request_line(requests[0]), "PUT /api/exchanges/%2F/orders HTTP/1.1");
    EXPECT_EQ(header_value(requests[0], "content-type"), "application/json");
    EXPECT_EQ(body_of(requests[0]), R"({"type":"direct","durable":true,"arguments":{}})");
    EXPECT_EQ(request_line(requests[1]), "DELETE /api/exchanges/%2F/orders HTTP/1.1");
    EXPECT_EQ(header_value(requests[1], "content-type"), std::nullopt);
}

TEST_F(ManagementRequestTest, AnswersAreMappedByStatus)
{
    struct Case {
        int status;
        char const* body;
        // The answer body on success, else the error message.
        char const* outcome;
    };
    // Success hands back the bytes untouched, even invalid UTF-8. For errors a textual reason
    // comes first, even an empty one; a reason of 5 is not text, so "busy" is taken from error. A
    // body that is empty or not JSON leaves the bare status. The 403 without a reason names the
    // user, and 401 gives the login text even though the broker sent a reason of its own.
    Case const cases[] = {
        { 200, "raw \x01 bytes \xFF stay", "raw \x01 bytes \xFF stay" },
        { 204, "", "" },
        { 500, "", "the server answered HTTP 500" },
        { 502, "<html>bad gateway</html>", "the server answered HTTP 502" },
        { 503, R"({"reason":5,"error":"busy"})", "busy" },
        { 400, R"({"error":"bad_request","reason":"inequivalent arg 'durable'"})", "inequivalent arg 'durable'" },
        { 403, R"({"error":"not_authorised"})", "\"guest\" isn't allowed to do this" },
        { 403, R"({"reason":""})", "" },
        { 401, R"({"error":"not_authorised","reason":"Login failed"})",
            "Login failed for user \"guest\": wrong user name or password, or the user can't use the management API" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.status);
        // The answer is fixed when the stub is made, so each row gets a stub and a session of its
        // own.
        LoopbackHttpStub stub(LoopbackHttpStub::Mode::Answer, test.status, test.body);
        auto answer = send(make_session(stub.url()), HttpMethod::Get, "overview");
        if (test.status < 300) {
            ASSERT_FALSE(answer.is_error()) << answer.error().display();
            EXPECT_EQ(answer.value(), test.outcome);
            continue;
        }
        ASSERT_TRUE(answer.is_error());
        EXPECT_EQ(answer.error().kind(), AppError::Kind::Api);
        EXPECT_EQ(answer.error().status(), test.status);
        EXPECT_EQ(answer.error().display(), test.outcome);
    }
}

TEST_F(ManagementRequestTest, ASilentServerTimesOut)
{
    LoopbackHttpStub stub(LoopbackHttpStub::Mode::Silent);
    // 300 milliseconds in place of the default 15 seconds keep the test short, as it has to sit
    // out the whole time limit.
    auto answer = send(make_session(stub.url(), 300ms), HttpMethod::Get, "overview");
    ASSERT_TRUE(answer.is_error());
    EXPECT_EQ(answer.error().kind(), AppError::Kind::Request);
    EXPECT_EQ(answer.error().display(), "the management API didn't answer in time");
}

TEST_F(ManagementRequestTest, ARefusedPortCantBeReached)
{
    auto const port = test_support::refused_loopback_port();
    auto answer = send(make_session(fmt::format("http://127.0.0.1:{}", port)), HttpMethod::Get, "overview");
    ASSERT_TRUE(answer.is_error());
    EXPECT_EQ(answer.error().kind(), AppError::Kind::Request);
    EXPECT_TRUE(answer.error().display().starts_with("can't reach the management API: ")) << answer.error().display();
    // The port comes from the transport's own message, which shows that the prefix is added to
    // that text and doesn't replace it.
    EXPECT_NE(answer.error().display().find(std::to_string(port)), std::string::npos) << answer.error().display();
}

TEST_F(ManagementRequestTest, ReadOnlyRefusalsAndBadPathsAreDecidedBeforeAnythingIsSent)
{
    OAuthIssuer issuer;
    ASSERT_TRUE(issuer.started());
    LoopbackHttpStub stub(LoopbackHttpStub::Mode::Answer, 200, "[]");
    auto session = make_session(stub.url());
    session->read_only = true;
    // The token source is there to be counted: a refused request must not even cause a token to be
    // fetched.
    session->token_source = test_support::test_token_source(issuer.issuer("read-only"));
    auto const requeue = JsonValue::object({ { "count", 1 }, { "ackmode", "ack_requeue_true" }, { "encoding", "auto" } });
    auto const drop = JsonValue::object({ { "count", 1 }, { "ackmode", "ack_requeue_false" }, { "encoding", "auto" } });
    struct Case {
        HttpMethod method;
        char const* path;
        std::optional<JsonValue> body;
    };
    // These cover a method that is never allowed, a body that would drop messages, a missing body,
    // a wrapped one, and the right body sent with the wrong method.
    Case const refused[] = {
        { HttpMethod::Put, "queues/%2F/orders", JsonValue::object({ { "durable", true } }) },
        { HttpMethod::Delete, "queues/%2F/orders", std::nullopt },
        { HttpMethod::Post, "queues/%2F/orders/get", drop },
        { HttpMethod::Post, "queues/%2F/orders/get", std::nullopt },
        { HttpMethod::Post, "queues/%2F/orders/get", JsonValue(JsonArray { requeue }) },
        { HttpMethod::Put, "queues/%2F/orders/get", requeue },
    };
    for (auto const& test : refused) {
        auto answer = send(session, test.method, test.path, test.body);
        ASSERT_TRUE(answer.is_error());
        EXPECT_EQ(answer.error().kind(), AppError::Kind::ReadOnly);
        EXPECT_EQ(answer.error().display(), "\"Staging\" is read-only: nothing that changes the broker can be done on it");
    }
    // A GET is allowed on a read-only session, so only the path check can stop this one.
    auto bad_path = send(session, HttpMethod::Get, "//queues/../users");
    ASSERT_TRUE(bad_path.is_error());
    EXPECT_EQ(bad_path.error().display(), "invalid input: bad API path queues/../users");
    // Zero connections, tokens and discoveries show that both checks come before the token fetch
    // and the call to the broker. They also give the count below a clean start.
    EXPECT_EQ(stub.connections(), 0);
    EXPECT_EQ(issuer.token_count("read-only"), 0u);
    EXPECT_EQ(issuer.discovery_count("read-only"), 0u);

    // Reads and the requeueing peek go through.
    ASSERT_FALSE(send(session, HttpMethod::Get, "queues").is_error());
    ASSERT_FALSE(send(session, HttpMethod::Post, "/queues/%2F/orders/get", requeue).is_error());
    EXPECT_EQ(stub.connections(), 2);
}

// ---- Against the real broker ----

class BrokerManagementTest : public ManagementRequestTest {
protected:
    // Runs before each test of this group. Only the address of peer is kept, so the peer has to
    // outlive SetUp and the test body.
    void SetUp() override
    {
        REQUIRE_BROKER_PEER(peer);
        m_peer = &peer;
    }

    // Without a password the session logs in with an empty one, just as in the stub tests.
    std::shared_ptr<BrokerSession> session_as(std::string user, std::optional<std::string> password)
    {
        auto session = make_session(m_peer->management_url());
        session->user_name = std::move(user);
        session->password = std::move(password);
        return session;
    }

    std::shared_ptr<BrokerSession> admin_session() { return session_as(m_peer->admin_user, m_peer->admin_password); }

    // The same sentence the stub test expects for 401; if the wording changes, both places must
    // follow.
    static std::string login_failed(std::string_view user)
    {
        return fmt::format("Login failed for user \"{}\": wrong user name or password, or the user can't use the management API", user);
    }

    // An error and an unreadable answer both become a default JsonValue, so callers check
    // is_object or is_array before they use the result, and print the raw answer when that fails.
    static JsonValue json_of(Result<std::string> const& answer)
    {
        if (answer.is_error())
            return JsonValue();
        auto parsed = parse_json(answer.value());
        return parsed.is_error() ? JsonValue() : parsed.release_value();
    }

    BrokerPeer const* m_peer { nullptr };
};

TEST_F(BrokerManagementTest, TheAdministratorReadsTheOverview)
{
    // The leading slash and the query are used here on purpose, so that the path handling is tried
    // on a real broker too.
    auto answer = send(admin_session(), HttpMethod::Get, "/overview?columns=rabbitmq_version,cluster_name");
    ASSERT_FALSE(answer.is_error()) << answer.error().display();
    auto const overview = json_of(answer);
    ASSERT_TRUE(overview.is_object()) << answer.value();
    EXPECT_TRUE(overview.as_object().contains("rabbitmq_version"));
}

TEST_F(BrokerManagementTest, AWrongPasswordNamesTheUserAndANamelessSessionIsGuest)
{
    struct Case {
        std::string user;
        std::optional<std::string> password;
    };
    Case const cases[] = {
        { m_peer->admin_user, "not the password" },
        // A profile without a user name logs in as "guest", here with no password at all.
        { "guest", std::nullopt },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.user);
        auto answer = send(session_as(test.user, test.password), HttpMethod::Get, "overview");
        ASSERT_TRUE(answer.is_error());
        EXPECT_EQ(answer.error().kind(), AppError::Kind::Api);
        EXPECT_EQ(answer.error().status(), 401);
        EXPECT_EQ(answer.error().display(), login_failed(test.user));
    }
}

// RabbitMQ 3.10 refuses a change the user's permissions don't cover with 401 (its body says "Access refused."),
// so the monitoring user meets the login text; the 403 row of the mapping is covered by the local stub.
TEST_F(BrokerManagementTest, AChangeBeyondTheMonitoringUsersPermissionsIsRefused)
{
    auto const queue = test_support::unique_name("mgmt-refused");
    auto session = session_as(m_peer->monitor_user, m_peer->monitor_password);
    // "%2F" is the default virtual host "/", encoded so that it stays one piece of the path. The
    // queue name is encoded for the same reason.
    auto answer = send(session, HttpMethod::Put, "queues/%2F/" + test_support::path_segment(queue), JsonValue::object({ { "durable", true } }));
    ASSERT_TRUE(answer.is_error());
    EXPECT_EQ(answer.error().kind(), AppError::Kind::Api);
    EXPECT_EQ(answer.error().status(), 401);
    EXPECT_EQ(answer.error().display(), login_failed(m_peer->monitor_user));
    // The refused request should have created nothing; the deletion clears the queue away in case
    // the broker made it after all, and is expected to succeed without one too.
    EXPECT_TRUE(test_support::delete_queue(*m_peer, "/", queue));
}

TEST_F(BrokerManagementTest, AMissingQueueFailsWithTheBrokersReason)
{
    auto const queue = test_support::unique_name("mgmt-missing");
    // The name is new for each run, so the queue can't be left over from an earlier one.
    auto answer = send(admin_session(), HttpMethod::Get, "queues/%2F/" + test_support::path_segment(queue));
    ASSERT_TRUE(answer.is_error());
    EXPECT_EQ(answer.error().kind(), AppError::Kind::Api);
    EXPECT_EQ(answer.error().status(), 404);
    EXPECT_EQ(answer.error().display(), "Not Found");
}

TEST_F(BrokerManagementTest, AReadOnlySessionPeeksWithRequeueAndTheMessageStays)
{
    auto const queue = test_support::unique_name("mgmt-peek");
    ASSERT_TRUE(test_support::create_queue(*m_peer, "/", queue));
    ASSERT_TRUE(test_support::publish_message(*m_peer, "/", "", queue, "hello"));
    // The message must be in the queue before the peek, or the answer could be an empty array.
    ASSERT_TRUE(test_support::wait_for_queue_messages(*m_peer, "/", queue, 1));

    auto session = session_as(m_peer->monitor_user, m_peer->monitor_password);
    // The limit is set on the session and is separate from the broker's own permissions for this
    // user.
    session->read_only = true;
    auto const path = "queues/%2F/" + test_support::path_segment(queue) + "/get";
    auto answer = send(session, HttpMethod::Post, path, JsonValue::object({ { "count", 1 }, { "ackmode", "ack_requeue_true" }, { "encoding", "auto" } }));
    ASSERT_FALSE(answer.is_error()) << answer.error().display();
    auto const messages = json_of(answer);
    ASSERT_TRUE(messages.is_array()) << answer.value();
    ASSERT_EQ(messages.as_array().size(), 1u);
    EXPECT_EQ(messages.as_array()[0].as_object().find("payload")->as_string(), "hello");

    // Same path, user and count; only the ackmode differs. The kind is ReadOnly, not Api, so the
    // refusal comes from the session's rule and not from the broker.
    auto refused = send(session, HttpMethod::Post, path, JsonValue::object({ { "count", 1 }, { "ackmode", "ack_requeue_false" }, { "encoding", "auto" } }));
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().kind(), AppError::Kind::ReadOnly);
    // The one message is still there, which covers both calls: the peek put it back, and the
    // refused request never took it.
    EXPECT_TRUE(test_support::wait_for_queue_messages(*m_peer, "/", queue, 1));
    EXPECT_TRUE(test_support::delete_queue(*m_peer, "/", queue));
}

// The whole road of an OAuth 2 session: our issuer signs a token the broker trusts, and every call of the
// session logs in with it.
TEST_F(BrokerManagementTest, BearerLoginWithATokenFromTheIssuer)
{
    OAuthIssuer issuer(m_peer->oauth_signing_key.string());
    ASSERT_TRUE(issuer.started());
    auto session = make_session(m_peer->management_url());
    // The broker has to take the identity from the token: with this name and no password a basic
    // login would not get through.
    session->user_name = "nobody";
    session->token_source = test_support::test_token_source(issuer.issuer("broker"));

    // The ten calls are started before the first result is awaited, so they can meet while no
    // token is cached yet. The counts of one below show that they share a single discovery and a
    // single token request.
    std::vector<std::future<Result<std::string>>> calls;
    for (int call = 0; call < 10; ++call) {
        // The promise is shared because the coroutine may finish after this turn of the loop has
        // ended; the future is taken before the coroutine starts.
        auto promise = std::make_shared<std::promise<Result<std::string>>>();
        calls.push_back(promise->get_future());
        // Session and promise are passed as parameters, not captured. Parameters are copied into
        // the coroutine's frame, while captures live in the lambda object, a temporary that is
        // gone after this statement although the coroutine may still be running.
        spawn_task(runtime, [](std::shared_ptr<BrokerSession> session, std::shared_ptr<std::promise<Result<std::string>>> promise) -> Task<void> {
            // A named request: GCC 12 destroys a braced temporary inside a co_await operand twice.
            ManagementRequest request { HttpMethod::Get, "whoami", std::nullopt, std::move(session) };
            promise->set_value(co_await management_request(std::move(request)));
        }(session, promise));
    }
    for (auto& call : calls) {
        // Results are checked on the test's own thread, where a failed ASSERT can leave the test
        // body; in the coroutine it could not.
        auto answer = call.get();
        ASSERT_FALSE(answer.is_error()) << answer.error().display();
        auto const whoami = json_of(answer);
        ASSERT_TRUE(whoami.is_object()) << answer.value();
        // Comparing the written JSON checks the type, the number and the text of the tags in one
        // step.
        EXPECT_EQ(write_json(*whoami.as_object().find("tags")), R"(["administrator"])");
    }
    EXPECT_EQ(issuer.discovery_count("broker"), 1u);
    EXPECT_EQ(issuer.token_count("broker"), 1u);

    // The token's scopes let it change the broker too.
    auto const queue = test_support::unique_name("mgmt-bearer");
    auto const path = "queues/%2F/" + test_support::path_segment(queue);
    auto created = send(session, HttpMethod::Put, path, JsonValue::object({ { "durable", false }, { "auto_delete", false } }));
    ASSERT_FALSE(created.is_error()) << created.error().display();
    auto deleted = send(session, HttpMethod::Delete, path);
    EXPECT_FALSE(deleted.is_error()) << deleted.error().display();
    // Still one token after twelve calls: creating and deleting the queue used the cached one.
    EXPECT_EQ(issuer.token_count("broker"), 1u);
}

}
}

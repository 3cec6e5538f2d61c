// connect, disconnect and mgmt through the real start-up and dispatcher (velmora-invoke), against the test
// run's RabbitMQ node; loopback stubs stand in for the answers a real broker can't be made to give.
#include "support/json_text.h"
#include "support/loopback_http_stub.h"
#include "support/oauth_issuer.h"
#include "support/session_invoke.h"

#include <fmt/format.h>
#include <fstream>
#include <regex>

namespace velmora {
namespace {

using namespace test_support;

// Runs each command through velmora-invoke and checks two results together: the JSON answer and
// the lines the run left in velmora.log. A test normally saves a profile, connects it, and passes
// the session id from that answer to its mgmt calls, while ok, error and bytes unwrap the answers.
// The SessionCommandsTest cases work against the broker described by peer(), and the
// SessionFaultsTest cases point a stub_input profile at a loopback port. The log is held as
// strictly as the answers: which outcomes write a line, how it names the profile, and that queries
// and secrets stay out of it.
std::regex const uuid_v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

// The order counts, because keys_of(result) is compared with this list as a whole. A key added,
// dropped or moved in the connect answer fails both the test against the real broker and the one
// against a stub that answers an empty object.
std::vector<std::string> const connect_result_keys { "sessionId", "serverVersion", "managementVersion", "clusterName", "erlangVersion", "user", "tags",
    "readOnly", "amqp" };

// True when at least one line fits the pattern from its first character to its last, since
// regex_match accepts no leftover text. Variable parts that may hold regex characters have to go
// through literal first.
bool matches(std::vector<std::string> const& lines, std::string const& pattern)
{
    std::regex const expression(pattern);
    return std::any_of(lines.begin(), lines.end(), [&](auto const& line) { return std::regex_match(line, expression); });
}

// Escapes a text for use inside a regular expression.
std::string literal(std::string_view text)
{
    static std::regex const special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(std::string(text), special, R"(\$&)");
}

using SessionCommandsTest = BrokerInvokeTest;

// Opens two sessions from one profile and closes only the first, so the checks can tell ending a
// session from ending everything that belongs to the profile.
TEST_F(SessionCommandsTest, ConnectAnswersEveryKeyInOrderAndDisconnectEndsTheSessionOnce)
{
    auto const id = save(admin_input("plain"));
    auto const result = ok(connect(id));
    EXPECT_EQ(keys_of(result), connect_result_keys);
    auto const session = member(result, "sessionId").as_string();
    EXPECT_TRUE(std::regex_match(session, uuid_v4)) << session;
    EXPECT_TRUE(member(result, "serverVersion").as_string().starts_with("3.")) << write_json(result);
    EXPECT_TRUE(member(result, "managementVersion").is_string());
    EXPECT_TRUE(member(result, "clusterName").is_string());
    EXPECT_TRUE(member(result, "erlangVersion").is_string());
    EXPECT_EQ(member(result, "user"), JsonValue(peer().admin_user));
    EXPECT_EQ(write_json(member(result, "tags")), R"(["administrator"])");
    EXPECT_EQ(member(result, "readOnly"), JsonValue(false));
    EXPECT_EQ(member(result, "amqp"), JsonValue(true));

    // A second connect of the same profile is a session of its own.
    auto const second = member(ok(connect(id)), "sessionId").as_string();
    EXPECT_NE(second, session);
    EXPECT_EQ(parse(bytes(mgmt(session, "GET", "whoami"))).as_object().find("name")->as_string(), peer().admin_user);

    // A successful disconnect answers null. The same call two lines further down finds the id
    // already gone and gets an error, so disconnect can't be repeated as if nothing had happened.
    EXPECT_EQ(ok(call("disconnect", with({}, { { "sessionId", session } }))), JsonValue());
    auto const not_connected = fmt::format("session {} is not connected", session);
    EXPECT_EQ(error(call("disconnect", with({}, { { "sessionId", session } }))), not_connected);
    EXPECT_EQ(error(mgmt(session, "GET", "whoami")), not_connected);
    // The second session still answers after the first one was closed, so disconnect works by
    // session id and not by profile.
    EXPECT_FALSE(bytes(mgmt(second, "GET", "whoami")).empty());

    auto const label = fmt::format("\"plain\" ({}) at http://{}:{}", id, peer().host, peer().http_port);
    auto const lines = log_lines();
    EXPECT_TRUE(contains(lines, "INFO  [commands] connecting to " + label));
    EXPECT_TRUE(matches(lines, "INFO  \\[commands\\] connected to " + literal(label) + " in [0-9]+ ms; RabbitMQ 3\\.[0-9.]+; session " + session));
    EXPECT_TRUE(contains(lines, fmt::format("INFO  [commands] disconnected \"plain\"; session {}", session)));
    // The whole list is compared: the repeated disconnect must leave the one warning. The mgmt
    // call on the closed session failed with the same text but must not write a line of its own.
    EXPECT_EQ(problems(lines), std::vector<std::string> { "WARN  [logging] disconnect failed: " + not_connected });
    EXPECT_EQ(read_file(logs() / "velmora.log").find(peer().admin_password), std::string::npos);
}

TEST_F(SessionCommandsTest, MgmtChangesRealObjectsAndLogsEachChangeWithoutItsQuery)
{
    auto const queue = unique_name("mgmt-queue");
    // %2F is the default virtual host "/" encoded as a single path segment. A bare slash there
    // would split the path and address something else.
    auto const queue_path = "queues/%2F/" + path_segment(queue);
    auto const session = connected(save(admin_input("changes")));

    // The query is there only to be dropped: the PUT line expected at the end of the test has the
    // path without "?source=test".
    EXPECT_EQ(bytes(mgmt(session, "PUT", queue_path + "?source=test", JsonValue::object({ { "durable", true } }))), "");
    // The path starts with a slash here and without one in the PUT above, and both have to reach
    // the same queue.
    EXPECT_EQ(member(parse(bytes(mgmt(session, "GET", "/" + queue_path))), "name"), JsonValue(queue));
    auto const publish = JsonValue::object({ { "properties", JsonObject() }, { "routing_key", queue }, { "payload", "hello" }, { "payload_encoding", "string" } });
    // The default exchange routes by queue name, so "routed":true also shows that the PUT above
    // really made the queue.
    EXPECT_EQ(bytes(mgmt(session, "POST", "exchanges/%2F/amq.default/publish", publish)), R"({"routed":true})");
    EXPECT_EQ(bytes(mgmt(session, "DELETE", queue_path)), "");
    // A 404 carries the broker's reason and writes no line.
    EXPECT_EQ(error(mgmt(session, "GET", queue_path + "?columns=name")), "Not Found");
    EXPECT_EQ(error(mgmt(session, "DELETE", queue_path)), "Not Found");

    std::vector<std::string> request_lines;
    for (auto const& line : log_lines()) {
        // Takes request lines of whatever level, since \w+ fits INFO as well as WARN, and leaves
        // out the connect lines, which have no HTTP method after the component name.
        if (std::regex_search(line, std::regex(R"(^\w+ +\[commands\] (GET|PUT|POST|DELETE) )")))
            request_lines.push_back(line);
    }
    // Three lines for six calls: the PUT, the POST and the first DELETE changed something. The
    // successful GET and the two calls answered with 404 are silent, so an extra line fails the
    // comparison just as a missing one does.
    EXPECT_EQ(request_lines, (std::vector<std::string> {
        "INFO  [commands] PUT " + queue_path + " [changes]",
        "INFO  [commands] POST exchanges/%2F/amq.default/publish [changes]",
        "INFO  [commands] DELETE " + queue_path + " [changes]",
    }));
    EXPECT_TRUE(problems(log_lines()).empty());
}

TEST_F(SessionCommandsTest, MgmtRefusalsAndTheirLines)
{
    auto input = admin_input("monitor");
    // This account is good enough to connect, but the broker refuses its PUT below. That gives a
    // refusal that comes from the broker and not from the app's own checks.
    input.set("username", peer().monitor_user);
    input.set("password", peer().monitor_password);
    auto const session = connected(save(std::move(input)));
    auto const queue_path = "queues/%2F/" + path_segment(unique_name("refused"));

    auto const login_failed = fmt::format(
        "Login failed for user \"{}\": wrong user name or password, or the user can't use the management API", peer().monitor_user);
    // A refusal after a successful connect carries the same login text as a wrong password would,
    // which is why the text names both causes.
    EXPECT_EQ(error(mgmt(session, "PUT", queue_path + "?x=secret", JsonValue::object({ { "durable", true } }))), login_failed);
    EXPECT_EQ(error(mgmt(session, "GET", "queues/../users")), "invalid input: bad API path queues/../users");
    // The answer shows the path without its leading slashes, while the log line checked below
    // keeps "//./overview" as it was sent. Changing where the slashes are cut would alter one of
    // the two texts.
    EXPECT_EQ(error(mgmt(session, "GET", "//./overview")), "invalid input: bad API path ./overview");
    // The method is checked after the session, and neither refusal is logged.
    EXPECT_EQ(error(mgmt(session, "get", "overview")), "invalid input: unsupported method get");
    EXPECT_EQ(error(mgmt(session, "PATCH", "overview")), "invalid input: unsupported method PATCH");
    EXPECT_EQ(error(mgmt("no-such-session", "get", "overview")), "session no-such-session is not connected");

    auto const warnings = problems(log_lines());
    // Six calls failed but only three wrote a line: the refused PUT and the two bad paths. The
    // check is an ASSERT because the lines below index into the list.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_TRUE(std::regex_match(warnings[0], std::regex("WARN  \\[commands\\] PUT " + literal(queue_path) + " \\[monitor\\] failed after [0-9]+ ms: " + literal(login_failed))))
        << warnings[0];
    EXPECT_TRUE(std::regex_match(warnings[1], std::regex(R"(WARN  \[commands\] GET queues/\.\./users \[monitor\] failed after [0-9]+ ms: invalid input: bad API path queues/\.\./users)")))
        << warnings[1];
    EXPECT_TRUE(std::regex_match(warnings[2], std::regex(R"(WARN  \[commands\] GET //\./overview \[monitor\] failed after [0-9]+ ms: invalid input: bad API path \./overview)")))
        << warnings[2];
    auto const log = read_file(logs() / "velmora.log");
    EXPECT_EQ(log.find(peer().monitor_password), std::string::npos);
    EXPECT_EQ(log.find("x=secret"), std::string::npos);
}

TEST_F(SessionCommandsTest, AReadOnlyProfileRefusesChangesAndStillPeeksWithRequeue)
{
    auto const queue = unique_name("peek");
    ASSERT_TRUE(create_queue(peer(), "/", queue));
    // Published through the default exchange with the queue's name as routing key. The wait that
    // follows keeps the peek further down from running before the message is in the queue.
    ASSERT_TRUE(publish_message(peer(), "/", "", queue, "kept"));
    ASSERT_TRUE(wait_for_queue_messages(peer(), "/", queue, 1));
    auto input = admin_input("ro");
    input.set("advanced", JsonValue::object({ { "readOnly", true } }));
    // AMQP is switched off in this profile, and the connect answer has to report that as "amqp":
    // false.
    input.set("amqp", JsonValue::object({ { "enabled", false }, { "port", peer().amqp_port } }));
    auto const result = ok(connect(save(std::move(input))));
    EXPECT_EQ(member(result, "readOnly"), JsonValue(true));
    EXPECT_EQ(member(result, "amqp"), JsonValue(false));
    auto const session = member(result, "sessionId").as_string();
    auto const queue_path = "queues/%2F/" + path_segment(queue);

    auto const refusal = "\"ro\" is read-only: nothing that changes the broker can be done on it";
    EXPECT_EQ(error(mgmt(session, "PUT", queue_path, JsonValue::object({ { "durable", true } }))), refusal);
    EXPECT_EQ(error(mgmt(session, "DELETE", queue_path)), refusal);
    // Builds the body of a /get request where only the ackmode varies, so the two POSTs below
    // differ in nothing else.
    auto const peek = [](std::string_view ackmode) {
        return JsonValue::object({ { "count", 5 }, { "ackmode", ackmode }, { "encoding", "auto" }, { "truncate", 50000 } });
    };
    // Same method and path as the accepted peek below, so the read-only check has to look into the
    // body: ack_requeue_false takes the messages out of the queue and counts as a change,
    // ack_requeue_true puts them back.
    EXPECT_EQ(error(mgmt(session, "POST", queue_path + "/get", peek("ack_requeue_false"))), refusal);
    auto const messages = parse(bytes(mgmt(session, "POST", queue_path + "/get", peek("ack_requeue_true"))));
    ASSERT_TRUE(messages.is_array());
    ASSERT_EQ(messages.as_array().size(), 1u);
    EXPECT_EQ(member(messages.as_array()[0], "payload"), JsonValue("kept"));
    // The message is counted again after the peek, so reading it didn't consume it.
    EXPECT_TRUE(wait_for_queue_messages(peer(), "/", queue, 1));
    // Deleted through the test's own helper, because the session under test is read-only and would
    // refuse the DELETE.
    EXPECT_TRUE(delete_queue(peer(), "/", queue));

    auto const lines = log_lines();
    EXPECT_TRUE(contains(lines, "INFO  [commands] POST " + queue_path + "/get [ro]"));
    // One line for each refusal: the PUT, the DELETE and the /get without requeue. The accepted
    // peek is a POST and so gets its INFO line, checked just above.
    EXPECT_EQ(problems(lines).size(), 3u);
}

TEST_F(SessionCommandsTest, ASavedPasswordMissingFromTheStoreIsShownAlone)
{
    std::filesystem::create_directories(data());
    // The profile file is written by hand to get a state that saving doesn't leave: hasPassword is
    // true while the secret store holds nothing for this id. The doubled braces are how fmt writes
    // a single one.
    std::ofstream(data() / "connections.json") << fmt::format(
        R"([{{"id":"lost","name":"lost","source":{{"kind":"manual","host":"{}","port":{}}},"username":"{}","hasPassword":true,"createdAt":"1","updatedAt":"1"}}])",
        peer().host, peer().http_port, peer().admin_user);
    auto const missing = "The saved password for this connection is missing from the system keychain. Edit the connection and enter it again.";
    // Compared as a whole, so the sentence reaches the user without a prefix such as "not found:".
    EXPECT_EQ(error(connect("lost")), missing);
    EXPECT_EQ(error(connect("gone")), "not found: connection profile gone");
    auto const warnings = problems(log_lines());
    ASSERT_EQ(warnings.size(), 2u);
    // Once the profile has been found, the failure line can name it with its id and address and
    // give the elapsed time. For an unknown id, checked below, there is nothing to name and the
    // line says only "connect failed".
    EXPECT_TRUE(std::regex_match(warnings[0],
        std::regex(fmt::format(R"(WARN  \[logging\] connecting to "lost" \(lost\) at http://{}:{} \([0-9]+ ms\) failed: {})", literal(peer().host), peer().http_port,
            literal(missing)))))
        << warnings[0];
    EXPECT_EQ(warnings[1], "WARN  [logging] connect failed: not found: connection profile gone");
}

TEST_F(SessionCommandsTest, TlsManagementWithTheProfilesCaAndClientCertificate)
{
    // Starts from the caller's TLS settings and adds the valid client identity, so the cases below
    // vary only in how the server's certificate is checked. It sets certFile and keyFile itself,
    // so a case that needs other values has to replace the whole "tls" object afterwards.
    auto const tls_input = [&](std::string_view name, JsonObject tls) {
        auto input = admin_input(name);
        input.set("source", JsonValue::object({ { "kind", "uri" }, { "uri", fmt::format("https://localhost:{}/", peer().https_port) } }));
        tls.set("enabled", true);
        tls.set("certFile", peer().tls_client_cert.string());
        tls.set("keyFile", peer().tls_client_key.string());
        input.set("tls", JsonValue(std::move(tls)));
        return input;
    };
    auto const with_ca = save(tls_input("tls", with({}, { { "caFile", peer().tls_ca.string() } })));
    EXPECT_EQ(member(ok(connect(with_ca)), "user"), JsonValue(peer().admin_user));

    // The client identity is still good here. Only the CA differs, so the failure has to come from
    // checking the server's certificate, and the text must say so.
    auto const wrong_ca = save(tls_input("wrong ca", with({}, { { "caFile", peer().tls_other_ca.string() } })));
    auto const refused = error(connect(wrong_ca));
    EXPECT_TRUE(refused.starts_with("can't reach the management API: ")) << refused;
    EXPECT_NE(refused.find("certificate"), std::string::npos) << refused;

    // The same wrong CA as above now connects, which shows that allowInvalidCertificates overrides
    // the check and not just a missing CA file.
    auto const unchecked = save(tls_input("unchecked", with({}, { { "caFile", peer().tls_other_ca.string() }, { "allowInvalidCertificates", true } })));
    EXPECT_EQ(member(ok(connect(unchecked)), "user"), JsonValue(peer().admin_user));

    auto const missing_ca = outside("missing-ca.pem").string();
    auto const no_ca = save(tls_input("no ca", with({}, { { "caFile", missing_ca } })));
    EXPECT_EQ(error(connect(no_ca)), fmt::format("invalid input: can't read the CA file {}: No such file or directory", missing_ca));

    // A folder exists and can be opened on Linux, but reading it fails. This reaches a later step
    // than the missing file above and must still end in the same kind of message.
    auto const unreadable_ca = outside("folder-as-ca").string();
    std::filesystem::create_directories(unreadable_ca);
    auto const folder_ca = save(tls_input("folder ca", with({}, { { "caFile", unreadable_ca } })));
    EXPECT_EQ(error(connect(folder_ca)), fmt::format("invalid input: can't read the CA file {}: Is a directory", unreadable_ca));

    auto const not_pem = outside("identity.txt");
    std::ofstream(not_pem) << "not a certificate\n";
    auto bad_identity_input = tls_input("bad identity", with({}, { { "caFile", peer().tls_ca.string() } }));
    // Replaces what tls_input set, since that always puts in a working identity. The CA stays
    // valid so that the unusable certificate and key are the only thing left to refuse.
    bad_identity_input.set("tls", JsonValue::object({ { "enabled", true }, { "caFile", peer().tls_ca.string() }, { "certFile", not_pem.string() },
                                      { "keyFile", not_pem.string() } }));
    EXPECT_EQ(error(connect(save(std::move(bad_identity_input)))), "invalid input: the client certificate: builder error");

    // The HTTPS listener wants a client certificate: without one the handshake fails.
    auto no_identity = tls_input("no identity", with({}, { { "caFile", peer().tls_ca.string() } }));
    no_identity.set("tls", JsonValue::object({ { "enabled", true }, { "caFile", peer().tls_ca.string() } }));
    EXPECT_TRUE(member(connect(save(std::move(no_identity))), "error").is_string());
}

TEST_F(SessionCommandsTest, OAuth2LogsInWithTheIssuersToken)
{
    OAuthIssuer issuer(peer().oauth_signing_key.string());
    ASSERT_TRUE(issuer.started());
    auto input = admin_input("oauth");
    // The admin's user name and password are taken out, so a login that works can only come from
    // the issuer's token.
    input.erase("username");
    input.erase("password");
    input.set("auth", "oauth2");
    // The two extra slashes are deliberate: the discovery path checked further down must not
    // contain them.
    input.set("oauth2", JsonValue::object({ { "issuer", issuer.issuer("session-e2e") + "//" }, { "clientId", "velmora-client" }, { "scope", "  " } }));
    input.set("oauth2ClientSecret", "client-s3cret");
    auto const result = ok(connect(save(std::move(input))));
    // With a token the user is the client's own name and not the admin from admin_input, and
    // whoami confirms it below.
    EXPECT_EQ(member(result, "user"), JsonValue("velmora-client"));
    EXPECT_TRUE(member(result, "amqp").as_bool());
    auto const session = member(result, "sessionId").as_string();
    EXPECT_EQ(member(parse(bytes(mgmt(session, "GET", "whoami"))), "name"), JsonValue("velmora-client"));
    // One discovery and one token for the session's first calls and this one.
    EXPECT_EQ(issuer.discovery_count("session-e2e"), 1u);
    EXPECT_EQ(issuer.token_count("session-e2e"), 1u);
    // The issuer's trailing slashes are gone: one "/" before ".well-known".
    auto const issuer_log = issuer.log("session-e2e");
    EXPECT_EQ(write_json(member(issuer_log, "discovery_paths")), R"(["/session-e2e/.well-known/openid-configuration"])");

    // A refused change writes its line; neither it nor any other line carries the token or the client secret.
    auto const queue_path = "queues/%2F/" + path_segment(unique_name("oauth-refused"));
    // The value has the wrong type, so the change fails at the broker although the login is good.
    // This gives a failed request made with a token, whose log line is then searched for secrets.
    EXPECT_FALSE(error(mgmt(session, "PUT", queue_path, JsonValue::object({ { "durable", "not a boolean" } }))).empty());
    auto const lines = log_lines();
    EXPECT_EQ(starting_with(lines, "WARN  [commands] PUT " + queue_path + " [oauth] failed after ").size(), 1u);
    auto const log = read_file(logs() / "velmora.log");
    EXPECT_EQ(log.find("client-s3cret"), std::string::npos);
    // Every token of our issuer is a JWT, whose text starts with the encoded '{"'.
    EXPECT_EQ(log.find("eyJ"), std::string::npos);
    EXPECT_EQ(log.find("Bearer"), std::string::npos);
}

// The client identity is presented whatever the login: the TLS listener refuses a handshake without it, and the
// Bearer token then logs in.
TEST_F(SessionCommandsTest, OAuth2OverTlsStillPresentsTheClientIdentity)
{
    OAuthIssuer issuer(peer().oauth_signing_key.string());
    ASSERT_TRUE(issuer.started());
    auto input = admin_input("oauth tls");
    input.erase("username");
    input.erase("password");
    input.set("source", JsonValue::object({ { "kind", "uri" }, { "uri", fmt::format("https://localhost:{}", peer().https_port) } }));
    input.set("tls", JsonValue::object({ { "enabled", true }, { "caFile", peer().tls_ca.string() }, { "certFile", peer().tls_client_cert.string() },
                         { "keyFile", peer().tls_client_key.string() } }));
    input.set("auth", "oauth2");
    input.set("oauth2", JsonValue::object({ { "issuer", issuer.issuer("tls-identity") }, { "clientId", "velmora-client" } }));
    input.set("oauth2ClientSecret", "client-s3cret");
    auto const result = ok(connect(save(std::move(input))));
    EXPECT_EQ(member(result, "user"), JsonValue("velmora-client"));
    // The count shows that a token was fetched, once, so the client certificate alone was not what
    // logged the session in.
    EXPECT_EQ(issuer.token_count("tls-identity"), 1u);
}

// Answers a broker can't be made to give: silence, a refused port, a 403, and an overview without any field.
using SessionFaultsTest = SessionInvokeTest;

// A profile for a stub on the loopback address. AMQP is off because the stub speaks only HTTP, the
// timeout of 300 ms lets a silent stub fail the test quickly, and no user name is given, so the
// session falls back to guest.
JsonObject stub_input(std::string_view name, std::uint16_t port)
{
    return with({}, {
        { "name", name },
        { "source", JsonValue::object({ { "kind", "manual" }, { "host", "127.0.0.1" }, { "port", port } }) },
        { "amqp", JsonValue::object({ { "enabled", false }, { "port", 5672 } }) },
        { "advanced", JsonValue::object({ { "requestTimeoutMs", 300 } }) },
    });
}

TEST_F(SessionFaultsTest, ConnectFailuresAreAnsweredWithTheirTextAndLoggedOnce)
{
    LoopbackHttpStub silent(LoopbackHttpStub::Mode::Silent);
    // The body has both an "error" and a "reason". The test expects the reason, "not from here",
    // as the text of the answer.
    LoopbackHttpStub forbidden(LoopbackHttpStub::Mode::Answer, 403, R"({"error":"forbidden","reason":"not from here"})");
    ASSERT_TRUE(silent.listening() && forbidden.listening());
    auto const refused_port = refused_loopback_port();

    auto const slow = save(stub_input("slow", silent.port()));
    EXPECT_EQ(error(connect(slow)), "the management API didn't answer in time");
    auto const away = save(stub_input("away", refused_port));
    auto const unreachable = error(connect(away));
    EXPECT_TRUE(unreachable.starts_with("can't reach the management API: ")) << unreachable;
    EXPECT_EQ(error(connect(save(stub_input("forbidden", forbidden.port())))), "not from here");

    auto const warnings = problems(log_lines());
    // One line for each failed connect, in the order of the calls, which the indexes below rely
    // on.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_TRUE(std::regex_match(warnings[0],
        std::regex(fmt::format(R"(WARN  \[logging\] connecting to "slow" \({}\) at http://127\.0\.0\.1:{} \([0-9]+ ms\) failed: the management API didn't answer in time)",
            slow, silent.port()))))
        << warnings[0];
    // The connection error's wording depends on the system, so the line is compared with the text
    // the caller actually received.
    EXPECT_TRUE(warnings[1].ends_with("failed: " + unreachable)) << warnings[1];
    EXPECT_TRUE(warnings[2].ends_with("failed: not from here")) << warnings[2];
}

TEST_F(SessionFaultsTest, ABrokerThatTellsNothingStillGivesEveryKey)
{
    LoopbackHttpStub quiet(LoopbackHttpStub::Mode::Answer, 200, "{}");
    auto const id = save(stub_input("quiet", quiet.port()));
    auto const result = ok(connect(id));
    EXPECT_EQ(keys_of(result), connect_result_keys);
    auto const session = member(result, "sessionId").as_string();
    // The stub's empty object names no user, so "guest" comes from the session's own login.
    // Missing texts turn into null, while missing tags become an empty list, so a reader of the
    // answer can go through them without a null check.
    EXPECT_EQ(write_json(result), fmt::format(
        R"({{"sessionId":"{}","serverVersion":null,"managementVersion":null,"clusterName":null,"erlangVersion":null,"user":"guest","tags":[],"readOnly":false,"amqp":false}})",
        session));
    auto const lines = log_lines();
    EXPECT_TRUE(matches(lines, fmt::format(R"(INFO  \[commands\] connected to "quiet" \({}\) at http://127\.0\.0\.1:{} in [0-9]+ ms; RabbitMQ version unknown; session {})",
        id, quiet.port(), session)));
    // The session logs in as guest with no password.
    auto const requests = quiet.requests();
    ASSERT_FALSE(requests.empty());
    // The line breaks on both sides pin the whole header line, so a longer credential that merely
    // begins the same way doesn't pass.
    EXPECT_NE(requests[0].find("\r\nAuthorization: Basic Z3Vlc3Q6\r\n"), std::string::npos) << requests[0];
}

}
}

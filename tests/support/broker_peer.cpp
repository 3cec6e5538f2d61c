/*
 * Loads the test broker's settings from an environment file into a `BrokerPeer` and drives that
 * broker through its HTTP management API and its command line tool. `broker_peer()` does the
 * loading once per process, and the helpers below take the resulting peer as their first argument.
 * The helpers for vhosts, queues, users, permissions and messages build a path and usually a JSON
 * body, send them through `management_call`, and turn the reply into a gtest result. A reply
 * status of 0 means that no HTTP answer came, in which case `error` holds the text to report.
 */
#include "support/broker_peer.h"

#include "support/peers_env.h"

#include "foundation/encoding/percent.h"
#include "foundation/json/reader.h"
#include "foundation/json/writer.h"

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <fmt/format.h>
#include <memory>
#include <random>
#include <thread>

namespace velmora::test_support {

namespace {

// Ties a variable name to the `BrokerPeer` field it fills, through a pointer to member, so that
// one loop in `read_broker_peer` can parse and store all the ports.
struct PortKey {
    std::string_view key;
    std::uint16_t BrokerPeer::*port;
};

// A row here also makes its variable mandatory: `read_broker_peer` fails on the first one that is
// missing, empty or not a port.
constexpr std::array port_keys {
    PortKey { "VELMORA_BROKER_AMQP_PORT", &BrokerPeer::amqp_port },
    PortKey { "VELMORA_BROKER_AMQPS_PORT", &BrokerPeer::amqps_port },
    PortKey { "VELMORA_BROKER_HTTP_PORT", &BrokerPeer::http_port },
    PortKey { "VELMORA_BROKER_HTTPS_PORT", &BrokerPeer::https_port },
    PortKey { "VELMORA_BROKER_STREAM_PORT", &BrokerPeer::stream_port },
};

struct TextKey {
    std::string_view key;
    std::string BrokerPeer::*text;
};

constexpr std::array text_keys {
    TextKey { "VELMORA_BROKER_HOST", &BrokerPeer::host },
    TextKey { "VELMORA_BROKER_NODE", &BrokerPeer::node },
    TextKey { "VELMORA_BROKER_ADMIN_USER", &BrokerPeer::admin_user },
    TextKey { "VELMORA_BROKER_ADMIN_PASSWORD", &BrokerPeer::admin_password },
    TextKey { "VELMORA_BROKER_MONITOR_USER", &BrokerPeer::monitor_user },
    TextKey { "VELMORA_BROKER_MONITOR_PASSWORD", &BrokerPeer::monitor_password },
    TextKey { "VELMORA_BROKER_CERT_USER", &BrokerPeer::cert_user },
    TextKey { "VELMORA_OAUTH_RESOURCE_SERVER_ID", &BrokerPeer::oauth_resource_server_id },
};

// Kept apart from `TextKey` because the target field has another type. The path is stored as
// written; whether the file exists is not checked at load time.
struct PathKey {
    std::string_view key;
    std::filesystem::path BrokerPeer::*path;
};

constexpr std::array path_keys {
    PathKey { "VELMORA_BROKER_CTL", &BrokerPeer::ctl },
    PathKey { "VELMORA_TLS_CA", &BrokerPeer::tls_ca },
    PathKey { "VELMORA_TLS_OTHER_CA", &BrokerPeer::tls_other_ca },
    PathKey { "VELMORA_TLS_CLIENT_CERT", &BrokerPeer::tls_client_cert },
    PathKey { "VELMORA_TLS_CLIENT_KEY", &BrokerPeer::tls_client_key },
    PathKey { "VELMORA_OAUTH_SIGNING_KEY", &BrokerPeer::oauth_signing_key },
};

// For an environment file that was found but can't be used. The last value is the flag that
// `broker_peer()` otherwise takes from `location.required`; here it is true whatever the location
// said.
BrokerPeerLookup failure(std::string problem)
{
    return BrokerPeerLookup { std::nullopt, std::move(problem), true };
}

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// curl's write callback, called once per chunk, so it has to append rather than assign. Returning
// anything but the full byte count would make curl abort the transfer.
std::size_t append_to_string(char* data, std::size_t size, std::size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

::testing::AssertionResult expect_status(ManagementReply const& reply, std::initializer_list<long> statuses, std::string_view what)
{
    for (auto const status : statuses) {
        if (reply.status == status)
            return ::testing::AssertionSuccess();
    }
    // Tested after the loop, so a transport failure is reported with curl's text instead of as
    // "HTTP 0" with an empty body.
    if (reply.status == 0)
        return ::testing::AssertionFailure() << what << ": no answer: " << reply.error;
    return ::testing::AssertionFailure() << what << ": HTTP " << reply.status << ": " << reply.body;
}

// Each name is encoded by itself before the path is joined, since a "/" inside a name, as in the
// default vhost, must not act as a separator.
std::string queue_path(std::string_view vhost, std::string_view queue)
{
    return fmt::format("/api/queues/{}/{}", path_segment(vhost), path_segment(queue));
}

}

std::string BrokerPeer::management_url() const
{
    return fmt::format("http://{}:{}", host, http_port);
}

std::string BrokerPeer::management_tls_url() const
{
    // The host is fixed to "localhost", not taken from `host`, because curl checks the server
    // certificate against the name in the URL. `management_call` pins that name to 127.0.0.1.
    return fmt::format("https://localhost:{}", https_port);
}

BrokerPeerLookup read_broker_peer(std::filesystem::path const& env_file)
{
    auto read = read_peers_env(env_file);
    if (!read.variables)
        return failure(std::move(read.problem));

    BrokerPeer peer;
    // Has to come before the loops: `value_of` looks keys up in `peer.variables`, not in `read`.
    // The full map stays in the peer, so tests can reach variables that have no field.
    peer.variables = std::move(*read.variables);

    auto const value_of = [&](std::string_view key) -> std::optional<std::string> {
        auto const found = peer.variables.find(std::string(key));
        // A variable set to nothing counts as missing, so `KEY=` is reported in the same way as an
        // absent line.
        if (found == peer.variables.end() || found->second.empty())
            return std::nullopt;
        return found->second;
    };
    for (auto const& [key, port] : port_keys) {
        auto const text = value_of(key);
        if (!text)
            return failure(fmt::format("{}: {} is missing", env_file.string(), key));
        auto const value = parse_port(*text);
        if (!value)
            return failure(fmt::format("{}: {} is not a port: {}", env_file.string(), key, *text));
        peer.*port = *value;
    }
    for (auto const& [key, text] : text_keys) {
        auto const value = value_of(key);
        if (!value)
            return failure(fmt::format("{}: {} is missing", env_file.string(), key));
        peer.*text = *value;
    }
    for (auto const& [key, path] : path_keys) {
        auto const value = value_of(key);
        if (!value)
            return failure(fmt::format("{}: {} is missing", env_file.string(), key));
        peer.*path = *value;
    }
    return BrokerPeerLookup { std::move(peer), {}, false };
}

BrokerPeerLookup const& broker_peer()
{
    // A function-local static: the first caller runs the lambda, concurrent callers wait for it,
    // and later ones get the same object. A failed lookup is kept too, so changing the file during
    // a run has no effect.
    static BrokerPeerLookup const lookup = [] {
        auto location = locate_peers_env();
        if (!location.file)
            return BrokerPeerLookup { std::nullopt, std::move(location.problem), location.required };
        return read_broker_peer(*location.file);
    }();
    return lookup;
}

std::string unique_name(std::string_view prefix)
{
    std::random_device device;
    // Two 32-bit draws, zero-padded to eight hex digits each, always give 16 digits: draws of 0x1f
    // and 0x89abcdef after the prefix "q" give "q-" and then 0000001f89abcdef, or the halves
    // swapped. Uniqueness rests on chance; the broker is not asked.
    return fmt::format("{}-{:08x}{:08x}", prefix, device(), device());
}

std::string path_segment(std::string_view name)
{
    return percent_encode(name);
}

// The arguments go to the tool as separate strings after its path, and the child gets only the
// environment given here, not the test's own.
ChildOutcome run_rabbitmqctl(BrokerPeer const& peer, std::vector<std::string> const& arguments)
{
    std::vector<std::string> command { peer.ctl.string() };
    command.insert(command.end(), arguments.begin(), arguments.end());
    // The wrapper sets up everything else the tool needs.
    return run_child(command, { "PATH=/usr/bin:/bin" }, {});
}

ManagementCall::ManagementCall(std::string method, std::string path, std::string body)
    : method(std::move(method))
    , path(std::move(path))
    , body(std::move(body))
{
}

// Replaces the administrator's login for this call. Like the other setters it returns the call
// itself, so they can be chained.
ManagementCall& ManagementCall::as(std::string user, std::string password)
{
    this->user = std::move(user);
    this->password = std::move(password);
    return *this;
}

// A token takes precedence: when one is set, `management_call` sends no user or password, even if
// `as` was called too.
ManagementCall& ManagementCall::with_bearer(std::string token)
{
    bearer_token = std::move(token);
    return *this;
}

// Without `trusted_ca` the peer's own CA is used; passing another one lets a test see how the
// connection fares when the server's certificate is judged by it.
ManagementCall& ManagementCall::over_tls(ClientCertificate certificate, std::optional<std::filesystem::path> trusted_ca)
{
    listener = ManagementListener::Tls;
    client_certificate = certificate;
    this->trusted_ca = std::move(trusted_ca);
    return *this;
}

ManagementReply management_call(BrokerPeer const& peer, std::string method, std::string path, std::string body)
{
    return management_call(peer, ManagementCall(std::move(method), std::move(path), std::move(body)));
}

ManagementReply management_call(BrokerPeer const& peer, ManagementCall const& call)
{
    ManagementReply reply;
    std::unique_ptr<CURL, CurlEasyDeleter> const handle(curl_easy_init());
    if (!handle) {
        reply.error = "curl_easy_init failed";
        return reply;
    }
    CURL* const curl = handle.get();
    bool const tls = call.listener == ManagementListener::Tls;
    std::string const url = (tls ? peer.management_tls_url() : peer.management_url()) + call.path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Sets only the method word. Left alone, curl would send GET without a body and POST once
    // POSTFIELDS is set, so PUT and DELETE depend on this.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, call.method.c_str());
    // curl would take http_proxy from the environment even for 127.0.0.1.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // Covers the whole transfer, including the up to 10 seconds for connecting, so a hung node
    // can't block a test for longer than a minute per call.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

    // The node listens on 127.0.0.1 only; "localhost" could resolve to ::1 first.
    std::unique_ptr<curl_slist, CurlListDeleter> resolve(curl_slist_append(nullptr, fmt::format("localhost:{}:127.0.0.1", peer.https_port).c_str()));
    std::string const ca = call.trusted_ca.value_or(peer.tls_ca).string();
    std::string const client_cert = peer.tls_client_cert.string();
    std::string const client_key = peer.tls_client_key.string();
    if (tls) {
        curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve.get());
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
        // Turns off curl's default CA directory, so that the file set above decides alone.
        // Otherwise a certificate could be accepted through the system's CAs.
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
        if (call.client_certificate == ClientCertificate::Present) {
            curl_easy_setopt(curl, CURLOPT_SSLCERT, client_cert.c_str());
            curl_easy_setopt(curl, CURLOPT_SSLKEY, client_key.c_str());
        }
    }

    std::unique_ptr<curl_slist, CurlListDeleter> headers;
    auto const add_header = [&](std::string const& header) {
        // `release` gives up the list before the append, which returns the head of the same list.
        // Without it, `reset` would free the nodes it is about to hold. The first call starts from
        // null, which makes a new list.
        headers.reset(curl_slist_append(headers.release(), header.c_str()));
    };
    std::string const user = call.user.value_or(peer.admin_user);
    // A user given without a password gets an empty one, never the administrator's, so a test of a
    // wrong login can't succeed by accident.
    std::string const password = call.user ? call.password.value_or("") : peer.admin_password;
    if (call.bearer_token) {
        add_header("Authorization: Bearer " + *call.bearer_token);
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    }
    if (!call.body.empty()) {
        add_header("Content-Type: application/json");
        // curl keeps this pointer without copying the data, so `call` has to stay alive until the
        // transfer ends. The explicit size below keeps curl from stopping at a NUL byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, call.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(call.body.size()));
    }
    // curl doesn't copy the list either; `headers` owns it past the transfer. With basic
    // authentication and no body it is null, which means no extra headers.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_to_string);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);

    char error_buffer[CURL_ERROR_SIZE] {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    auto const code = curl_easy_perform(curl);
    // Returns before the status is read, so a transfer that breaks off halfway counts as no
    // answer, though `body` may already hold part of one.
    if (code != CURLE_OK) {
        // The buffer starts zeroed, so an empty one shows that curl wrote no details; the generic
        // text for the code is used then.
        reply.error = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
        return reply;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
}

::testing::AssertionResult create_vhost(BrokerPeer const& peer, std::string_view vhost)
{
    // 201 means created and 204 that it was already there, so a repeated call succeeds too.
    return expect_status(management_call(peer, "PUT", "/api/vhosts/" + path_segment(vhost), "{}"), { 201, 204 }, fmt::format("create vhost {}", vhost));
}

::testing::AssertionResult delete_vhost(BrokerPeer const& peer, std::string_view vhost)
{
    // 404 counts as success, so cleanup can run twice or after a failed setup.
    return expect_status(management_call(peer, "DELETE", "/api/vhosts/" + path_segment(vhost)), { 204, 404 }, fmt::format("delete vhost {}", vhost));
}

::testing::AssertionResult create_queue(BrokerPeer const& peer, std::string_view vhost, std::string_view queue, JsonObject const& arguments)
{
    // Durable and not auto-deleted: the queue outlives a broker restart and the departure of its
    // last consumer, so tests have to delete it. The queue type is chosen through `arguments`, for
    // example with "x-queue-type".
    auto const body = JsonValue::object({ { "durable", true }, { "auto_delete", false }, { "arguments", arguments } });
    return expect_status(management_call(peer, "PUT", queue_path(vhost, queue), write_json(body)), { 201, 204 }, fmt::format("create queue {} in {}", queue, vhost));
}

::testing::AssertionResult delete_queue(BrokerPeer const& peer, std::string_view vhost, std::string_view queue)
{
    return expect_status(management_call(peer, "DELETE", queue_path(vhost, queue)), { 204, 404 }, fmt::format("delete queue {} in {}", queue, vhost));
}

::testing::AssertionResult create_user(BrokerPeer const& peer, std::string_view user, std::string_view password, std::string_view tags)
{
    auto const body = JsonValue::object({ { "password", password }, { "tags", tags } });
    return expect_status(management_call(peer, "PUT", "/api/users/" + path_segment(user), write_json(body)), { 201, 204 }, fmt::format("create user {}", user));
}

::testing::AssertionResult delete_user(BrokerPeer const& peer, std::string_view user)
{
    return expect_status(management_call(peer, "DELETE", "/api/users/" + path_segment(user)), { 204, 404 }, fmt::format("delete user {}", user));
}

::testing::AssertionResult set_permissions(BrokerPeer const& peer, std::string_view vhost, std::string_view user, std::string_view configure, std::string_view write, std::string_view read)
{
    // The three values are regular expressions matched against resource names: ".*" permits
    // everything, an empty string nothing.
    auto const body = JsonValue::object({ { "configure", configure }, { "write", write }, { "read", read } });
    auto const path = fmt::format("/api/permissions/{}/{}", path_segment(vhost), path_segment(user));
    return expect_status(management_call(peer, "PUT", path, write_json(body)), { 201, 204 }, fmt::format("set permissions of {} in {}", user, vhost));
}

::testing::AssertionResult publish_message(BrokerPeer const& peer, std::string_view vhost, std::string_view exchange, std::string_view routing_key, std::string_view payload, JsonObject const& properties)
{
    auto const body = JsonValue::object({
        { "properties", properties },
        { "routing_key", routing_key },
        { "payload", payload },
        { "payload_encoding", "string" },
    });
    // The default exchange has an empty name, which would leave an empty path segment; the
    // management API knows it as "amq.default".
    auto const path = fmt::format("/api/exchanges/{}/{}/publish", path_segment(vhost), path_segment(exchange.empty() ? "amq.default" : exchange));
    auto const what = fmt::format("publish to {} in {} with routing key {}", exchange.empty() ? "the default exchange" : exchange, vhost, routing_key);
    auto const reply = management_call(peer, "POST", path, write_json(body));
    // A 200 only says that the request was handled. The API answers 200 for a message that reached
    // no queue as well, hence the look at "routed" below.
    if (auto status = expect_status(reply, { 200 }, what); !status)
        return status;
    auto const answer = parse_json(reply.body);
    auto const* routed = answer && answer.value().is_object() ? answer.value().as_object().find("routed") : nullptr;
    // An unreadable answer, a missing or non-boolean "routed" and a plain false all fail in the
    // same way, with the body shown.
    if (routed == nullptr || !routed->is_bool() || !routed->as_bool())
        return ::testing::AssertionFailure() << what << ": not routed: " << reply.body;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult wait_for_queue_messages(BrokerPeer const& peer, std::string_view vhost, std::string_view queue, std::uint64_t count)
{
    // Polling is needed because the management API's queue counts lag behind the broker's real
    // state.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::string last;
    while (true) {
        auto const reply = management_call(peer, "GET", queue_path(vhost, queue));
        last = reply.status == 0 ? reply.error : fmt::format("HTTP {}: {}", reply.status, reply.body);
        // Any other status, such as 404 for a queue not there yet, and a request without an answer
        // are retried until the deadline; `last` keeps the latest one for the failure text.
        if (reply.status == 200) {
            auto const answer = parse_json(reply.body);
            auto const* messages = answer && answer.value().is_object() ? answer.value().as_object().find("messages") : nullptr;
            // The match is exact: when waiting for 3, a queue that already holds 4 keeps the loop
            // going until the count drops or time runs out.
            if (messages != nullptr && messages->is_number() && messages->as_number().as_unsigned() == count)
                return ::testing::AssertionSuccess();
        }
        // Checked after the request, so at least one is made. A request begun just before the
        // deadline can still take its own 60 seconds, which puts the longest wait at about two
        // minutes.
        if (std::chrono::steady_clock::now() > deadline)
            return ::testing::AssertionFailure() << "queue " << queue << " in " << vhost << " did not reach " << count << " messages; last answer: " << last;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

}

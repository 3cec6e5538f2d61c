#pragma once
// The HTTP client of the management API and of the OAuth 2 issuer: libcurl's multi interface driven by one
// thread per client, so any number of requests proceed side by side and no caller ever blocks a runtime worker.

#include "foundation/result.h"
#include "foundation/runtime/async.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class HttpMethod { Get, Put, Post, Delete };

std::string_view http_method_name(HttpMethod method);

struct HttpHeader {
    std::string name;
    std::string value;
};

struct BasicCredentials {
    std::string user;
    std::string password;
};

struct HttpRequest {
    HttpMethod method { HttpMethod::Get };
    // Sent as given: no dot-segment removal or other normalisation.
    std::string url;
    std::vector<HttpHeader> headers;
    std::optional<std::string> body;
    std::optional<BasicCredentials> basic_auth;
};

struct HttpResponse {
    std::uint16_t status { 0 };
    // The whole body, read before the status is looked at.
    std::string body;
};

// A request that got no (complete) answer.
struct HttpFailure {
    enum class Kind {
        // The URL could not be used at all; nothing was sent.
        Builder,
        // Any of the client's time-outs.
        Timeout,
        // No connection could be made (refused, unresolvable, unreachable).
        Connect,
        // Anything else: TLS, a broken connection, a body cut short.
        Other,
    };
    Kind kind { Kind::Other };
    // The innermost cause as the client describes it, e.g. "Failed to connect to 127.0.0.1 port 1 after 0 ms:
    // Connection refused"; "builder error" for Kind::Builder.
    std::string text;
};

// Where a client takes its proxy from. Empty: no proxy at all, whatever the environment says.
struct ProxySettings {
    std::optional<std::string> all;
    std::optional<std::string> http;
    std::optional<std::string> https;
    std::optional<std::string> no_proxy;

    bool operator==(ProxySettings const&) const = default;
};

struct HttpClientOptions {
    // No user agent header when absent.
    std::optional<std::string> user_agent;
    std::chrono::milliseconds connect_timeout { 6000 };
    // Connect, send and the whole answer body. Zero means no time at all: every request times out unsent.
    std::chrono::milliseconds request_timeout { 15000 };
    std::chrono::seconds idle_timeout { 60 };
    unsigned max_idle_connections { 4 };
    ProxySettings proxy;
    // PEM certificates trusted on top of the system roots.
    std::optional<std::string> extra_root_certificates;
    // PEM text holding the client certificate (chain) and its private key.
    std::optional<std::string> client_identity;
    bool accept_invalid_certificates { false };
    // Sends every connection for this host name to 127.0.0.1 at this port, whatever port the URL names; the
    // Host header, the TLS server name and the certificate check still use the host name.
    struct ConnectTo {
        std::string host;
        std::uint16_t port { 0 };
    };
    std::optional<ConnectTo> connect_to;
};

// Why a client could not be built; the text is always "builder error".
struct HttpBuildFailure {
    enum class Part { RootCertificates, ClientIdentity, Client };
    Part part { Part::Client };
    std::string text { "builder error" };
};

// The proxy settings the environment names: ALL_PROXY, HTTP_PROXY, HTTPS_PROXY and NO_PROXY, each looked up
// in upper case and then in lower case; HTTP_PROXY is ignored when REQUEST_METHOD is set (a CGI request could
// otherwise choose the proxy through its Proxy header).
ProxySettings proxy_settings_from_environment(std::optional<std::string> (*lookup)(char const* name));
std::optional<std::string> lookup_process_environment(char const* name);

class HttpClient {
public:
    static Result<std::shared_ptr<HttpClient>, HttpBuildFailure> create(HttpClientOptions options);

    virtual ~HttpClient() = default;

    // Completes on the awaiting coroutine's executor. The client must outlive the request.
    virtual Task<Result<HttpResponse, HttpFailure>> perform(HttpRequest request) = 0;
};

}

#pragma once
// The OAuth 2 access tokens of one session: the issuer's token endpoint found by discovery, the
// client-credentials grant, and a cache that hands the same token to every call until shortly before it expires.

#include "foundation/result.h"
#include "foundation/runtime/async_mutex.h"
#include "rmq/management/http_client.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

struct TokenSource {
    // Trimmed, every trailing "/" removed.
    std::string issuer;
    std::string client_id;
    std::string client_secret;
    std::optional<std::string> scope;
    std::shared_ptr<HttpClient> http;
    // The clock of expiry decisions; tests move it.
    std::function<std::chrono::steady_clock::time_point()> now { [] { return std::chrono::steady_clock::now(); } };

    // Held for the whole of a fetch, so concurrent calls of one session wait and then share one token.
    AsyncMutex cache_mutex;
    struct Cache {
        std::optional<std::string> token_endpoint;
        std::optional<std::string> access_token;
        std::chrono::steady_clock::time_point expiry {};
    } cache;
};

// The OAuth 2 client of a session: connect time-out 6 s, whole request 15 s, system roots, no user agent, the
// proxy the environment names. "can't set up the OAuth 2 client: builder error" when it can't be built.
Result<std::shared_ptr<HttpClient>> make_oauth_http_client(ProxySettings proxy);

Task<Result<std::string>> fetch_token(TokenSource& source);

}

#include "rmq/management/token_source.h"

#include "foundation/encoding/percent.h"
#include "foundation/json/reader.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <utility>

namespace velmora {

namespace {

// A token is handed out again only while it has more than this left, so a call never starts with a token
// that runs out on the way.
constexpr std::chrono::seconds refresh_margin { 60 };
constexpr std::uint64_t default_lifetime_seconds = 300;

std::string client_credentials_form(TokenSource const& source)
{
    std::string form = "grant_type=client_credentials&client_id=";
    append_percent_encoded(form, source.client_id);
    form += "&client_secret=";
    append_percent_encoded(form, source.client_secret);
    if (source.scope) {
        form += "&scope=";
        append_percent_encoded(form, *source.scope);
    }
    return form;
}

bool still_fresh(TokenSource::Cache const& cache, std::chrono::steady_clock::time_point now)
{
    return cache.access_token && now < cache.expiry && cache.expiry - now > refresh_margin;
}

// An issuer may promise a lifetime the clock can't hold; such a token then simply lasts as long as the clock does.
std::chrono::steady_clock::time_point expiry_after(std::chrono::steady_clock::time_point now, std::uint64_t seconds)
{
    using Clock = std::chrono::steady_clock;
    auto const room = std::chrono::duration_cast<std::chrono::seconds>(Clock::time_point::max() - now).count();
    if (room <= 0 || seconds >= static_cast<std::uint64_t>(room))
        return Clock::time_point::max();
    return now + std::chrono::seconds(static_cast<std::int64_t>(seconds));
}

JsonValue json_or_null(std::string_view body)
{
    auto parsed = parse_json(body);
    if (parsed.is_error())
        return JsonValue();
    return parsed.release_value();
}

JsonValue const* member(JsonValue const& value, std::string_view key)
{
    if (!value.is_object())
        return nullptr;
    return value.as_object().find(key);
}

std::uint64_t lifetime_seconds(JsonValue const& answer)
{
    auto const* expires_in = member(answer, "expires_in");
    if (!expires_in || !expires_in->is_number() || expires_in->as_number().kind() != JsonNumber::Kind::PositiveInteger)
        return default_lifetime_seconds;
    return expires_in->as_number().as_unsigned().value_or(default_lifetime_seconds);
}

std::string refusal_reason(JsonValue const& answer)
{
    if (auto const* description = member(answer, "error_description"))
        return description->is_string() ? description->as_string() : "no reason given";
    if (auto const* error = member(answer, "error"); error && error->is_string())
        return error->as_string();
    return "no reason given";
}

struct Discovery {
    std::string token_endpoint;
    // The issuer gave an answer, so what was found holds for the rest of the session. Without one (refused,
    // timed out, cut short) the next call asks again: a blip at the first call must not pin the session to
    // the issuer text for good.
    bool answered { false };
};

Task<Discovery> discover_token_endpoint(TokenSource& source)
{
    HttpRequest request;
    request.method = HttpMethod::Get;
    request.url = fmt::format("{}/.well-known/openid-configuration", source.issuer);
    auto answer = co_await source.http->perform(std::move(request));
    if (answer.is_error()) {
        // A URL that can't be used at all stays unusable, so that outcome is as final as an answer.
        co_return Discovery { source.issuer, answer.error().kind == HttpFailure::Kind::Builder };
    }
    auto const& response = answer.value();
    if (response.status >= 400 && response.status <= 599)
        co_return Discovery { source.issuer, true };
    auto const document = json_or_null(response.body);
    auto const* endpoint = member(document, "token_endpoint");
    if (!endpoint || !endpoint->is_string())
        co_return Discovery { source.issuer, true };
    co_return Discovery { endpoint->as_string(), true };
}

std::string unreachable_text(HttpFailure const& failure, std::string_view token_endpoint)
{
    if (failure.kind == HttpFailure::Kind::Builder)
        return failure.text;
    return fmt::format("error sending request for url ({})", token_endpoint);
}

}

Result<std::shared_ptr<HttpClient>> make_oauth_http_client(ProxySettings proxy)
{
    HttpClientOptions options;
    options.user_agent = std::nullopt;
    options.connect_timeout = std::chrono::seconds(6);
    options.request_timeout = std::chrono::seconds(15);
    options.proxy = std::move(proxy);
    auto client = HttpClient::create(std::move(options));
    if (client.is_error())
        return AppError::request(fmt::format("can't set up the OAuth 2 client: {}", client.error().text));
    return client.release_value();
}

Task<Result<std::string>> fetch_token(TokenSource& source)
{
    // Held to the end, whichever way the call ends: concurrent calls wait here and then find the token cached.
    auto const lock = co_await source.cache_mutex.lock();
    auto& cache = source.cache;
    if (still_fresh(cache, source.now()))
        co_return *cache.access_token;

    std::string token_endpoint;
    if (cache.token_endpoint) {
        token_endpoint = *cache.token_endpoint;
    } else {
        auto discovery = co_await discover_token_endpoint(source);
        // Unanswered discovery still lets this one call try the issuer text, as an answered failure would:
        // an issuer that is really down then fails with the usual "can't reach" text naming it, and one whose
        // discovery document alone was slow still hands out a token. Only remembering the fallback is left out.
        if (discovery.answered)
            cache.token_endpoint = discovery.token_endpoint;
        token_endpoint = std::move(discovery.token_endpoint);
    }

    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = token_endpoint;
    request.headers = {
        { "content-type", "application/x-www-form-urlencoded" },
        { "accept", "application/json" },
    };
    request.body = client_credentials_form(source);
    auto answer = co_await source.http->perform(std::move(request));
    if (answer.is_error())
        co_return AppError::request(fmt::format("can't reach the OAuth 2 issuer: {}", unreachable_text(answer.error(), token_endpoint)));

    auto const& response = answer.value();
    auto const document = json_or_null(response.body);
    if (response.status < 200 || response.status > 299)
        co_return AppError::api(fmt::format("The OAuth 2 issuer refused the client: {}", refusal_reason(document)), response.status);

    auto const* access_token = member(document, "access_token");
    if (!access_token || !access_token->is_string())
        co_return AppError::request("the OAuth 2 issuer sent no access token");
    cache.access_token = access_token->as_string();
    cache.expiry = expiry_after(source.now(), lifetime_seconds(document));
    co_return *cache.access_token;
}

}

/*
 * Sends one call to the management API and reduces its outcome to the answer body or an AppError.
 * A request passes the path check, then the read-only gate, then gets its URL and login and goes
 * to the session's HTTP client; the first two steps and the token fetch can each end it early. The
 * gate judges the path that the check has already stripped, and that same string goes into the
 * URL. Transport failures and answers outside 2xx are worded by separate helpers.
 */
#include "rmq/management/management_request.h"

#include "foundation/json/reader.h"
#include "foundation/json/writer.h"

#include <fmt/format.h>

#include <utility>

namespace velmora {

namespace {

// A path of nothing but slashes becomes empty, which the callers accept as a path.
std::string_view without_leading_slashes(std::string_view path)
{
    auto const start = path.find_first_not_of('/');
    return start == std::string_view::npos ? std::string_view() : path.substr(start);
}

std::string_view before_query(std::string_view path)
{
    return path.substr(0, path.find('?'));
}

// "." and ".." would let a path climb out of the API once something on the way removes dot segments.
bool is_dot_segment(std::string_view piece)
{
    return piece == "." || piece == "..";
}

// Cutting at "?" as well as "/" catches a dot piece right before the query: "queues/..?x=1" gives
// "queues", then "..", and is refused there. Pieces inside the query are tested too.
bool has_dot_segment(std::string_view path)
{
    while (true) {
        auto const end = path.find_first_of("/?");
        if (is_dot_segment(path.substr(0, end)))
            return true;
        if (end == std::string_view::npos)
            return false;
        // After a trailing separator the path is empty here; the next round finds no further
        // separator and ends the loop.
        path.remove_prefix(end + 1);
    }
}

// Peeking at messages with requeueing leaves the queue as it was, so read-only users may browse.
bool is_requeueing_peek(std::string_view path, std::optional<JsonValue> const& body)
{
    // The query goes first so that "/get" has to end the path itself: "queues/a/b/get?x=1"
    // qualifies, "queues/a/b?x=/get" does not.
    auto const target = before_query(path);
    if (!target.starts_with("queues/") || !target.ends_with("/get"))
        return false;
    if (!body || !body->is_object())
        return false;
    auto const* ackmode = body->as_object().find("ackmode");
    // Only this exact string passes; a missing ackmode or any other mode counts as a change.
    return ackmode && ackmode->is_string() && ackmode->as_string() == "ack_requeue_true";
}

// The result points into the document, which must outlive it. A missing document, a non-object and
// a non-string member all give nullptr.
JsonValue const* string_member(std::optional<JsonValue> const& document, std::string_view key)
{
    if (!document || !document->is_object())
        return nullptr;
    auto const* value = document->as_object().find(key);
    return value && value->is_string() ? value : nullptr;
}

// The order picks the wording: 401 ignores the body, the broker's "reason" beats the general 403
// text, and "error" is read only for the remaining statuses.
std::string refusal_message(std::uint16_t status, std::string_view body, BrokerSession const& session)
{
    if (status == 401) {
        return fmt::format("Login failed for user \"{}\": wrong user name or password, or the user can't use the management API",
            session.user_name);
    }
    std::optional<JsonValue> document;
    // A body that isn't JSON leaves the document empty, so the lookups below find nothing and the
    // status decides the text.
    if (auto parsed = parse_json(body); !parsed.is_error())
        document = parsed.release_value();
    if (auto const* reason = string_member(document, "reason"))
        return reason->as_string();
    if (status == 403)
        return fmt::format("\"{}\" isn't allowed to do this", session.user_name);
    if (auto const* error = string_member(document, "error"))
        return error->as_string();
    return fmt::format("the server answered HTTP {}", status);
}

}

Result<std::string> checked_api_path(std::string_view path)
{
    auto const relative = without_leading_slashes(path);
    if (has_dot_segment(relative))
        return AppError::invalid_input(fmt::format("bad API path {}", relative));
    return std::string(relative);
}

bool read_only_allows(HttpMethod method, std::string_view path, std::optional<JsonValue> const& body)
{
    if (method == HttpMethod::Get)
        return true;
    // Slashes are stripped here too, because a caller may pass a path that has not gone through
    // checked_api_path.
    return method == HttpMethod::Post && is_requeueing_peek(without_leading_slashes(path), body);
}

AppError request_error_text(HttpFailure const& failure)
{
    switch (failure.kind) {
    case HttpFailure::Kind::Timeout:
        return AppError::request("the management API didn't answer in time");
    case HttpFailure::Kind::Connect:
        return AppError::request(fmt::format("can't reach the management API: {}", failure.text));
    // These two have no wording of their own; the client's text is shown without a prefix.
    case HttpFailure::Kind::Builder:
    case HttpFailure::Kind::Other:
        break;
    }
    return AppError::request(failure.text);
}

std::optional<HttpMethod> parse_http_method(std::string_view name)
{
    if (name == "GET")
        return HttpMethod::Get;
    if (name == "PUT")
        return HttpMethod::Put;
    if (name == "POST")
        return HttpMethod::Post;
    if (name == "DELETE")
        return HttpMethod::Delete;
    return std::nullopt;
}

Task<Result<std::string>> management_request(ManagementRequest request)
{
    CO_TRY_ASSIGN(auto const path, checked_api_path(request.path));
    // The reference stays valid across the awaits below because request is a by-value parameter,
    // so the coroutine holds the shared_ptr until it ends.
    auto& session = *request.session;
    // Decided before anything is sent: a refused change must not reach the broker, not even its login.
    if (session.read_only && !read_only_allows(request.method, path, request.body))
        co_return AppError::read_only(fmt::format("\"{}\" is read-only: nothing that changes the broker can be done on it", session.profile_name));

    HttpRequest http_request;
    http_request.method = request.method;
    http_request.url = fmt::format("{}/{}", session.api_base_url, path);
    // A token source takes precedence over the other logins. With a certificate login no
    // authorization is added to the request at all; otherwise the user name and password go as
    // basic credentials.
    if (session.token_source) {
        CO_TRY_ASSIGN(auto const token, co_await fetch_token(*session.token_source));
        http_request.headers.push_back({ "authorization", fmt::format("Bearer {}", token) });
    } else if (!session.certificate_login) {
        http_request.basic_auth = BasicCredentials { session.user_name, session.password.value_or("") };
    }
    if (request.body) {
        http_request.headers.push_back({ "content-type", "application/json" });
        http_request.body = write_json(*request.body);
    }

    auto answer = co_await session.http->perform(std::move(http_request));
    if (answer.is_error())
        co_return request_error_text(answer.error());
    auto response = answer.release_value();
    // Anything outside this range, redirects included, is an error that also carries the status as
    // a number.
    if (response.status >= 200 && response.status <= 299)
        co_return std::move(response.body);
    co_return AppError::api(refusal_message(response.status, response.body, session), response.status);
}

}

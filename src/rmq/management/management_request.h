#pragma once
// Every call to a broker's management HTTP API: keeps paths inside the API, enforces a read-only profile, logs
// in the way the profile says and turns each failure into one error whose text the interface shows as it is.

#include "foundation/json/value.h"
#include "foundation/result.h"
#include "rmq/broker_session.h"
#include "rmq/management/http_client.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct ManagementRequest {
    HttpMethod method { HttpMethod::Get };
    // Relative to the session's API base URL, query included; leading "/" characters are ignored.
    std::string path;
    std::optional<JsonValue> body;
    std::shared_ptr<BrokerSession> session;
};

// The whole answer body of a 2xx answer.
Task<Result<std::string>> management_request(ManagementRequest request);

// The path without its leading slashes, or InvalidInput "bad API path {}" when a piece is ".." or ".".
Result<std::string> checked_api_path(std::string_view path);

// Whether a read-only session may send this request (GET, and the requeueing message peek).
bool read_only_allows(HttpMethod method, std::string_view path, std::optional<JsonValue> const& body);

// A request that got no answer, as the interface shows it.
AppError request_error_text(HttpFailure const& failure);

// "GET", "PUT", "POST" or "DELETE", case sensitive; nothing for any other name.
std::optional<HttpMethod> parse_http_method(std::string_view name);

}

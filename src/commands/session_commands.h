#pragma once
// The commands that open, close and use a broker session: connect, disconnect and the management API
// pass-through, mgmt.

#include "app/state.h"
#include "foundation/json/value.h"
#include "foundation/result.h"
#include "foundation/runtime/async.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Opens a session for the saved profile and keeps it under a new session id; answers the ConnectResult
// object. Every failure is logged once.
Task<Result<JsonValue>> connect(AppState& state, std::string id);

// Removes the session and stops its tunnels; NotConnected (logged) when the id is not open.
Task<Result<void>> disconnect(AppState& state, std::string session_id);

// One management API request through the session; answers the raw answer body. It writes its own request
// lines (never one for a 404, never the query); an unknown session and an unsupported method are not logged.
Task<Result<std::string>> mgmt(AppState& state, std::string session_id, std::string method_name, std::string path, std::optional<JsonValue> body);

// The lines of one finished mgmt request: Warn for a failure other than a 404, Warn for a success that took
// 5 s or more, then Info for a success of any method but GET. The path is logged without its query.
void log_management_call(std::string_view method, std::string_view path, std::string_view profile_name, std::chrono::steady_clock::duration elapsed,
    Result<std::string> const& outcome);

}

/*
 * Turns a saved profile into an open session and serves requests on it. connect stores what
 * open_session returned in `state.session_map` under a fresh UUID, mgmt finds the session again by
 * that id, and disconnect takes it out of the map before closing it. Failures travel as Result
 * values, and each coroutine returns early on them. connect and mgmt time their awaited call on
 * the steady clock, which a change of the system time can't disturb.
 */
#include "commands/session_commands.h"

#include "foundation/failure_report.h"
#include "foundation/logging.h"
#include "foundation/system_random.h"
#include "foundation/url_credentials.h"
#include "rmq/management/management_request.h"
#include "rmq/open_session.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdint>

// GCC 12 pairs asio's coroutine-frame allocation with the wrong deallocation once enough coroutines are
// inlined into one file and warns (-Wmismatched-new-delete); asio allocates and frees frames with its own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace velmora {

namespace {

// A call this slow points at a struggling broker or network, so it is worth a line even when it succeeds.
constexpr std::chrono::seconds slow_call { 5 };

// Cuts the fraction off instead of rounding: 4999.9 ms is reported as 4999.
std::uint64_t whole_milliseconds(std::chrono::steady_clock::duration elapsed)
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// An absent text becomes null, which lets connect_result write the key anyway.
JsonValue optional_text(std::optional<std::string> const& text)
{
    return text ? JsonValue(*text) : JsonValue();
}

// Every key always written, in this order.
JsonValue connect_result(std::string const& session_id, ServerInfo const& server, BrokerSession const& session)
{
    // A user without tags gets an empty array, not null.
    JsonArray tags;
    for (auto const& tag : server.tags)
        tags.emplace_back(tag);
    JsonObject result;
    result.set("sessionId", session_id);
    result.set("serverVersion", optional_text(server.server_version));
    result.set("managementVersion", optional_text(server.management_version));
    result.set("clusterName", optional_text(server.cluster_name));
    result.set("erlangVersion", optional_text(server.erlang_version));
    result.set("user", server.user);
    result.set("tags", std::move(tags));
    result.set("readOnly", session.read_only);
    result.set("amqp", session.amqp.has_value());
    return result;
}

// "/api/queues?page=2" gives "/api/queues"; without a '?', find returns npos and substr keeps the
// whole path. The result points into the caller's text and must not outlive it.
std::string_view without_query(std::string_view path)
{
    return path.substr(0, path.find('?'));
}

}

// A failure returns before the later checks, so a slow failed call gets one line at most. A slow
// success can get two: a PUT that took 6 s writes the slow warning, then the info line.
void log_management_call(std::string_view method, std::string_view path, std::string_view profile_name, std::chrono::steady_clock::duration elapsed,
    Result<std::string> const& outcome)
{
    auto const log_path = without_query(path);
    auto const milliseconds = whole_milliseconds(elapsed);
    if (outcome.is_error()) {
        auto const& error = outcome.error();
        // A missing object is an everyday answer (the page probes for plug-ins and deleted objects).
        if (error.kind() == AppError::Kind::Api && error.status() == 404)
            return;
        // Credentials in a URL that the error text quotes are masked before they reach the log.
        log_warn(log_target::commands, "{} {} [{}] failed after {} ms: {}", method, log_path, profile_name, milliseconds,
            mask_url_credentials(error.display()));
        return;
    }
    if (elapsed >= slow_call)
        log_warn(log_target::commands, "{} {} [{}] was slow: {} ms", method, log_path, profile_name, milliseconds);
    if (method != "GET")
        log_info(log_target::commands, "{} {} [{}]", method, log_path, profile_name);
}

// The map is touched only after open_session has succeeded, so a failed connect leaves no entry
// behind.
Task<Result<JsonValue>> connect(AppState& state, std::string id)
{
    auto found = log_command_failure("connect", state.connection_store->get_profile(id));
    if (found.is_error())
        co_return found.release_error();
    auto const profile = found.release_value();
    // Built once so that the lines for the start, the success and the failure name the connection
    // alike.
    auto const label = fmt::format("\"{}\" ({}) at {}", profile.name, profile.id, describe_connection(profile));
    log_info(log_target::commands, "connecting to {}", label);
    auto const start = std::chrono::steady_clock::now();

    auto opened = co_await open_session(profile, *state.secret_store, *state.known_hosts);
    auto const milliseconds = whole_milliseconds(std::chrono::steady_clock::now() - start);
    if (opened.is_error()) {
        log_failure_line(fmt::format("connecting to {} ({} ms)", label, milliseconds), opened.error());
        co_return opened.release_error();
    }

    auto [session, server] = opened.release_value();
    auto session_id = new_uuid_v4();
    log_info(log_target::commands, "connected to {} in {} ms; RabbitMQ {}; session {}", label, milliseconds,
        server.server_version.value_or("version unknown"), session_id);
    // Must come before the insert, which moves both the id and the session away.
    auto result = connect_result(session_id, server, *session);
    state.session_map.insert(std::move(session_id), std::move(session));
    co_return result;
}

Task<Result<void>> disconnect(AppState& state, std::string session_id)
{
    // Removing first means that a request arriving while close_session is awaited no longer finds
    // the id, and a second disconnect gets NotConnected. The local `session` keeps the object
    // usable for the log line below.
    auto session = state.session_map.remove(session_id);
    if (!session)
        co_return log_command_failure("disconnect", Result<void>(AppError::not_connected(session_id)));
    co_await close_session(*session);
    log_info(log_target::commands, "disconnected \"{}\"; session {}", session->profile_name, session_id);
    co_return Result<void>();
}

Task<Result<std::string>> mgmt(AppState& state, std::string session_id, std::string method_name, std::string path, std::optional<JsonValue> body)
{
    // The session is looked up before the method is parsed, so an unknown id is reported even when
    // the method is bad too.
    CO_TRY_ASSIGN(auto session, lookup_session(state.session_map, session_id));
    auto const method = parse_http_method(method_name);
    if (!method)
        co_return AppError::invalid_input(fmt::format("unsupported method {}", method_name));

    auto const start = std::chrono::steady_clock::now();
    // A named request: GCC 12 destroys an aggregate built in place inside a co_await expression twice.
    ManagementRequest request { *method, path, std::move(body), session };
    // The request got a copy of `path`, not the moved string, because the log line below still
    // reads it. Only `body` was given away.
    auto outcome = co_await management_request(std::move(request));
    log_management_call(method_name, path, session->profile_name, std::chrono::steady_clock::now() - start, outcome);
    co_return outcome;
}

}

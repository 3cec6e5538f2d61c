/*
 * Exports a broker's definitions to a JSON file and imports them from one, through the management
 * API. Both public commands await a helper that does the work, then pass its outcome through
 * log_command_failure. The helpers look up the session first, so an unknown session id ends the
 * command before any request or file access. Export and import share definitions_path, so the same
 * vhost choice addresses the same resource in both directions.
 */
#include "commands/definitions_commands.h"

#include "foundation/encoding/percent.h"
#include "foundation/failure_report.h"
#include "foundation/file_io.h"
#include "foundation/json/reader.h"
#include "foundation/json/writer.h"
#include "foundation/logging.h"
#include "rmq/management/management_request.h"
#include "rmq/session_registry.h"

#include <fmt/format.h>

namespace velmora {

namespace {

Task<Result<void>> export_document(AppState& state, std::string const& session_id, std::optional<std::string> const& vhost, std::string const& destination)
{
    CO_TRY_ASSIGN(auto session, lookup_session(state.session_map, session_id));
    // Requests are built as named values: GCC 12 destroys an aggregate built in place inside a co_await expression twice.
    ManagementRequest request { HttpMethod::Get, definitions_path(vhost), std::nullopt, session };
    CO_TRY_ASSIGN(auto const body, co_await management_request(std::move(request)));
    JsonValue document;
    // An empty body skips the parser, and the document is written with its default value. A body
    // that isn't JSON returns before the write, so an existing destination file stays untouched.
    if (!body.empty()) {
        auto parsed = parse_json(body);
        if (parsed.is_error())
            co_return AppError::request(fmt::format("not JSON: {}", parsed.error().to_string()));
        document = parsed.release_value();
    }
    // The document holds password hashes and the clear passwords of shovel and upstream URIs: the file
    // is the owner's alone, written whole beside the target and renamed over it.
    co_return replace_file_atomically(destination, write_json(document, JsonLayout::Pretty));
}

Task<Result<void>> import_document(AppState& state, std::string const& session_id, std::optional<std::string> const& vhost, std::string const& source)
{
    CO_TRY_ASSIGN(auto session, lookup_session(state.session_map, session_id));
    CO_TRY_ASSIGN(auto const text, read_file_text(source));
    // Parsing here refuses malformed text before anything is sent. Only the JSON syntax is
    // checked; whether the content makes sense as definitions is left to the broker.
    auto document = parse_json(text);
    if (document.is_error())
        co_return AppError::invalid_input(fmt::format("not a definitions file: {}", document.error().to_string()));
    // The session is copied into the request, not moved, because the log line after the call still
    // needs its profile name.
    ManagementRequest request { HttpMethod::Post, definitions_path(vhost), document.release_value(), session };
    CO_TRY_VOID(co_await management_request(std::move(request)));
    log_info(log_target::commands, "imported definitions into \"{}\"", session->profile_name);
    co_return Result<void>();
}

}

std::string definitions_path(std::optional<std::string> const& vhost)
{
    // Only an absent vhost selects the definitions of the whole broker; an empty string still
    // takes the second form and gives "definitions/".
    if (!vhost)
        return "definitions";
    // A vhost name may itself contain a slash, so it is encoded to stay a single path segment: "/"
    // becomes "definitions/%2F".
    return "definitions/" + percent_encode(*vhost);
}

Task<Result<void>> export_definitions(AppState& state, std::string session_id, std::optional<std::string> vhost, std::string destination)
{
    // The helper takes its strings by reference; they live in this coroutine's frame, which stays
    // alive while it awaits.
    auto outcome = co_await export_document(state, session_id, vhost, destination);
    co_return log_command_failure("export_definitions", std::move(outcome));
}

Task<Result<void>> import_definitions(AppState& state, std::string session_id, std::optional<std::string> vhost, std::string source)
{
    auto outcome = co_await import_document(state, session_id, vhost, source);
    co_return log_command_failure("import_definitions", std::move(outcome));
}

}

/*
 * Carries out the changes to saved profiles and their movement to and from files. Each public
 * command wraps a helper that does the work and returns at its first error through TRY, so one
 * log_command_failure call covers every way the helper can fail. Profiles live in the connection
 * store and passwords in the secret store, and the order in which the two are touched decides what
 * remains after a failure.
 */
#include "commands/profile_commands.h"

#include "foundation/failure_report.h"
#include "foundation/file_io.h"
#include "foundation/logging.h"
#include "profiles/export_file.h"
#include "profiles/import.h"
#include "profiles/prepare_profile.h"

#include <fmt/format.h>

namespace velmora {

namespace {

char const* yes_no(bool value)
{
    return value ? "yes" : "no";
}

Result<ConnectionSummary> save_profile(AppState& state, ConnectionProfileInput input)
{
    // A profile that can't be prepared returns here, before anything is upserted.
    auto prepared = TRY(prepare_profile(*state.connection_store, *state.secret_store, std::move(input)));
    // The log line and the summary use the profile the store hands back, not the input.
    auto const profile = TRY(state.connection_store->upsert_profile(std::move(prepared)));
    log_info(log_target::commands, "saved connection \"{}\" ({}) at {}; password saved: {}", profile.name, profile.id,
        describe_connection(profile), yes_no(profile.has_password));
    return summarize_profile(profile);
}

Result<void> delete_profile(AppState& state, std::string const& id)
{
    // When no profile has the id, the callback's error leaves the function here, so the secret
    // store is not touched.
    TRY(state.connection_store->update_profiles([&](std::vector<ConnectionProfile>& profiles) -> Result<void> {
        // A hand-edited file may hold the id twice; every copy goes.
        auto const removed = std::erase_if(profiles, [&](ConnectionProfile const& profile) { return profile.id == id; });
        if (removed == 0)
            return AppError::not_found(fmt::format("connection profile {}", id));
        return {};
    }));
    // The profile is gone either way; secrets left behind are reported so they can be found, but they do not
    // undo the delete.
    if (auto removed = state.secret_store->delete_all(id); removed.is_error())
        log_warn(log_target::commands, "couldn't remove the secrets of deleted connection {}: {}", id,
            AppError::secret(removed.release_error().text).display());
    log_info(log_target::commands, "deleted connection {}", id);
    return {};
}

Result<JsonValue> export_profiles(AppState& state, std::string const& destination, bool include_secrets)
{
    auto const profiles = state.connection_store->list_profiles();
    // Returns the number of exported profiles, which goes into both the log line and the answer.
    auto const exported = TRY(build_export_file(profiles, include_secrets, *state.secret_store, destination));
    log_info(log_target::commands, "exported {} connections; secrets included: {}", exported, yes_no(include_secrets));
    return JsonValue::object({ { "exported", static_cast<std::uint64_t>(exported) } });
}

// Compares the file's entries with the saved profiles and only reads from the store. An unreadable
// or malformed file fails as a whole, without partial rows.
Result<JsonValue> preview_file(AppState& state, std::string const& source)
{
    auto const text = TRY(read_file_text(source));
    auto const saved = state.connection_store->list_profiles();
    auto const candidates = TRY(read_export_file(text));
    JsonArray rows;
    for (auto const& row : preview_import(candidates, saved))
        rows.push_back(write_import_preview_entry(row));
    return JsonValue(std::move(rows));
}

Result<JsonValue> import_file(AppState& state, std::string const& source, std::optional<std::vector<std::uint64_t>> const& selected)
{
    auto const text = TRY(read_file_text(source));
    auto candidates = TRY(read_export_file(text));
    // Past this point the command succeeds even if single entries could not be imported; those
    // problems are listed in the summary. Only a file that can't be read or parsed makes the whole
    // import fail, and that happens before any store is handed over.
    auto const summary = import_candidates(*state.connection_store, *state.secret_store, std::move(candidates), selected);
    return write_import_summary(summary);
}

}

Result<ConnectionSummary> save_connection_profile(AppState& state, ConnectionProfileInput input)
{
    // The helper runs to its end first; its result then passes through the logging call and back
    // to the caller.
    return log_command_failure("save_connection_profile", save_profile(state, std::move(input)));
}

Result<void> delete_connection_profile(AppState& state, std::string const& id)
{
    return log_command_failure("delete_connection_profile", delete_profile(state, id));
}

Result<JsonValue> export_connections(AppState& state, std::string const& destination, bool include_secrets)
{
    return log_command_failure("export_connections", export_profiles(state, destination, include_secrets));
}

Result<JsonValue> preview_connections_import(AppState& state, std::string const& source)
{
    return log_command_failure("preview_connections_import", preview_file(state, source));
}

Result<JsonValue> import_connections(AppState& state, std::string const& source, std::optional<std::vector<std::uint64_t>> const& selected)
{
    return log_command_failure("import_connections", import_file(state, source, selected));
}

}

#pragma once
// The profile commands that change or move saved profiles: save, delete, export, import preview and import.

#include "app/state.h"
#include "foundation/json/value.h"
#include "foundation/result.h"
#include "profiles/connection_summary.h"
#include "profiles/models/connection_profile_input.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Each command runs as a task (they touch the disk and the secret store), logs its own failure as
// "{command} failed: {}" and hands the error back for the page.

// Prepares and stores the profile; answers its summary.
Result<ConnectionSummary> save_connection_profile(AppState& state, ConnectionProfileInput input);

// Removes every profile with the id, rewrites connections.json, then removes the id's secrets.
Result<void> delete_connection_profile(AppState& state, std::string const& id);

// Writes every saved profile to the file; answers {"exported": count}.
Result<JsonValue> export_connections(AppState& state, std::string const& destination, bool include_secrets);

// One row per entry of the file; changes nothing.
Result<JsonValue> preview_connections_import(AppState& state, std::string const& source);

// Imports the chosen entries (every entry when none are named); answers {"imported", "errors", "warnings"}.
Result<JsonValue> import_connections(AppState& state, std::string const& source, std::optional<std::vector<std::uint64_t>> const& selected);

}

#pragma once
// Moves a broker's definitions document between an open session and a file the user chose.

#include "app/state.h"
#include "foundation/result.h"
#include "foundation/runtime/async.h"

#include <optional>
#include <string>

namespace velmora {

// "definitions", or "definitions/{}" with the virtual host percent-encoded byte by byte.
std::string definitions_path(std::optional<std::string> const& vhost);

// Reads the definitions of the cluster (or of one virtual host) and writes them pretty-printed to the file,
// in the broker's member order, readable by the owner only; an empty answer is written as null. Failures
// are logged.
Task<Result<void>> export_definitions(AppState& state, std::string session_id, std::optional<std::string> vhost, std::string destination);

// Posts the file's JSON document to the broker as it is; a file that isn't JSON is refused before anything is
// sent. Failures are logged; a success writes an Info line.
Task<Result<void>> import_definitions(AppState& state, std::string session_id, std::optional<std::string> vhost, std::string source);

}

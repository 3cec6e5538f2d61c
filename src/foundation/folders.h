#pragma once
// Where the program keeps its files: the data folder and the log folder of the current user (XDG folders).

#include "foundation/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Names the program's folder under each base folder.
inline constexpr std::string_view application_identifier = "com.tarnweld.velmora";

// $XDG_DATA_HOME (when absolute) or ~/.local/share, then the identifier.
// Fails with an Io error whose text is "unknown path" when neither base can be found.
Result<std::filesystem::path> data_dir();

// $XDG_STATE_HOME (when absolute) or ~/.local/state, then the identifier and "logs".
// Fails like data_dir.
Result<std::filesystem::path> application_log_dir();

// The state folder of a packaged install, which the log folder would then be below.
std::optional<std::filesystem::path> package_local_state_dir();

// The folder the log is written to: below the package state folder when there is one, else the
// application log folder.
Result<std::filesystem::path> log_dir();

// The log folder as text for the start-up line, or "unknown (<error text>)" when it cannot be found.
std::string log_dir_for_display();

}

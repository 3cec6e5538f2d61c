#pragma once
// The program's log: one rotating file, levels per target, and the line format every record takes.

#include <string_view>

namespace velmora {

enum class LogLevel { Error = 1, Warn, Info, Debug, Trace };

// Log targets are module paths, as the log shows them.
namespace log_target {
inline constexpr std::string_view app = "velmora_lib";
inline constexpr std::string_view commands = "velmora_lib::commands";
inline constexpr std::string_view logging = "velmora_lib::logging";
inline constexpr std::string_view rmq = "velmora_lib::rmq";
inline constexpr std::string_view secrets = "velmora_lib::secrets";
inline constexpr std::string_view state = "velmora_lib::state";
inline constexpr std::string_view window_size = "velmora_lib::window_size";
inline constexpr std::string_view webview = "webview";
}

// Whether a record of this level and target would reach the log; callers check it before formatting.
bool log_enabled(LogLevel level, std::string_view target);

// Writes one record. Thread-safe; a record is never split across files.
void log_line(LogLevel level, std::string_view target, std::string_view message);

}

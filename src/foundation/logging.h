#pragma once
// The program's log: one rotating file, levels per target, and the line format every record takes.

#include "foundation/log_file.h"
#include "foundation/result.h"

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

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

// The level filter of every target: a level per target (applying to the targets below it too) and a default.
struct LevelRules {
    LogLevel default_level { LogLevel::Warn };
    std::vector<std::pair<std::string, LogLevel>> targets;
};

// Warn by default; Info for the program's own targets and for lines the interface sends.
LevelRules default_level_rules();

// The filter for a target: its own level, else that of its longest "::"-bounded leading part, else the default.
LogLevel level_filter(LevelRules const& rules, std::string_view target);

// Whether a record passes a filter: it must be at least as severe.
bool level_passes(LogLevel level, LogLevel filter);

// The local time's offset from UTC; the parts carry the same sign.
struct UtcOffset {
    int hours { 0 };
    int minutes { 0 };
    int seconds { 0 };

    static UtcOffset from_seconds(long total_seconds);
    bool operator==(UtcOffset const&) const = default;
};

// Asks the system for the local offset on the first call (+00:00 when it cannot tell) and keeps it for the
// life of the process; later calls return the kept value. Call it at start-up before any other thread exists.
UtcOffset determine_local_utc_offset();

// The kept offset, or +00:00 while it has not been determined.
UtcOffset local_utc_offset();

// The target as a line shows it: "app" for the program's root, its module path below it, "webview" for the page.
std::string shown_target(std::string_view target);

// One log line without its line break: "2025-03-09 14:05:07.042 +01:00 INFO  [app] message".
std::string format_log_line(LogLevel level, std::string_view target, std::string_view message,
    std::chrono::system_clock::time_point time, UtcOffset offset);

struct LogSettings {
    LogFileSettings file;
    LevelRules levels { default_level_rules() };
};

// The fixed settings of the program's log in the given folder.
LogSettings default_log_settings(std::filesystem::path folder);

// Creates the folder, opens (and when full, rotates) the active file, and starts accepting records.
// Until it succeeds, records are dropped. A later call replaces the earlier file and levels.
Result<void> init_logging(LogSettings settings);

// Whether a record of this level and target would reach the log; callers check it before formatting.
bool log_enabled(LogLevel level, std::string_view target);

// Writes one record. Thread-safe; a record is never split across files.
void log_line(LogLevel level, std::string_view target, std::string_view message);

// Waits for a write in progress; every record is handed to the OS as it is written, so after this
// call the log survives the process going down.
void flush_log();

template<typename... Args>
void log_at(LogLevel level, std::string_view target, fmt::format_string<Args...> format, Args&&... args)
{
    if (!log_enabled(level, target))
        return;
    log_line(level, target, fmt::format(format, std::forward<Args>(args)...));
}

template<typename... Args>
void log_error(std::string_view target, fmt::format_string<Args...> format, Args&&... args)
{
    log_at(LogLevel::Error, target, format, std::forward<Args>(args)...);
}

template<typename... Args>
void log_warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args)
{
    log_at(LogLevel::Warn, target, format, std::forward<Args>(args)...);
}

template<typename... Args>
void log_info(std::string_view target, fmt::format_string<Args...> format, Args&&... args)
{
    log_at(LogLevel::Info, target, format, std::forward<Args>(args)...);
}

template<typename... Args>
void log_debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args)
{
    log_at(LogLevel::Debug, target, format, std::forward<Args>(args)...);
}

}

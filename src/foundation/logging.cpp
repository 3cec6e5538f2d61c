#include "foundation/logging.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>

#include <fmt/chrono.h>

namespace velmora {

namespace {

constexpr std::string_view app_target = "velmora_lib";
constexpr std::string_view webview_target = "webview";

std::string_view level_name(LogLevel level)
{
    switch (level) {
    case LogLevel::Error:
        return "ERROR";
    case LogLevel::Warn:
        return "WARN";
    case LogLevel::Info:
        return "INFO";
    case LogLevel::Debug:
        return "DEBUG";
    case LogLevel::Trace:
        return "TRACE";
    }
    return "ERROR";
}

std::optional<LogLevel> level_given_for(LevelRules const& rules, std::string_view target)
{
    for (auto const& [name, level] : rules.targets) {
        if (name == target)
            return level;
    }
    return std::nullopt;
}

// Written once by determine_local_utc_offset, before any line; read without a lock afterwards.
std::once_flag g_offset_once;
std::atomic<bool> g_offset_known { false };
UtcOffset g_offset;

// The shell's logging back end is one per process by nature; this logger stands in for it, so its state is
// process-wide too.
struct Logger {
    std::mutex mutex;
    std::optional<LogFile> file;
    LevelRules levels;
};

// Never destroyed: other threads may still log while static destructors run at exit.
Logger& logger()
{
    static union Storage {
        Storage() : value() { }
        ~Storage() { }
        Logger value;
    } storage;
    return storage.value;
}

// Set while this thread is inside the logger. A fatal error raised there (an allocation failing under the
// lock) reaches the panic path, whose own record would otherwise wait forever for the lock this thread holds.
thread_local bool t_inside_logger = false;

class InsideLogger {
public:
    InsideLogger() { t_inside_logger = true; }
    ~InsideLogger() { t_inside_logger = false; }
    InsideLogger(InsideLogger const&) = delete;
    InsideLogger& operator=(InsideLogger const&) = delete;
};

}

LevelRules default_level_rules()
{
    return LevelRules {
        .default_level = LogLevel::Warn,
        .targets = { { std::string(app_target), LogLevel::Info }, { std::string(webview_target), LogLevel::Info } },
    };
}

LogLevel level_filter(LevelRules const& rules, std::string_view target)
{
    if (auto const level = level_given_for(rules, target))
        return *level;
    // Leading parts that end just before a "::", longest first.
    for (auto end = target.rfind("::"); end != std::string_view::npos && end > 0; end = target.rfind("::", end - 1)) {
        if (auto const level = level_given_for(rules, target.substr(0, end)))
            return *level;
    }
    return rules.default_level;
}

bool level_passes(LogLevel level, LogLevel filter)
{
    return static_cast<int>(level) <= static_cast<int>(filter);
}

UtcOffset UtcOffset::from_seconds(long total_seconds)
{
    // Division truncates toward zero, so every part carries the sign of the whole.
    return UtcOffset {
        .hours = static_cast<int>(total_seconds / 3600),
        .minutes = static_cast<int>(total_seconds % 3600 / 60),
        .seconds = static_cast<int>(total_seconds % 60),
    };
}

UtcOffset determine_local_utc_offset()
{
    std::call_once(g_offset_once, [] {
        auto const now = std::time(nullptr);
        std::tm local {};
        if (::localtime_r(&now, &local) != nullptr)
            g_offset = UtcOffset::from_seconds(local.tm_gmtoff);
        g_offset_known.store(true, std::memory_order_release);
    });
    return g_offset;
}

UtcOffset local_utc_offset()
{
    if (!g_offset_known.load(std::memory_order_acquire))
        return UtcOffset {};
    return g_offset;
}

std::string shown_target(std::string_view target)
{
    if (target.starts_with(webview_target))
        return std::string(webview_target);
    if (target == app_target)
        return "app";
    if (!target.starts_with(app_target))
        return std::string(target);
    auto rest = target.substr(app_target.size());
    if (rest.starts_with("::"))
        rest.remove_prefix(2);
    return std::string(rest);
}

std::string format_log_line(LogLevel level, std::string_view target, std::string_view message,
    std::chrono::system_clock::time_point time, UtcOffset offset)
{
    using namespace std::chrono;
    auto const shift = hours(offset.hours) + minutes(offset.minutes) + seconds(offset.seconds);
    auto const local = floor<milliseconds>(time + shift);
    auto const day = floor<days>(local);
    year_month_day const date { day };
    hh_mm_ss const clock { local - day };

    bool const negative = offset.hours < 0 || offset.minutes < 0 || offset.seconds < 0;
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03} {}{:02}:{:02} {:<5} [{}] {}",
        static_cast<int>(date.year()), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        clock.hours().count(), clock.minutes().count(), clock.seconds().count(), clock.subseconds().count(),
        negative ? '-' : '+', std::abs(offset.hours), std::abs(offset.minutes), level_name(level),
        shown_target(target), message);
}

LogSettings default_log_settings(std::filesystem::path folder)
{
    LogSettings settings;
    settings.file.folder = std::move(folder);
    return settings;
}

Result<void> init_logging(LogSettings settings)
{
    auto file = TRY(LogFile::open(std::move(settings.file)));
    auto& state = logger();
    std::lock_guard lock(state.mutex);
    state.file = std::move(file);
    state.levels = std::move(settings.levels);
    return {};
}

bool log_enabled(LogLevel level, std::string_view target)
{
    if (t_inside_logger)
        return false;
    InsideLogger inside;
    auto& state = logger();
    std::lock_guard lock(state.mutex);
    return state.file && level_passes(level, level_filter(state.levels, target));
}

void log_line(LogLevel level, std::string_view target, std::string_view message)
{
    if (t_inside_logger)
        return;
    InsideLogger inside;
    auto& state = logger();
    std::lock_guard lock(state.mutex);
    if (!state.file || !level_passes(level, level_filter(state.levels, target)))
        return;
    state.file->write_line(format_log_line(level, target, message, std::chrono::system_clock::now(), local_utc_offset()));
}

void flush_log()
{
    if (t_inside_logger)
        return;
    InsideLogger inside;
    // Records go to the OS with one write each and nothing is buffered here, so taking the lock is enough.
    std::lock_guard lock(logger().mutex);
}

}

#include "foundation/panic.h"

#include "foundation/logging.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <fmt/format.h>

namespace velmora {

namespace {

// The kernel keeps at most 15 bytes of a thread's name.
constexpr std::size_t system_thread_name_limit = 15;
constexpr int backtrace_frame_limit = 128;

thread_local std::optional<std::string> t_thread_name;

std::once_flag g_hook_once;
std::atomic<std::terminate_handler> g_previous_handler { nullptr };

bool backtrace_requested()
{
    auto const* value = std::getenv("VELMORA_BACKTRACE");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

// "\n" followed by one frame per line when a backtrace was asked for, else nothing.
std::string backtrace_part()
{
    if (!backtrace_requested())
        return {};
    void* frames[backtrace_frame_limit];
    auto const count = ::backtrace(frames, backtrace_frame_limit);
    std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
    std::string text;
    for (int index = 0; index < count; ++index) {
        text += '\n';
        if (symbols)
            text += symbols.get()[index];
        else
            text += fmt::format("{}", frames[index]);
    }
    return text;
}

void write_panic_line(std::string_view location, std::string_view message)
{
    if (log_enabled(LogLevel::Error, log_target::logging)) {
        log_line(LogLevel::Error, log_target::logging,
            fmt::format("panic in thread '{}' at {}: {}{}", current_thread_name(), location, message, backtrace_part()));
    }
    // Also when nothing was written, so that whatever other threads wrote is complete.
    flush_log();
}

// The text carried by the exception being handled, if it carries one.
std::optional<std::string> current_exception_text()
{
    auto const exception = std::current_exception();
    if (!exception)
        return std::nullopt;
    try {
        std::rethrow_exception(exception);
    } catch (std::exception const& error) {
        return std::string(error.what());
    } catch (std::string const& text) {
        return text;
    } catch (char const* text) {
        return std::string(text ? text : "");
    } catch (...) {
    }
    return std::nullopt;
}

void terminate_with_panic_line()
{
    auto const message = current_exception_text();
    // std::terminate does not know where it was called from.
    write_panic_line("<unknown>:0:0", message ? std::string_view(*message) : "panic payload is not a string");
    if (auto const previous = g_previous_handler.load())
        previous();
    std::abort();
}

}

void set_current_thread_name(std::string_view name)
{
    t_thread_name = std::string(name);
    auto const system_name = t_thread_name->substr(0, system_thread_name_limit);
    ::pthread_setname_np(::pthread_self(), system_name.c_str());
}

std::string current_thread_name()
{
    if (t_thread_name)
        return *t_thread_name;
    // The system's name cannot tell: every thread inherits the process name, so only a name given here counts.
    if (::gettid() == ::getpid())
        return "main";
    return "unnamed";
}

void install_panic_hook()
{
    std::call_once(g_hook_once, [] { g_previous_handler.store(std::set_terminate(terminate_with_panic_line)); });
}

void panic(std::string_view message, std::source_location where)
{
    write_panic_line(fmt::format("{}:{}:{}", where.file_name(), where.line(), where.column()), message);
    std::abort();
}

}

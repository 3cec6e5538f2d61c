#include "foundation/panic.h"

#include "foundation/logging.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <pthread.h>

using namespace velmora;
using namespace velmora::test_support;

namespace {




std::string name_in_thread(void (*body)())
{
    std::string name;
    std::thread([&] {
        body();
        name = current_thread_name();
    }).join();
    return name;
}

TEST(ThreadName, GivenNameElseMainElseUnnamed)
{
    EXPECT_EQ(current_thread_name(), "main");
    EXPECT_EQ(name_in_thread([] { }), "unnamed");
    EXPECT_EQ(name_in_thread([] { set_current_thread_name("amqp-reader"); }), "amqp-reader");
}

TEST(ThreadName, LongNameKeptWholeAndCutForTheSystem)
{
    std::string shown;
    char system_name[64] = {};
    std::thread([&] {
        set_current_thread_name("management-request-worker");
        shown = current_thread_name();
        ::pthread_getname_np(::pthread_self(), system_name, sizeof system_name);
    }).join();
    EXPECT_EQ(shown, "management-request-worker");
    EXPECT_STREQ(system_name, "management-requ");
}

// Death tests run in a re-executed child, which finds the parent's folder by the test's name.
class PanicPath : public testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        auto const* test = testing::UnitTest::GetInstance()->current_test_info();
        auto name = fmt::format("{}.{}", test->test_suite_name(), test->name());
        std::replace(name.begin(), name.end(), '/', '_');
        m_folder = std::filesystem::path(VELMORA_BINARY_DIR) / "test-output" / "panic_test" / name;
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path const& folder() const { return m_folder; }

    std::vector<std::string> logged_lines() const { return lines_of(read_file(m_folder / "velmora.log")); }

private:
    std::filesystem::path m_folder;
};

// Every way through the panic path ends in abort(), never in a crash or an exit.
testing::KilledBySignal const aborted(SIGABRT);

void start_logging(std::filesystem::path const& folder)
{
    if (init_logging(default_log_settings(folder)).is_error())
        std::_Exit(3);
    install_panic_hook();
}

struct PanicCase {
    char const* name;
    // Runs in the child and ends it; panics at `where` when it calls panic().
    void (*raise)(std::source_location where);
    std::string_view thread;
    bool location_known;
    std::string_view message;
};

void PrintTo(PanicCase const& row, std::ostream* out)
{
    *out << row.name;
}

class PanicLine : public PanicPath, public testing::WithParamInterface<PanicCase> { };

TEST_P(PanicLine, WrittenToTheLogBeforeTheProcessEnds)
{
    auto const& row = GetParam();
    auto const where = std::source_location::current();

    EXPECT_EXIT({
        start_logging(folder());
        row.raise(where);
    }, aborted, "");

    auto const location = row.location_known ? fmt::format("{}:{}:{}", where.file_name(), where.line(), where.column()) : "<unknown>:0:0";
    auto const lines = logged_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(without_time_stamp(lines.front()), fmt::format(" ERROR [logging] panic in thread '{}' at {}: {}", row.thread, location, row.message));
}

INSTANTIATE_TEST_SUITE_P(Raised, PanicLine,
    testing::Values(
        PanicCase { "panic_on_main_thread", [](std::source_location where) { panic("queue vanished", where); }, "main", true, "queue vanished" },
        PanicCase { "panic_on_named_thread",
            [](std::source_location where) {
                std::thread([where] {
                    set_current_thread_name("amqp-reader");
                    panic("channel closed", where);
                }).join();
            },
            "amqp-reader", true, "channel closed" },
        PanicCase { "panic_on_unnamed_thread",
            [](std::source_location where) { std::thread([where] { panic("failed to spawn thread", where); }).join(); },
            "unnamed", true, "failed to spawn thread" },
        PanicCase { "exception_with_text",
            [](std::source_location) {
                try {
                    throw std::runtime_error("Failed to setup app: boom");
                } catch (...) {
                    std::terminate();
                }
            },
            "main", false, "Failed to setup app: boom" },
        PanicCase { "thrown_owned_text",
            [](std::source_location) {
                try {
                    throw std::string("owned text");
                } catch (...) {
                    std::terminate();
                }
            },
            "main", false, "owned text" },
        PanicCase { "thrown_int_is_not_a_string",
            [](std::source_location) {
                try {
                    throw 42;
                } catch (...) {
                    std::terminate();
                }
            },
            "main", false, "panic payload is not a string" },
        PanicCase { "terminate_without_exception", [](std::source_location) { std::terminate(); }, "main", false,
            "panic payload is not a string" },
        PanicCase { "exception_escaping_a_named_thread",
            [](std::source_location) {
                std::thread([] {
                    set_current_thread_name("context-build");
                    throw std::logic_error("context failed");
                }).join();
            },
            "context-build", false, "context failed" }),
    [](auto const& info) { return std::string(info.param.name); });

std::filesystem::path g_folder_seen_by_previous_handler;

// Reports on standard error whether the panic line was on disk by the time it ran.
[[noreturn]] void previous_terminate_handler()
{
    auto const content = read_file(g_folder_seen_by_previous_handler / "velmora.log");
    std::fprintf(stderr, "previous handler ran, line on disk: %s\n", content.find("panic in thread") != std::string::npos ? "yes" : "no");
    std::abort();
}

TEST_F(PanicPath, TerminateCallsThePreviousHandlerAfterTheLineIsOnDisk)
{
    g_folder_seen_by_previous_handler = folder();
    EXPECT_EXIT({
        std::set_terminate(previous_terminate_handler);
        start_logging(folder());
        // A second install must not chain the hook to itself.
        install_panic_hook();
        std::terminate();
    }, aborted, "previous handler ran, line on disk: yes");
    EXPECT_EQ(logged_lines().size(), 1u);
}

TEST_F(PanicPath, EndsTheProcessWhenLoggingWasNeverStarted)
{
    EXPECT_EXIT({
        install_panic_hook();
        panic("before the log");
    }, aborted, "");
    EXPECT_EXIT({
        install_panic_hook();
        std::terminate();
    }, aborted, "");
}

TEST_F(PanicPath, FatalErrorInsideTheLoggerStillEndsTheProcess)
{
    EXPECT_EXIT({
        auto settings = default_log_settings(folder());
        settings.file.max_size = 1;
        // Rotating names the file by this clock while the logger holds its lock.
        settings.file.clock = []() -> std::chrono::system_clock::time_point { panic("clock failed"); };
        if (init_logging(std::move(settings)).is_error())
            std::_Exit(3);
        log_warn("writer", "fills the file");
        log_warn("writer", "rotates it");
    }, aborted, "");
}

struct BacktraceCase {
    char const* name;
    char const* switch_value;
    bool frames_follow;
};

void PrintTo(BacktraceCase const& row, std::ostream* out)
{
    *out << row.name;
}

class PanicBacktrace : public PanicPath, public testing::WithParamInterface<BacktraceCase> { };

TEST_P(PanicBacktrace, FollowsTheLineOnlyWhenSwitchedOn)
{
    auto const& row = GetParam();
    ::setenv("VELMORA_BACKTRACE", row.switch_value, 1);
    auto const where = std::source_location::current();
    EXPECT_EXIT({
        start_logging(folder());
        panic("with frames?", where);
    }, aborted, "");
    ::unsetenv("VELMORA_BACKTRACE");

    auto const lines = logged_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(without_time_stamp(lines.front()),
        fmt::format(" ERROR [logging] panic in thread 'main' at {}:{}:{}: with frames?", where.file_name(), where.line(), where.column()));
    if (row.frames_follow)
        EXPECT_GT(lines.size(), 2u);
    else
        EXPECT_EQ(lines.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Switch, PanicBacktrace,
    testing::Values(BacktraceCase { "on", "1", true }, BacktraceCase { "off", "0", false }, BacktraceCase { "empty", "", false }),
    [](auto const& info) { return std::string(info.param.name); });

}

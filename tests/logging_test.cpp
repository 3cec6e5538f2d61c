/*
 * Checks the path of a log record: the level rule that lets it through or drops it, the shortened
 * target, the formatted line, and the file it ends up in. The rule, target, format and offset
 * functions are tested through tables of plain values; the Logger tests go through init_logging,
 * write, flush and read the file back. The logger and the local UTC offset are shared by the whole
 * process, so the order of tests matters for both: one test needs the logger not yet initialised,
 * another the offset not yet determined.
 */
#include "foundation/logging.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace velmora;
using namespace velmora::test_support;
using namespace std::chrono_literals;

namespace {

// Counts how often it is formatted.
struct CountsFormatting {
    // Shared, so that copies of the value made on the way to the formatter still raise the one
    // counter the test looks at.
    std::shared_ptr<int> count;
};

}

// The specialisation must be visible before the first log call that formats the type, and it can't
// be written inside the unnamed namespace, which is why that one is closed above and opened again
// below.
template<>
struct fmt::formatter<CountsFormatting> : fmt::formatter<std::string_view> {
    auto format(CountsFormatting const& value, format_context& context) const
    {
        // The value is const, but the int it points to is not, so the count can still be raised
        // here.
        ++*value.count;
        return formatter<std::string_view>::format("counted", context);
    }
};

namespace {





// Must stay the first test of this file: nothing else may have initialised the logger yet.
TEST(Logger, DropsRecordsBeforeItIsInitialised)
{
    // Before initialisation even Error is off, so callers that ask first skip their work
    // altogether.
    EXPECT_FALSE(log_enabled(LogLevel::Error, log_target::app));
    log_line(LogLevel::Error, log_target::app, "too early");
    flush_log();

    TempFolder folder;
    ASSERT_FALSE(init_logging(default_log_settings(folder.path())).is_error());
    // Initialising creates the file at once, and it is empty: the early record was dropped, not
    // held back for later.
    EXPECT_EQ(read_file(folder.path() / "velmora.log"), "");
}

TEST(LevelRule, DecidesWhichRecordsAreWritten)
{
    struct Row {
        std::string_view target;
        LogLevel level;
        bool written;
    };
    // velmora_lib and webview, with what lies below them after "::", pass from Info upwards; other
    // targets need Warn. "velmora_libx" merely shares the letters, so its Info record is dropped
    // like that of "tao::app".
    Row const rows[] = {
        { "velmora_lib", LogLevel::Info, true },
        { "velmora_lib", LogLevel::Debug, false },
        { "velmora_lib::commands", LogLevel::Info, true },
        { "velmora_lib::rmq::amqp", LogLevel::Info, true },
        { "velmora_lib::commands", LogLevel::Debug, false },
        { "tao::app", LogLevel::Info, false },
        { "tao::app", LogLevel::Warn, true },
        { "hyper", LogLevel::Error, true },
        { "webview", LogLevel::Info, true },
        { "webview", LogLevel::Debug, false },
        { "webview::src/app.tsx:12:4", LogLevel::Info, true },
        { "velmora_libx", LogLevel::Info, false },
        { "velmora_libx", LogLevel::Warn, true },
        { "", LogLevel::Info, false },
    };
    auto const rules = default_level_rules();
    for (auto const& row : rows)
        EXPECT_EQ(level_passes(row.level, level_filter(rules, row.target)), row.written) << row.target << " " << static_cast<int>(row.level);
}

TEST(LevelRule, ExactTargetThenLongestLeadingPartThenDefault)
{
    LevelRules const rules {
        .default_level = LogLevel::Warn,
        .targets = { { "a", LogLevel::Error }, { "a::b", LogLevel::Trace }, { "a::b::c", LogLevel::Info } },
    };
    struct Row {
        std::string_view target;
        LogLevel filter;
    };
    // A rule covers its own target and whatever follows it after "::". "a::b::x" has no rule of
    // its own and takes Trace from "a::b"; "a::bc" is not below "a::b", so it falls back to "a"
    // and gets Error; "ab" matches nothing and gets the default Warn.
    Row const rows[] = {
        { "a", LogLevel::Error },
        { "a::b", LogLevel::Trace },
        { "a::b::c", LogLevel::Info },
        { "a::b::c::d", LogLevel::Info },
        { "a::b::x", LogLevel::Trace },
        { "a::bc", LogLevel::Error },
        { "ab", LogLevel::Warn },
        { "x::a", LogLevel::Warn },
        { "::a", LogLevel::Warn },
        { "a::", LogLevel::Error },
    };
    for (auto const& row : rows)
        EXPECT_EQ(level_filter(rules, row.target), row.filter) << row.target;
}

TEST(ShownTarget, FirstMatchingRule)
{
    struct Row {
        std::string_view target;
        std::string_view shown;
    };
    // Unlike the level rule, this compares plain leading text without regard to "::". "webviewer"
    // is therefore shown as "webview", and "velmora_libx" as "x". The bare "velmora_lib" has
    // nothing left after the cut and is shown as "app".
    Row const rows[] = {
        { "webview", "webview" },
        { "webview::src/app.tsx", "webview" },
        { "webviewer", "webview" },
        { "velmora_lib", "app" },
        { "velmora_lib::secrets", "secrets" },
        { "velmora_lib::rmq", "rmq" },
        { "velmora_lib::rmq::session", "rmq::session" },
        { "velmora_libx", "x" },
        { "velmora_lib_y::z", "_y::z" },
        { "tao::window", "tao::window" },
        { "hyper", "hyper" },
        { "", "" },
    };
    for (auto const& row : rows)
        EXPECT_EQ(shown_target(row.target), row.shown) << row.target;
}

std::chrono::system_clock::time_point utc(std::chrono::year_month_day date, std::chrono::nanoseconds since_midnight)
{
    // The sum counts in nanoseconds, so it converts to the return type only where system_clock is
    // at least that fine.
    return std::chrono::sys_days { date } + since_midnight;
}

TEST(LogLineFormat, TimeStampLevelTargetAndMessage)
{
    using namespace std::chrono;
    struct Row {
        char const* name;
        LogLevel level;
        std::string_view target;
        system_clock::time_point time;
        UtcOffset offset;
        std::string_view line;
    };
    auto const march_ninth = year { 2025 } / 3 / 9;
    // The offset is added before the date is taken, so 01:00 on 1 January at -03:30 becomes 21:30
    // on 31 December. Milliseconds are cut, not rounded: 42,900 microseconds give .042. An
    // offset's seconds move the time but are not printed. One microsecond before the epoch must
    // round downwards to 23:59:59.999; rounding towards zero would land in 1970.
    Row const rows[] = {
        { "east_of_utc", LogLevel::Info, "velmora_lib", utc(march_ninth, 13h + 5min + 7s + 42ms), { 1, 0, 0 },
            "2025-03-09 14:05:07.042 +01:00 INFO  [app] message" },
        { "milliseconds_cut", LogLevel::Warn, "velmora_lib::logging", utc(march_ninth, 13h + 5min + 7s + 42900us), { 0, 0, 0 },
            "2025-03-09 13:05:07.042 +00:00 WARN  [logging] message" },
        { "west_crossing_midnight", LogLevel::Error, "tao::app", utc(year { 2025 } / 1 / 1, 1h), { -3, -30, 0 },
            "2024-12-31 21:30:00.000 -03:30 ERROR [tao::app] message" },
        { "negative_minutes_only", LogLevel::Debug, "webview", utc(march_ninth, 12h), { 0, -30, 0 },
            "2025-03-09 11:30:00.000 -00:30 DEBUG [webview] message" },
        { "offset_seconds_not_shown", LogLevel::Trace, "velmora_lib::rmq::amqp", utc(march_ninth, 0h), { 5, 45, 30 },
            "2025-03-09 05:45:30.000 +05:45 TRACE [rmq::amqp] message" },
        { "before_the_epoch_still_cut", LogLevel::Info, "velmora_libx", utc(year { 1969 } / 12 / 31, 23h + 59min + 59s + 999999us), { 0, 0, 0 },
            "1969-12-31 23:59:59.999 +00:00 INFO  [x] message" },
    };
    for (auto const& row : rows)
        EXPECT_EQ(format_log_line(row.level, row.target, "message", row.time, row.offset), row.line) << row.name;
}

TEST(UtcOffset, PartsShareTheSignOfTheWhole)
{
    struct Row {
        long seconds;
        UtcOffset offset;
    };
    // 20730 is 5 × 3600 + 45 × 60 + 30. For -1800 the hours are 0 and can't carry a sign, so only
    // the minutes tell that the offset is west of UTC.
    Row const rows[] = {
        { 3600, { 1, 0, 0 } },
        { -12600, { -3, -30, 0 } },
        { -1800, { 0, -30, 0 } },
        { 20730, { 5, 45, 30 } },
        { 0, { 0, 0, 0 } },
    };
    for (auto const& row : rows)
        EXPECT_EQ(UtcOffset::from_seconds(row.seconds), row.offset) << row.seconds;
}

TEST(UtcOffset, DeterminedOnceAndKept)
{
    // Only this test determines the offset; it is +00:00 until then.
    EXPECT_EQ(local_utc_offset(), UtcOffset {});

    ::setenv("TZ", "XYZ-05:30", 1);
    ::tzset();
    // POSIX writes the TZ offset as what must be added to local time to reach UTC, so "-05:30"
    // means a zone 5 hours 30 minutes ahead.
    EXPECT_EQ(determine_local_utc_offset(), (UtcOffset { 5, 30, 0 }));

    ::setenv("TZ", "XYZ+08", 1);
    ::tzset();
    // The zone is now eight hours behind UTC, yet the first result stands: later changes to TZ
    // have no effect on the stamps.
    EXPECT_EQ(determine_local_utc_offset(), (UtcOffset { 5, 30, 0 }));
    EXPECT_EQ(local_utc_offset(), (UtcOffset { 5, 30, 0 }));
}

TEST(Logger, WritesFormattedRecordsThatPassTheLevelRule)
{
    TempFolder folder;
    ASSERT_FALSE(init_logging(default_log_settings(folder.path())).is_error());

    // Four of the seven records come through. The Info from "tao::app" is below that target's
    // Warn, and the two Debug records are below Info.
    log_info(log_target::commands, "{} took {} ms", "list_queues", 12);
    log_info("tao::app", "shell chatter");
    log_warn("tao::app", "shell warning");
    log_debug(log_target::app, "debug detail");
    log_error(log_target::app, "startup failed: {}", "no folder");
    log_line(LogLevel::Info, log_target::webview, "from the page");
    log_line(LogLevel::Debug, log_target::webview, "page debug");
    flush_log();

    std::vector<std::string> written;
    // The time stamp comes from the real clock and can't be compared, so it is cut off; the space
    // before the level remains.
    for (auto const& line : lines_of(read_file(folder.path() / "velmora.log")))
        written.push_back(without_time_stamp(line));
    EXPECT_EQ(written, (std::vector<std::string> {
        " INFO  [commands] list_queues took 12 ms",
        " WARN  [tao::app] shell warning",
        " ERROR [app] startup failed: no folder",
        " INFO  [webview] from the page",
    }));
}

TEST(Logger, FormatsNothingForDroppedRecords)
{
    TempFolder folder;
    ASSERT_FALSE(init_logging(default_log_settings(folder.path())).is_error());

    auto const count = std::make_shared<int>(0);
    // The level is checked before the arguments are formatted, so a dropped record costs no
    // formatting. The Info record below is then formatted exactly once.
    log_debug(log_target::app, "{}", CountsFormatting { count });
    EXPECT_EQ(*count, 0);
    log_info(log_target::app, "{}", CountsFormatting { count });
    EXPECT_EQ(*count, 1);
}

TEST(Logger, InitialisationFailsWhenTheFolderCannotBeMade)
{
    TempFolder folder;
    std::ofstream(folder.path() / "plain-file") << "";
    auto const result = init_logging(default_log_settings(folder.path() / "plain-file" / "logs"));
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind(), AppError::Kind::Io);
}

TEST(Logger, ConcurrentWritersNeverInterleaveWithinALine)
{
    TempFolder folder;
    auto settings = default_log_settings(folder.path());
    // Small files and many kept, so rotations happen while threads write and no line is pruned away.
    settings.file.max_size = 64 * 1024;
    // The 16,000 lines come to roughly 3.2 MB, or about fifty files of 64 KiB, far below the 1000
    // that are kept.
    settings.file.keep_rotated = 1000;
    // Each reading is a new second, so no two rotations share a name and no file is pushed aside
    // and replaced. The counter is atomic because it is read while eight threads are logging.
    auto seconds = std::make_shared<std::atomic<long>>(1'750'000'000);
    settings.file.clock = [seconds] { return std::chrono::system_clock::time_point(std::chrono::seconds(seconds->fetch_add(1))); };
    ASSERT_FALSE(init_logging(std::move(settings)).is_error());

    constexpr int thread_count = 8;
    constexpr int lines_per_thread = 2000;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < thread_count; ++thread) {
        // The thread number is captured by value, since the loop variable changes while the
        // threads run.
        threads.emplace_back([thread] {
            // Filler length and letter follow from the two numbers: thread 2 writes "2:301:c" for
            // number 301. A line mixed from two writers can't match its own numbers.
            for (int number = 0; number < lines_per_thread; ++number)
                log_warn("writer", "{}:{}:{}", thread, number, std::string(static_cast<std::size_t>(number % 300), static_cast<char>('a' + thread)));
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The writers have been joined, so this flush comes after their last record.
    flush_log();

    std::map<int, std::vector<int>> seen;
    std::size_t files = 0;
    for (auto const& entry : std::filesystem::directory_iterator(folder.path())) {
        ++files;
        auto const content = read_file(entry.path());
        ASSERT_LE(content.size(), 64u * 1024) << entry.path();
        ASSERT_TRUE(content.empty() || content.back() == '\n');
        for (auto const& line : lines_of(content)) {
            auto const message = without_time_stamp(line);
            ASSERT_TRUE(message.starts_with(" WARN  [writer] ")) << line;
            int thread = -1;
            int number = -1;
            // Room for the 300 characters that the scan format allows, plus the terminator; the
            // longest filler has 299.
            char filler[301] = {};
            // The checked prefix is 16 characters long. Two conversions are enough because the
            // filler is empty whenever the number is a multiple of 300.
            ASSERT_GE(std::sscanf(message.c_str() + 16, "%d:%d:%300s", &thread, &number, filler), 2) << line;
            ASSERT_EQ(message, fmt::format(" WARN  [writer] {}:{}:{}", thread, number, std::string(static_cast<std::size_t>(number % 300), static_cast<char>('a' + thread))));
            seen[thread].push_back(number);
        }
    }
    // More than two files proves that rotations really happened during the writing.
    EXPECT_GT(files, 2u);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(thread_count));
    for (auto& [thread, numbers] : seen) {
        // Files are visited in no fixed order, so the numbers are sorted first; the size and the
        // index check together then rule out lost and doubled lines.
        std::sort(numbers.begin(), numbers.end());
        ASSERT_EQ(numbers.size(), static_cast<std::size_t>(lines_per_thread)) << thread;
        for (int number = 0; number < lines_per_thread; ++number)
            ASSERT_EQ(numbers[static_cast<std::size_t>(number)], number);
    }
}

}

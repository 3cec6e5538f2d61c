/*
 * Exercises LogFile on real files in temporary folders: when a file is rotated, how the rotated
 * one is named, which old ones are pruned and how errors come back. The tests seed a folder with
 * write_file, open a LogFile with settings_in, then read the folder back through names_in and
 * rotated_in. Time comes from a fake clock, so the stamps in file names are predictable. Expected
 * stamps are still converted to local time, which lets the tests run in whatever time zone the
 * machine has.
 */
#include "foundation/log_file.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

using namespace velmora;
using namespace velmora::test_support;
using namespace std::chrono_literals;

namespace {


// Mid-June, far from any daylight-saving change, so one second of clock is one second of name.
constexpr auto clock_start = std::chrono::sys_days { std::chrono::year { 2026 } / 6 / 15 } + 12h;

// A clock that moves on by `step` every time it is read.
std::function<std::chrono::system_clock::time_point()> fake_clock(std::chrono::seconds step)
{
    // The time is held through a shared pointer because std::function may be copied; with a plain
    // captured value each copy would start again at clock_start. The first read gives clock_start
    // itself, the next one clock_start plus the step, and a step of 0s makes the clock stand
    // still.
    auto now = std::make_shared<std::chrono::system_clock::time_point>(clock_start);
    return [now, step] {
        auto const current = *now;
        *now += step;
        return current;
    };
}

LogFileSettings settings_in(std::filesystem::path const& folder, std::uint64_t max_size, std::chrono::seconds clock_step = 1s)
{
    // Keeping five rotated files means a full folder holds six: those five and the active
    // velmora.log.
    return LogFileSettings { .folder = folder, .base_name = "velmora", .max_size = max_size, .keep_rotated = 5, .clock = fake_clock(clock_step) };
}


void write_file(std::filesystem::path const& path, std::string const& content)
{
    // The stream is a temporary, so it is closed at the end of the statement and the content is on
    // disk before a LogFile opens it. Binary mode keeps the byte count equal to the string's size,
    // which the size limits depend on.
    std::ofstream(path, std::ios::binary) << content;
}


std::set<std::string> names_in(std::filesystem::path const& folder)
{
    // A std::set hands the names back sorted, whatever order the directory iterator yields;
    // rotated_in relies on that for its age order.
    std::set<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Rotated names in age order (their stamps sort oldest first).
std::vector<std::string> rotated_in(std::filesystem::path const& folder)
{
    std::vector<std::string> rotated;
    for (auto const& name : names_in(folder)) {
        if (is_rotated_log_name("velmora", name))
            rotated.push_back(name);
    }
    return rotated;
}

std::tm local_time_of(std::chrono::system_clock::time_point time)
{
    auto const seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local {};
    ::localtime_r(&seconds, &local);
    return local;
}

// Numbered lines of varying length, so rotations fall at varying distances from the limit.
std::string numbered_line(int number)
{
    return fmt::format("line {:06} {}", number, std::string(static_cast<std::size_t>(number * 7919 % 500), 'x'));
}

TEST(RotatedLogName, RecognisesOnlyRotatedFiles)
{
    struct Row {
        std::string_view file_name;
        bool rotated;
    };
    // What counts is the base name, an underscore and the ending ".log"; the part between is not
    // checked as a date and may even be empty. The false rows each break one of these: no
    // underscore, an extra ending, or a different base name.
    Row const rows[] = {
        { "velmora_2026-03-01_17-05-09.log", true },
        { "velmora_anything.log", true },
        { "velmora_.log", true },
        { "velmora.log", false },
        { "velmora_2026-03-01_17-05-09.log.bak", false },
        { "velmora-2026-03-01_17-05-09.log", false },
        { "velmorax_2026.log", false },
        { "other_2026-03-01_17-05-09.log", false },
        { "velmora_2026.txt", false },
        { "velmora_log", false },
    };
    for (auto const& row : rows)
        EXPECT_EQ(is_rotated_log_name("velmora", row.file_name), row.rotated) << row.file_name;
}

TEST(RotatedLogName, IsBaseNameWithLocalDateAndTime)
{
    // std::tm counts years from 1900 and months from 0, so month 2 is March. The single-digit
    // fields show the zero padding that makes names sort by age.
    std::tm time {};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 1;
    time.tm_hour = 17;
    time.tm_min = 5;
    time.tm_sec = 9;
    EXPECT_EQ(rotated_log_name("velmora", time), "velmora_2026-03-01_17-05-09.log");
}

TEST(LogFile, KeepsFiveRotatedFilesOfWholeLinesUnderTheLimit)
{
    TempFolder folder;
    // Six files of 5,242,880 bytes hold 31,457,280 at most, which is just what the loop below
    // writes at the least. Any gap left at the end of a file therefore forces a seventh file, and
    // with it the pruning of the first.
    constexpr std::uint64_t limit = 5'242'880;
    auto file = LogFile::open(settings_in(folder.path(), limit));
    ASSERT_FALSE(file.is_error()) << file.error().display();

    int written = 0;
    std::uint64_t total = 0;
    while (total < 30 * 1024 * 1024) {
        auto const line = numbered_line(written++);
        file.value().write_line(line);
        total += line.size() + 1;
    }

    auto const rotated = rotated_in(folder.path());
    ASSERT_EQ(rotated.size(), 5u);
    EXPECT_EQ(names_in(folder.path()).size(), 6u);

    std::vector<std::filesystem::path> in_order;
    for (auto const& name : rotated)
        in_order.push_back(folder.path() / name);
    // The active file holds the newest lines, so it comes after the rotated ones for the numbering
    // to run on.
    in_order.push_back(folder.path() / "velmora.log");

    // Every file holds whole, consecutive lines; every rotated file was full: the next line would not fit.
    int expected_number = -1;
    for (std::size_t index = 0; index < in_order.size(); ++index) {
        auto const content = read_file(in_order[index]);
        EXPECT_LE(content.size(), limit) << in_order[index];
        ASSERT_EQ(content.back(), '\n');
        auto const lines = lines_of(content);
        ASSERT_FALSE(lines.empty());
        for (auto const& line : lines) {
            // "line " takes five characters, so the six digits start at index 5.
            auto const number = std::stoi(line.substr(5, 6));
            // The first line read only sets the starting number, since the oldest file has been
            // pruned. From then on each line must follow the one before it, across file boundaries
            // too, so a line lost or doubled during a rotation shows up here.
            if (expected_number >= 0) {
                ASSERT_EQ(number, expected_number) << in_order[index];
            }
            ASSERT_EQ(line, numbered_line(number));
            expected_number = number + 1;
        }
        if (index + 1 < in_order.size()) {
            auto const next_first = lines_of(read_file(in_order[index + 1])).front();
            // Strictly greater, because a line that fills the file to exactly the limit still
            // belongs in it.
            EXPECT_GT(content.size() + next_first.size() + 1, limit);
        }
    }
    // Numbers start at 0, so one past the last number read equals the count of lines written.
    EXPECT_EQ(expected_number, written);
    // The oldest file went: the kept ones no longer start at the first line.
    EXPECT_NE(lines_of(read_file(in_order.front())).front(), numbered_line(0));
}

TEST(LogFile, LineThatWouldExceedTheLimitGoesIntoTheNextFile)
{
    struct Row {
        char const* name;
        std::size_t existing_size;
        std::size_t line_length;
        bool rotates;
    };
    // Limit 100 bytes; a line takes its length plus the line feed.
    Row const rows[] = {
        { "fits_exactly", 60, 39, false },
        { "one_byte_over", 60, 40, true },
        { "empty_file_takes_an_oversized_line", 0, 250, false },
        { "oversized_line_after_content", 10, 250, true },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        write_file(folder.path() / "velmora.log", std::string(row.existing_size, 'e'));
        // The seeded sizes are all below 100, so opening does not rotate and what follows is due
        // to write_line alone.
        auto file = LogFile::open(settings_in(folder.path(), 100));
        ASSERT_FALSE(file.is_error());

        auto const line = std::string(row.line_length, 'n');
        file.value().write_line(line);

        auto const active = read_file(folder.path() / "velmora.log");
        auto const rotated = rotated_in(folder.path());
        if (row.rotates) {
            EXPECT_EQ(active, line + "\n");
            ASSERT_EQ(rotated.size(), 1u);
            EXPECT_EQ(read_file(folder.path() / rotated.front()), std::string(row.existing_size, 'e'));
        } else {
            EXPECT_EQ(active, std::string(row.existing_size, 'e') + line + "\n");
            EXPECT_TRUE(rotated.empty());
        }
    }
}

TEST(LogFile, ExistingFileAtTheLimitIsRotatedWhenOpened)
{
    struct Row {
        char const* name;
        std::size_t existing_size;
        bool rotated;
    };
    // On opening, a file that has reached the limit is already full: 99 bytes are appended to, 100
    // are rotated away.
    Row const rows[] = {
        { "below_limit_appended", 99, false },
        { "at_limit_rotated", 100, true },
        { "above_limit_rotated", 150, true },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        auto const existing = std::string(row.existing_size, 'e');
        write_file(folder.path() / "velmora.log", existing);

        auto file = LogFile::open(settings_in(folder.path(), 100));
        ASSERT_FALSE(file.is_error());
        auto const rotated = rotated_in(folder.path());
        if (row.rotated) {
            ASSERT_EQ(rotated.size(), 1u);
            // The stamp is the first reading of the clock, so it equals clock_start with no step
            // added.
            EXPECT_EQ(rotated.front(), rotated_log_name("velmora", local_time_of(clock_start)));
            EXPECT_EQ(read_file(folder.path() / rotated.front()), existing);
            EXPECT_EQ(read_file(folder.path() / "velmora.log"), "");
        } else {
            EXPECT_TRUE(rotated.empty());
            EXPECT_EQ(read_file(folder.path() / "velmora.log"), existing);
        }
    }
}

TEST(LogFile, OpeningPrunesToTheFiveNewestRotatedFiles)
{
    TempFolder folder;
    // Created out of order; only the stamp decides which are oldest.
    std::vector<std::string> const rotated = {
        "velmora_2026-01-05_00-00-00.log",
        "velmora_2026-01-01_00-00-00.log",
        "velmora_2026-01-07_00-00-00.log",
        "velmora_2026-01-03_00-00-00.log",
        "velmora_2026-01-02_00-00-00.log",
        "velmora_2026-01-06_00-00-00.log",
        "velmora_2026-01-04_00-00-00.log",
    };
    // Each file contains its own name. For velmora.log that is 11 bytes, well below the limit of
    // 100, so opening adds no eighth stamped file to the seven.
    for (auto const& name : rotated)
        write_file(folder.path() / name, name);
    // These look older than the stamped files, yet none has both the "velmora_" start and the
    // ".log" ending, so pruning must pass them by.
    std::vector<std::string> const untouched = { "velmora_2025-01-01_00-00-00.log.bak", "velmora_2025.txt", "other_2025.log", "velmora.log" };
    for (auto const& name : untouched)
        write_file(folder.path() / name, name);

    auto file = LogFile::open(settings_in(folder.path(), 100));
    ASSERT_FALSE(file.is_error());

    std::set<std::string> expected(untouched.begin(), untouched.end());
    for (auto const* name : { "velmora_2026-01-03_00-00-00.log", "velmora_2026-01-04_00-00-00.log", "velmora_2026-01-05_00-00-00.log",
             "velmora_2026-01-06_00-00-00.log", "velmora_2026-01-07_00-00-00.log" })
        expected.insert(name);
    EXPECT_EQ(names_in(folder.path()), expected);
}

TEST(LogFile, RotationsWithinOneSecondMoveTheEarlierFileAside)
{
    TempFolder folder;
    // The clock stands still, so each rotation asks for the same name. With a limit of 20, lines
    // of 16 and 17 bytes never fit together, so each further line causes a rotation.
    auto file = LogFile::open(settings_in(folder.path(), 20, 0s));
    ASSERT_FALSE(file.is_error());

    auto const rotated = rotated_log_name("velmora", local_time_of(clock_start));
    auto const aside = rotated + ".bak";
    for (auto const* line : { "first-file-line", "second-file-line", "third-file-line" })
        file.value().write_line(line);

    // The second rotation finds its name taken by the first file and moves that one to ".bak"
    // before using the name itself.
    EXPECT_EQ(names_in(folder.path()), (std::set<std::string> { "velmora.log", rotated, aside }));
    EXPECT_EQ(read_file(folder.path() / aside), "first-file-line\n");
    EXPECT_EQ(read_file(folder.path() / rotated), "second-file-line\n");
    EXPECT_EQ(read_file(folder.path() / "velmora.log"), "third-file-line\n");

    // A third rotation in the same second replaces the older aside file.
    file.value().write_line("fourth-file-line");
    EXPECT_EQ(read_file(folder.path() / aside), "second-file-line\n");
    EXPECT_EQ(read_file(folder.path() / rotated), "third-file-line\n");
}

TEST(LogFile, AsideFilesAreNeitherCountedNorDeleted)
{
    TempFolder folder;
    // This stamp is the oldest in the folder, so it would be the first to go if ".bak" files took
    // part in pruning.
    write_file(folder.path() / "velmora_2000-01-01_00-00-00.log.bak", "kept");
    auto file = LogFile::open(settings_in(folder.path(), 20));
    ASSERT_FALSE(file.is_error());

    // Each line takes 12 bytes and two do not fit into 20, so twelve lines cause eleven rotations,
    // more than enough to start pruning.
    for (int number = 0; number < 12; ++number)
        file.value().write_line(fmt::format("line {:06}", number));

    EXPECT_EQ(rotated_in(folder.path()).size(), 5u);
    EXPECT_EQ(read_file(folder.path() / "velmora_2000-01-01_00-00-00.log.bak"), "kept");
}

TEST(LogFile, FolderIsCreatedWithItsParents)
{
    TempFolder folder;
    auto const nested = folder.path() / "state" / "com.tarnweld.velmora" / "logs";
    auto file = LogFile::open(settings_in(nested, 100));
    ASSERT_FALSE(file.is_error());
    file.value().write_line("hello");
    EXPECT_EQ(read_file(nested / "velmora.log"), "hello\n");
}

TEST(LogFile, FolderThatCannotBeCreatedIsAnIoError)
{
    TempFolder folder;
    // A plain file stands where a parent folder would have to be, so creating the folder fails;
    // the failure must come back as a Result.
    write_file(folder.path() / "plain-file", "");
    auto file = LogFile::open(settings_in(folder.path() / "plain-file" / "logs", 100));
    ASSERT_TRUE(file.is_error());
    EXPECT_EQ(file.error().kind(), AppError::Kind::Io);
}

}

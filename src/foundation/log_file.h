#pragma once
// The active log file and its rotated siblings: the size limit, rotation and pruning of old files.

#include "foundation/result.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

struct LogFileSettings {
    std::filesystem::path folder;
    // The active file is `<base_name>.log`, a rotated one `<base_name>_<local date and time>.log`.
    std::string base_name { "velmora" };
    // The active file is rotated before a line would make it larger than this.
    std::uint64_t max_size { 5'242'880 };
    // Rotated files kept beside the active file; ".bak" files are not counted.
    std::size_t keep_rotated { 5 };
    // Names rotated files (in local time); tests pass one they can advance.
    std::function<std::chrono::system_clock::time_point()> clock { [] { return std::chrono::system_clock::now(); } };
};

// Not thread-safe: the logger serialises every call.
class LogFile {
public:
    // Creates the folder with its parents and opens the active file for appending; an active file that is
    // already at the limit is rotated at once, then the oldest rotated files are deleted down to the limit.
    static Result<LogFile> open(LogFileSettings settings);

    LogFile(LogFile&& other) noexcept;
    LogFile& operator=(LogFile&& other) noexcept;
    LogFile(LogFile const&) = delete;
    LogFile& operator=(LogFile const&) = delete;
    ~LogFile();

    // Appends the line and a line feed in one write, rotating first when the file is not empty and the
    // line would take it past the limit. A line is never split; a longer one goes whole into an empty file.
    // Failures are not reported: the program does not observe logging errors.
    void write_line(std::string_view line);

    std::filesystem::path active_path() const;

private:
    LogFile(LogFileSettings settings, int descriptor, std::uint64_t size);

    void rotate();
    void delete_oldest_rotated(std::size_t keep);
    bool reopen();
    void close();

    LogFileSettings m_settings;
    int m_descriptor { -1 };
    std::uint64_t m_size { 0 };
    std::string m_buffer;
};

// Whether a file name is one of the rotated files: the base name, "_", any text, ".log".
bool is_rotated_log_name(std::string_view base_name, std::string_view file_name);

// The name a rotation gives the active file: "velmora_2026-03-01_17-05-09.log" for that local time.
std::string rotated_log_name(std::string_view base_name, std::tm const& local_time);

}

/*
 * Appends lines to an active log file and, when the next line would pass the size limit, renames
 * that file with a time stamp and starts a new one. LogFile owns one descriptor, where -1 means
 * closed, and tracks the file's size itself instead of asking the system for every line. A
 * rotation closes the file, prunes old ones, renames and reopens, in that order. Only open reports
 * errors; later failures leave a state from which the next write_line can try again.
 */
#include "foundation/log_file.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace velmora {

namespace {

constexpr std::string_view log_extension = ".log";

int open_for_append(std::filesystem::path const& path)
{
    int descriptor;
    do {
        // O_APPEND puts each write at the current end of the file, and O_CLOEXEC closes the
        // descriptor when the process executes another program. On failure errno is left for the
        // caller.
        descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

std::uint64_t size_of(int descriptor)
{
    struct stat status {};
    // A failed fstat counts as an empty file, so logging goes on and the limit is counted from
    // zero.
    if (::fstat(descriptor, &status) != 0)
        return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

// Returns the number of bytes that reached the file; short only when the system refuses more.
std::size_t write_all(int descriptor, std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        auto const result = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        // A result of zero also ends the loop, which could otherwise spin without progress. After
        // a partial write, say 60 of 100 bytes, the next round sends the remaining 40.
        if (result <= 0)
            break;
        written += static_cast<std::size_t>(result);
    }
    return written;
}

// The text between the base name's "_" and ".log", by which rotated files are ordered.
std::string_view rotation_stamp(std::string_view base_name, std::string_view file_name)
{
    // The name must already have passed is_rotated_log_name, or the subtraction could wrap.
    // "velmora_2026-03-01_17-05-09.log" has 31 characters: 31 - 8 - 4 leaves the 19 of the stamp.
    auto const start = base_name.size() + 1;
    return file_name.substr(start, file_name.size() - start - log_extension.size());
}

std::tm to_local_time(std::chrono::system_clock::time_point time)
{
    auto const seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local {};
    // Falls back to UTC when local time cannot be worked out, so a name can still be made.
    if (::localtime_r(&seconds, &local) == nullptr)
        ::gmtime_r(&seconds, &local);
    return local;
}

}

bool is_rotated_log_name(std::string_view base_name, std::string_view file_name)
{
    // Keeps the index below in range and stops "_" and ".log" from overlapping the base name.
    // "velmora.log" has 11 characters, one too few, so the active file never matches.
    if (file_name.size() < base_name.size() + 1 + log_extension.size())
        return false;
    return file_name.starts_with(base_name) && file_name[base_name.size()] == '_' && file_name.ends_with(log_extension);
}

std::string rotated_log_name(std::string_view base_name, std::tm const& local_time)
{
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 give 2026-03. Zero padding lets
    // delete_oldest_rotated sort the stamps as plain text.
    return fmt::format("{}_{:04}-{:02}-{:02}_{:02}-{:02}-{:02}.log", base_name, local_time.tm_year + 1900,
        local_time.tm_mon + 1, local_time.tm_mday, local_time.tm_hour, local_time.tm_min, local_time.tm_sec);
}

Result<LogFile> LogFile::open(LogFileSettings settings)
{
    std::error_code error;
    std::filesystem::create_directories(settings.folder, error);
    if (error)
        return AppError::io_from_errno(error.value());

    auto const descriptor = open_for_append(settings.folder / (settings.base_name + std::string(log_extension)));
    if (descriptor < 0)
        return AppError::io_from_errno(errno);

    auto const size = size_of(descriptor);
    // `settings` is moved from here, so the lines below read file.m_settings.
    LogFile file(std::move(settings), descriptor, size);
    if (file.m_size >= file.m_settings.max_size)
        file.rotate();
    file.delete_oldest_rotated(file.m_settings.keep_rotated);
    return file;
}

LogFile::LogFile(LogFileSettings settings, int descriptor, std::uint64_t size)
    : m_settings(std::move(settings))
    , m_descriptor(descriptor)
    , m_size(size)
{
}

// The source is left with -1 so that its destructor does not close the descriptor now owned here.
LogFile::LogFile(LogFile&& other) noexcept
    : m_settings(std::move(other.m_settings))
    , m_descriptor(std::exchange(other.m_descriptor, -1))
    , m_size(other.m_size)
    , m_buffer(std::move(other.m_buffer))
{
}

LogFile& LogFile::operator=(LogFile&& other) noexcept
{
    if (this == &other)
        return *this;
    // Releases the file held so far, which would leak once the descriptor is overwritten. The
    // self-check above keeps this from closing the very file being assigned.
    close();
    m_settings = std::move(other.m_settings);
    m_descriptor = std::exchange(other.m_descriptor, -1);
    m_size = other.m_size;
    m_buffer = std::move(other.m_buffer);
    return *this;
}

LogFile::~LogFile()
{
    close();
}

std::filesystem::path LogFile::active_path() const
{
    return m_settings.folder / (m_settings.base_name + std::string(log_extension));
}

void LogFile::write_line(std::string_view line)
{
    // The extra byte is the line feed. With the limit at 5242880 and 5242800 bytes written, a line
    // of 79 characters fits exactly and one of 80 rotates first.
    auto const record_size = static_cast<std::uint64_t>(line.size()) + 1;
    if (m_size > 0 && m_size + record_size > m_settings.max_size)
        rotate();
    // After a failed rotation the active file may be closed; try again for every line rather than go quiet.
    if (m_descriptor < 0 && !reopen())
        return;

    // The member buffer is reused so that its capacity serves later lines.
    m_buffer.assign(line);
    m_buffer.push_back('\n');
    // Counts the bytes that were really written, so a short write does not inflate the size.
    m_size += write_all(m_descriptor, m_buffer);
}

void LogFile::close()
{
    if (m_descriptor < 0)
        return;
    ::close(m_descriptor);
    m_descriptor = -1;
}

bool LogFile::reopen()
{
    // The old descriptor must be closed before this call, as it is overwritten. After a successful
    // rename O_CREAT makes a new, empty file; otherwise the old one is opened and its real size
    // read again.
    m_descriptor = open_for_append(active_path());
    if (m_descriptor < 0)
        return false;
    m_size = size_of(m_descriptor);
    return true;
}

void LogFile::rotate()
{
    // With keep_rotated at 5, pruning leaves 4 and the new file makes 5. The zero test below
    // prevents an unsigned 0 - 1 from wrapping to a huge count.
    close();
    // The file about to be rotated takes one of the kept places.
    delete_oldest_rotated(m_settings.keep_rotated > 0 ? m_settings.keep_rotated - 1 : 0);

    auto const now = m_settings.clock ? m_settings.clock() : std::chrono::system_clock::now();
    auto const rotated = m_settings.folder / rotated_log_name(m_settings.base_name, to_local_time(now));
    std::error_code error;
    // Two rotations within one second get the same name, and rename would replace the earlier
    // file, so that one moves to ".bak" first. symlink_status does not follow links, so a dangling
    // link also counts as present.
    if (std::filesystem::exists(std::filesystem::symlink_status(rotated, error))) {
        auto aside = rotated;
        aside += ".bak";
        std::filesystem::rename(rotated, aside, error);
    }
    std::filesystem::rename(active_path(), rotated, error);
    // When the move failed, lines keep going to the old file and the next line tries again.
    reopen();
}

void LogFile::delete_oldest_rotated(std::size_t keep)
{
    std::vector<std::string> rotated;
    std::error_code error;
    // Stepped by hand: the range-for form would throw on a failed step.
    for (std::filesystem::directory_iterator entry(m_settings.folder, error), end; !error && entry != end; entry.increment(error)) {
        auto name = entry->path().filename().string();
        // A separate error code, because a failure on one entry stored in `error` would end the
        // whole scan.
        std::error_code status_error;
        if (!is_rotated_log_name(m_settings.base_name, name) || !entry->is_regular_file(status_error))
            continue;
        rotated.push_back(std::move(name));
    }
    // Also keeps the subtraction in the loop below from wrapping.
    if (rotated.size() <= keep)
        return;

    std::sort(rotated.begin(), rotated.end(), [&](auto const& left, auto const& right) {
        return rotation_stamp(m_settings.base_name, left) < rotation_stamp(m_settings.base_name, right);
    });
    // The oldest stamps sort first: with 7 files and keep 5, indexes 0 and 1 are removed. A file
    // that cannot be deleted is skipped and comes up again at the next pruning.
    for (std::size_t index = 0; index < rotated.size() - keep; ++index)
        std::filesystem::remove(m_settings.folder / rotated[index], error);
}

}

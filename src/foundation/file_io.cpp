#include "foundation/file_io.h"

#include "foundation/encoding/utf8.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

// Closes the descriptor when it goes out of scope, keeping errno of the failure being reported.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) { }
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) { }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }

    int get() const { return m_fd; }
    // Closes now so that a failing close is reported.
    bool close()
    {
        int const fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    void reset()
    {
        if (m_fd >= 0) {
            int const saved = errno;
            ::close(m_fd);
            errno = saved;
            m_fd = -1;
        }
    }

    int m_fd;
};

constexpr std::string_view temporary_suffix = ".tmp";
// What mkstemps puts in place of "XXXXXX".
constexpr std::size_t temporary_tag_length = 6;

// A temporary file being written beside its target. `held` is a second descriptor of the same open file: it
// keeps the lock after `file` is closed (to see close's error) until the temporary file has its final name.
struct Temporary {
    std::string name;
    FileDescriptor file;
    FileDescriptor held;
};

Result<Temporary> create_temporary(std::filesystem::path const& path)
{
    // Another process's start-up may be removing stale temporaries right now: one it took between mkstemps
    // and flock has no name left, and is made again.
    for (int attempt = 0;; ++attempt) {
        Temporary temporary;
        temporary.name = path.string();
        temporary.name.append(".XXXXXX").append(temporary_suffix);
        temporary.file = FileDescriptor(::mkstemps(temporary.name.data(), static_cast<int>(temporary_suffix.size())));
        if (temporary.file.get() < 0)
            return AppError::io_from_errno(errno);
        temporary.held = FileDescriptor(::dup(temporary.file.get()));
        struct stat metadata {};
        if (temporary.held.get() < 0 || ::flock(temporary.held.get(), LOCK_EX) != 0 || ::fstat(temporary.held.get(), &metadata) != 0) {
            int const error_number = errno;
            ::unlink(temporary.name.c_str());
            return AppError::io_from_errno(error_number);
        }
        if (metadata.st_nlink > 0 || attempt == 2)
            return temporary;
    }
}

void sync_folder_of(std::filesystem::path const& path)
{
    auto folder = path.parent_path();
    FileDescriptor directory(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0)
        ::fsync(directory.get());
}

// "<file name>.XXXXXX.tmp" for one of `file_names`, as create_temporary names them.
bool is_temporary_of(std::string_view name, std::span<std::string_view const> file_names)
{
    auto const is_tag_character = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    for (auto const file_name : file_names) {
        if (name.size() != file_name.size() + 1 + temporary_tag_length + temporary_suffix.size() || !name.starts_with(file_name)
            || name[file_name.size()] != '.' || !name.ends_with(temporary_suffix))
            continue;
        auto const tag = name.substr(file_name.size() + 1, temporary_tag_length);
        if (std::all_of(tag.begin(), tag.end(), is_tag_character))
            return true;
    }
    return false;
}

// The system reads a path only up to its first NUL byte, so such a path would reach another file than the
// one named.
Result<void> check_no_nul(std::filesystem::path const& path)
{
    if (path.native().find('\0') != std::string::npos)
        return AppError::io("file name contained an unexpected NUL byte");
    return {};
}

Result<void> write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        auto const written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return AppError::io_from_errno(errno);
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

}

Result<std::string> read_file_bytes(std::filesystem::path const& path)
{
    TRY(check_no_nul(path));
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return AppError::io_from_errno(errno);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        auto const count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return AppError::io_from_errno(errno);
        }
        if (count == 0)
            return bytes;
        bytes.append(buffer, static_cast<size_t>(count));
    }
}

Result<std::string> read_file_text(std::filesystem::path const& path)
{
    auto bytes = TRY(read_file_bytes(path));
    if (!is_valid_utf8(bytes))
        return AppError::io_invalid_utf8();
    return bytes;
}

Result<void> replace_file_atomically(std::filesystem::path const& path, std::string_view bytes)
{
    TRY(check_no_nul(path));
    auto temporary = TRY(create_temporary(path));
    auto fail = [&](int error_number) -> Result<void> {
        ::unlink(temporary.name.c_str());
        return AppError::io_from_errno(error_number);
    };
    if (auto written = write_all(temporary.file.get(), bytes); written.is_error()) {
        ::unlink(temporary.name.c_str());
        return written;
    }
    if (::fsync(temporary.file.get()) != 0)
        return fail(errno);
    if (!temporary.file.close())
        return fail(errno);
    if (::rename(temporary.name.c_str(), path.c_str()) != 0)
        return fail(errno);
    // Make the rename itself durable; a folder that cannot be synced does not undo the write.
    sync_folder_of(path);
    return {};
}

Result<bool> create_file_exclusively(std::filesystem::path const& path, std::span<unsigned char const> bytes)
{
    TRY(check_no_nul(path));
    auto temporary = TRY(create_temporary(path));
    auto fail = [&](int error_number) -> Result<bool> {
        ::unlink(temporary.name.c_str());
        return AppError::io_from_errno(error_number);
    };
    if (auto written = write_all(temporary.file.get(), std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size())); written.is_error()) {
        ::unlink(temporary.name.c_str());
        return written.release_error();
    }
    if (::fsync(temporary.file.get()) != 0)
        return fail(errno);
    if (!temporary.file.close())
        return fail(errno);
    int const linked = ::link(temporary.name.c_str(), path.c_str());
    int const link_error = errno;
    ::unlink(temporary.name.c_str());
    if (linked == 0) {
        sync_folder_of(path);
        return true;
    }
    if (link_error == EEXIST)
        return false;
    return AppError::io_from_errno(link_error);
}

std::vector<std::string> remove_stale_temporaries(std::filesystem::path const& folder, std::span<std::string_view const> file_names)
{
    std::vector<std::string> removed;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        auto const name = it->path().filename().string();
        if (!is_temporary_of(name, file_names))
            continue;
        // Only a temporary that no writer holds is stale; a link or anything but a plain file is not ours.
        FileDescriptor file(::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat metadata {};
        if (file.get() < 0 || ::fstat(file.get(), &metadata) != 0 || !S_ISREG(metadata.st_mode))
            continue;
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::unlink(it->path().c_str()) == 0)
            removed.push_back(name);
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

Result<void> write_file_in_place(std::filesystem::path const& path, std::string_view bytes)
{
    TRY(check_no_nul(path));
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return AppError::io_from_errno(errno);
    TRY(write_all(file.get(), bytes));
    if (!file.close())
        return AppError::io_from_errno(errno);
    return {};
}

Result<void> create_data_folder(std::filesystem::path const& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return AppError::io_from_errno(error.value());
    return {};
}

}

#include "file_io.h"

#include "encoding/utf8.h"

#include <cerrno>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {

namespace {

// Closes the descriptor when it goes out of scope, keeping errno of the failure being reported.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    ~FileDescriptor()
    {
        if (m_fd >= 0) {
            int const saved = errno;
            ::close(m_fd);
            errno = saved;
        }
    }
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;

    int get() const { return m_fd; }
    // Closes now so that a failing close is reported.
    bool close()
    {
        int const fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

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
    auto temporary = path;
    temporary += ".XXXXXX.tmp";
    std::string name = temporary.string();
    FileDescriptor file(::mkstemps(name.data(), 4));
    if (file.get() < 0)
        return AppError::io_from_errno(errno);
    auto fail = [&](int error_number) -> Result<void> {
        ::unlink(name.c_str());
        return AppError::io_from_errno(error_number);
    };
    // mkstemps creates the file readable by the owner only, which suits every file we keep.
    if (auto written = write_all(file.get(), bytes); written.is_error()) {
        ::unlink(name.c_str());
        return written;
    }
    if (::fsync(file.get()) != 0)
        return fail(errno);
    if (!file.close())
        return fail(errno);
    if (::rename(name.c_str(), path.c_str()) != 0)
        return fail(errno);
    // Make the rename itself durable; a folder that cannot be synced does not undo the write.
    auto folder = path.parent_path();
    FileDescriptor directory(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0)
        ::fsync(directory.get());
    return {};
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

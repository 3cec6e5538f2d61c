#include "commands/file_commands.h"

#include "failure_report.h"
#include "file_io.h"

namespace velmora {

namespace {

// The system reads a path only up to its first NUL byte, so such a path would reach another file than
// the one named.
Result<void> check_no_nul(std::string const& path)
{
    if (path.find('\0') != std::string::npos)
        return AppError::io("file name contained an unexpected NUL byte");
    return {};
}

Result<std::string> read_text_at(std::string const& path)
{
    TRY(check_no_nul(path));
    return read_file_text(path);
}

Result<void> write_text_at(std::string const& path, std::string const& contents)
{
    TRY(check_no_nul(path));
    return write_file_in_place(path, contents);
}

}

Result<std::string> read_text_file(std::string const& path)
{
    return log_command_failure("read_text_file", read_text_at(path));
}

Result<void> write_text_file(std::string const& path, std::string const& contents)
{
    return log_command_failure("write_text_file", write_text_at(path, contents));
}

}

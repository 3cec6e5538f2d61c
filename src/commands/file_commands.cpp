/*
 * Wraps whole-file reads and writes so that a failure is logged under the command's name and still
 * reaches the caller.
 */
#include "commands/file_commands.h"

#include "foundation/failure_report.h"
#include "foundation/file_io.h"

namespace velmora {

Result<std::string> read_text_file(std::string const& path)
{
    return log_command_failure("read_text_file", read_file_text(path));
}

Result<void> write_text_file(std::string const& path, std::string const& contents)
{
    return log_command_failure("write_text_file", write_file_in_place(path, contents));
}

}

/*
 * Makes sure the log folder exists, then asks the app to open it, turning each kind of failure
 * into an Io error.
 */
#include "commands/log_dir_command.h"

#include "foundation/encoding/utf8.h"
#include "foundation/failure_report.h"
#include "foundation/folders.h"

#include <system_error>

#include <fmt/format.h>

namespace velmora {

namespace {

Result<void> open_logs_folder(AppHandle& app)
{
    auto folder = log_dir();
    if (folder.is_error())
        return AppError::io(folder.error().text());
    std::error_code error;
    // An existing folder is not an error here, and the error_code overload reports failures
    // without throwing.
    std::filesystem::create_directories(folder.value(), error);
    if (error)
        return AppError::io_from_errno(error.value());
    auto opened = app.open_path(folder.value().string());
    // Path bytes need not be UTF-8, so they are converted before entering the message.
    if (opened.is_error())
        return AppError::io(fmt::format("couldn't open the logs folder ({}): {}", to_valid_utf8(folder.value().native()), opened.error().text()));
    return {};
}

}

Result<void> open_log_dir(AppHandle& app)
{
    return log_command_failure("open_log_dir", open_logs_folder(app));
}

}

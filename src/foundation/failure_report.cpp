/*
 * Turns an error into the page's JSON value and into a log line, both starting from display(),
 * with masking applied just on the way to the log.
 */
#include "foundation/failure_report.h"

#include "foundation/logging.h"
#include "foundation/url_credentials.h"

#include <fmt/format.h>

namespace velmora {

namespace {

LogLevel failure_level(AppError::Kind kind)
{
    // A kind added to the enumeration later is logged at Warn unless it is listed here.
    switch (kind) {
    case AppError::Kind::Io:
    case AppError::Kind::Secret:
        return LogLevel::Error;
    default:
        return LogLevel::Warn;
    }
}

}

JsonValue error_for_ui(AppError error)
{
    return JsonValue(error.display());
}

void log_failure_line(std::string_view operation, AppError const& error)
{
    auto const level = failure_level(error.kind());
    if (!log_enabled(level, log_target::logging))
        return;
    log_line(level, log_target::logging, fmt::format("{} failed: {}", operation, mask_url_credentials(error.display())));
}

}

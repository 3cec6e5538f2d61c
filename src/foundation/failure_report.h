#pragma once
// How a failed command reaches the page (its error's display text) and the log (one masked line).

#include "foundation/error.h"
#include "foundation/json/value.h"
#include "foundation/result.h"

#include <string_view>

namespace velmora {

// The value a failed command answers the page with: a JSON string holding the display text, unmasked.
JsonValue error_for_ui(AppError error);

// Writes "{operation} failed: {display text}" under the logging target, URL credentials masked, at Error for
// Io and Secret errors and at Warn for every other kind. Formats nothing when the log would drop the line.
void log_failure_line(std::string_view operation, AppError const& error);

// Logs a failed result's line and hands the result back untouched; a success writes nothing.
template<typename T>
Result<T> log_command_failure(std::string_view operation, Result<T> result)
{
    if (result.is_error())
        log_failure_line(operation, result.error());
    return result;
}

}

#pragma once
// The command that opens the folder of the log files for the user.

#include "foundation/result.h"
#include "platform/app_handle.h"

namespace velmora {

// Creates the log folder when needed and hands it to the shell's opener. Failures are Io errors and are logged.
Result<void> open_log_dir(AppHandle& app);

}

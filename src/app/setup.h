#pragma once
// The setup hook: start-up work that runs once the shell's loop is ready, before any command.

#include "app/state.h"
#include "foundation/result.h"
#include "platform/app_handle.h"

#include <string>

namespace velmora {

// Why start-up stopped: the failure text of the step that failed, the same text that "startup failed: {}" logs.
struct StartupFailure {
    std::string text;
};

Result<StateRegistry, StartupFailure> setup_app(AppHandle& app);

}

#pragma once
// The setup hook: start-up work that runs once the shell's loop is ready, before any command.

#include "platform/app_handle.h"
#include "result.h"
#include "state.h"

namespace velmora {

Result<StateRegistry> setup_app(AppHandle& app);

}

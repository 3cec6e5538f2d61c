#pragma once
// The command handler: picks one of the program's commands by name, reads its arguments and
// answers inline or from a task on the async runtime.

#include "app/state.h"
#include "platform/app_handle.h"
#include "platform/invocation.h"

namespace velmora {

bool dispatch_command(AppHandle& app, StateRegistry const& registry, Invocation& invocation);

}

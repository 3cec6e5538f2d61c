/*
 * Hands the cancel to `task_map`, where read_stream and transfer_messages register.
 */
#include "commands/task_commands.h"

namespace velmora {

JsonValue cancel_task(AppState& state, std::string_view execution_id)
{
    state.task_map.cancel(execution_id);
    return JsonValue();
}

}

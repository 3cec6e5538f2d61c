#pragma once
// The cancel_task command: stops the stream read or transfer running under an execution id.

#include "app/state.h"
#include "foundation/json/value.h"

#include <string_view>

namespace velmora {

// Sets the cancel flag of the task under `execution_id` and wakes its waits; an id that isn't running changes
// nothing. Always answers null and never logs.
JsonValue cancel_task(AppState& state, std::string_view execution_id);

}

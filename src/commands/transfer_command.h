#pragma once
// The transfer_messages command: checks, registration as a cancellable task, the transfer and its log line.

#include "app/state.h"
#include "foundation/result.h"
#include "foundation/runtime/async.h"
#include "platform/app_handle.h"
#include "rmq/transfer/transfer_records.h"

#include <string>

namespace velmora {

struct TransferCommandInput {
    std::string session_id;
    std::string execution_id;
    TransferInput input;
};

// The result as JSON, or the error. Unknown sessions, read-only sessions and sessions without AMQP are refused
// before anything is registered or logged; the transfer's own failures are logged as "transfer … failed: …".
Task<Result<JsonValue>> transfer_messages(AppState& state, AppHandle& app, TransferCommandInput input);

}

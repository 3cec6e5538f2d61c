/*
 * Runs one message transfer as a task that can be cancelled by its execution id. transfer_messages
 * checks the session, its read-only flag and its AMQP parameters in that order, and only then
 * registers the task. It awaits run_transfer with the cancel token, unregisters, and logs the
 * outcome last.
 */
#include "commands/transfer_command.h"

#include "foundation/failure_report.h"
#include "foundation/logging.h"
#include "rmq/amqp/amqp_connection.h"
#include "rmq/session_registry.h"
#include "rmq/transfer/transfer_engine.h"

#include <fmt/format.h>

#include <algorithm>

// GCC 12 pairs asio's coroutine-frame allocation with the wrong deallocation once enough coroutines are
// inlined into one file and warns (-Wmismatched-new-delete); asio allocates and frees frames with its own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace velmora {

namespace {

TransferIdentity identity_of(BrokerSession const& session)
{
    TransferIdentity identity;
    // `broker_user` wins; `user_name` stands in only when it is empty.
    identity.user = session.broker_user.empty() ? session.user_name : session.broker_user;
    // RabbitMQ lets a user with this tag publish messages whose user-id property names somebody
    // else.
    identity.impersonator = std::find(session.user_tags.begin(), session.user_tags.end(), "impersonator") != session.user_tags.end();
    return identity;
}

}

Task<Result<JsonValue>> transfer_messages(AppState& state, AppHandle& app, TransferCommandInput input)
{
    CO_TRY_ASSIGN(auto session, lookup_session(state.session_map, input.session_id));
    if (session->read_only)
        co_return AppError::read_only(fmt::format("\"{}\" is read-only: messages can't be moved or deleted on it", session->profile_name));
    CO_TRY_ASSIGN(auto params, co_await require_amqp(*session));

    auto token = state.task_map.register_task(input.execution_id);
    // Built now because the next line moves `input.input` away, while the log line still needs its
    // target, queue and vhost.
    auto const description = fmt::format("{} from {} in {}", transfer_target_text(input.input.target), input.input.queue, input.input.vhost);
    auto outcome = co_await run_transfer(std::move(input.input), std::move(params), token, app, input.execution_id, identity_of(*session));
    // Reached on success and failure alike, since the outcome is examined only below. A return
    // added between registering and this line would leave the id registered.
    state.task_map.unregister_task(input.execution_id);

    auto const log_name = fmt::format("transfer {} [{}]", description, session->profile_name);
    if (outcome.is_error()) {
        log_failure_line(log_name, outcome.error());
        co_return outcome.release_error();
    }
    // A cancelled transfer that comes back as a value is logged with its counts, not as a failure.
    auto const& result = outcome.value();
    log_info(log_target::commands, "{}: {} done, {} skipped, {} failed, {} missing{}", log_name, result.done, result.skipped, result.failed, result.missing,
        result.cancelled ? " (cancelled)" : "");
    co_return transfer_result_json(result);
}

}

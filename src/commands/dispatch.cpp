/*
 * Routes a page's command to the code that runs it and sends the outcome back. The command's name
 * selects a row of a constant table, and the row decides whether the body runs on the calling
 * thread, in a runtime task or as a coroutine. Each body reads its arguments, calls the command
 * function with state from the registry, and settles the call through the invocation's responder.
 * A failed argument read has already rejected the call, so the body then just ends without
 * answering again. The call object travels with the body, because dispatching may return long
 * before the answer is ready.
 */
#include "commands/dispatch.h"

#include "commands/arguments.h"
#include "commands/connection_test_command.h"
#include "commands/definitions_commands.h"
#include "commands/file_commands.h"
#include "commands/get_messages_command.h"
#include "commands/log_dir_command.h"
#include "commands/profile_commands.h"
#include "commands/secret_backend_command.h"
#include "commands/session_commands.h"
#include "commands/sidebar_layout_commands.h"
#include "commands/stream_commands.h"
#include "commands/task_commands.h"
#include "commands/transfer_command.h"
#include "commands/window_commands.h"
#include "foundation/failure_report.h"
#include "foundation/runtime/async.h"
#include "foundation/runtime/async_runtime.h"
#include "profiles/connection_summary.h"
#include "profiles/models/connection_profile.h"
#include "profiles/models/connection_profile_input.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// One call on its way through a command: what the body may use, and the means to answer.
struct CommandCall {
    // Held by reference, so the handle must outlive every task and coroutine that carries a call.
    // The registry and the invocation below are held by value and travel with the call.
    AppHandle& app;
    StateRegistry registry;
    Invocation invocation;

    // Builds a new reader on each use from the command name and arguments still held by the
    // invocation.
    ArgumentReader arguments() const { return ArgumentReader(invocation.command, invocation.arguments); }
};

// Decides both the thread a body runs on and which function pointer of its table row is used. An
// Inline body holds up the calling thread until it returns, so file or network work belongs in the
// other two.
enum class RunOn {
    // Answered on the calling (main) thread; only for commands that copy what is already in memory.
    Inline,
    // Moved into a task of the async runtime, which answers when the command ends.
    Task,
    // Like Task, for bodies that await broker I/O: a coroutine on the runtime that suspends while it waits.
    Coroutine,
};

// One row of the table. The pointer that matches run_on must be set, because dispatch_command
// calls it without a null check: Inline and Task use run, Coroutine uses run_coroutine.
struct CommandEntry {
    std::string_view name;
    RunOn run_on;
    // Stays null in Coroutine rows, as in { "mgmt", RunOn::Coroutine, nullptr, run_mgmt }. Takes a
    // reference, since the caller keeps the call alive until the body returns.
    void (*run)(CommandCall&) { nullptr };
    // Only for RunOn::Coroutine; the coroutine owns the call.
    Task<void> (*run_coroutine)(CommandCall) { nullptr };
};

// Reads the arguments with `read`, which stops at the first one that fails; that failure rejects the call
// with the shell's text, unlogged, and the command's body does not run.
template<typename Read>
auto read_arguments(CommandCall& call, Read read) -> std::optional<typename decltype(read(call.arguments()))::ValueType>
{
    // The return type above names read(...) only inside decltype, which is not evaluated, so the
    // arguments are really read just once, here.
    auto arguments = read(call.arguments());
    if (arguments.is_error()) {
        // Rejects with the bare message as a JSON string instead of going through error_for_ui,
        // which shapes the failures of the commands themselves.
        call.invocation.responder->reject(JsonValue(arguments.release_error().message));
        return std::nullopt;
    }
    return arguments.release_value();
}

// The overloads of answer are chosen by the command's result type. Each settles the call exactly
// once: the return on the error path keeps resolve from running after reject.
void answer(CommandCall& call, Result<JsonValue> result)
{
    if (result.is_error())
        return call.invocation.responder->reject(error_for_ui(result.release_error()));
    call.invocation.responder->resolve(result.release_value());
}

// Wraps the text as a JSON string without parsing it, so a file holding [1,2] reaches the page as
// a string of five characters and not as an array.
void answer(CommandCall& call, Result<std::string> result)
{
    if (result.is_error())
        return call.invocation.responder->reject(error_for_ui(result.release_error()));
    call.invocation.responder->resolve(JsonValue(result.release_value()));
}

// There is no value to carry, so success resolves with a default-constructed JsonValue.
void answer(CommandCall& call, Result<void> result)
{
    if (result.is_error())
        return call.invocation.responder->reject(error_for_ui(result.release_error()));
    call.invocation.responder->resolve(JsonValue());
}

// Takes the call by value, like the other coroutine bodies: the parameter lives in the coroutine's
// frame, so the registry and responder are still there after a suspension. A reference would
// dangle once dispatch_command returned.
Task<void> run_test_connection(CommandCall call)
{
    // Runs before the first co_await, so a bad argument rejects the call without any connection
    // work being started.
    auto input = read_arguments(call, [](ArgumentReader const& reader) { return reader.record("input", &read_connection_profile_input); });
    if (!input)
        co_return;
    auto result = co_await test_connection(*call.registry.state, std::move(*input));
    answer(call, std::move(result));
}

Task<void> run_connect(CommandCall call)
{
    auto id = read_arguments(call, [](ArgumentReader const& reader) { return reader.text("id"); });
    if (!id)
        co_return;
    auto result = co_await connect(*call.registry.state, std::move(*id));
    answer(call, std::move(result));
}

Task<void> run_disconnect(CommandCall call)
{
    auto session_id = read_arguments(call, [](ArgumentReader const& reader) { return reader.text("sessionId"); });
    if (!session_id)
        co_return;
    auto result = co_await disconnect(*call.registry.state, std::move(*session_id));
    answer(call, std::move(result));
}

// Answers the management API's body as raw bytes, not as JSON: the page decodes them itself.
Task<void> run_mgmt(CommandCall call)
{
    // Three strings stand side by side, and the braces at the end of the reader fill them by
    // position. Swapping two of them would still compile, so keep both orders the same.
    struct Arguments {
        std::string session_id;
        std::string method_name;
        std::string path;
        std::optional<JsonValue> body;
    };
    // The return type has to be spelled out, because TRY returns an error and the last line
    // returns Arguments, which deduction could not unite. TRY also stops at the first failure: if
    // both "methodName" and "path" are bad, the page hears about "methodName" alone.
    auto arguments = read_arguments(call, [](ArgumentReader const& reader) -> ArgumentResult<Arguments> {
        auto session_id = TRY(reader.text("sessionId"));
        auto method_name = TRY(reader.text("methodName"));
        auto path = TRY(reader.text("path"));
        auto body = TRY(reader.optional("body", &ArgumentReader::value));
        return Arguments { std::move(session_id), std::move(method_name), std::move(path), std::move(body) };
    });
    if (!arguments)
        co_return;
    auto body = co_await mgmt(*call.registry.state, std::move(arguments->session_id), std::move(arguments->method_name), std::move(arguments->path),
        std::move(arguments->body));
    // Answered by hand, since the overloads of answer resolve with JSON and this body must go out
    // through resolve_bytes.
    if (body.is_error())
        call.invocation.responder->reject(error_for_ui(body.release_error()));
    else
        call.invocation.responder->resolve_bytes(body.release_value());
}

Task<void> run_get_messages(CommandCall call)
{
    auto input = read_arguments(call, [](ArgumentReader const& reader) -> ArgumentResult<GetMessagesInput> {
        auto session_id = TRY(reader.text("sessionId"));
        auto vhost = TRY(reader.text("vhost"));
        auto queue = TRY(reader.text("queue"));
        auto count = TRY(reader.u32("count"));
        auto requeue = TRY(reader.boolean("requeue"));
        auto truncate = TRY(reader.optional("truncate", &ArgumentReader::u32));
        // Filled by position in the field order of GetMessagesInput. The first three are all
        // strings, so a changed order there would send the wrong names without a compile error.
        return GetMessagesInput { std::move(session_id), std::move(vhost), std::move(queue), count, requeue, truncate };
    });
    if (!input)
        co_return;
    auto result = co_await get_messages(*call.registry.state, std::move(*input));
    answer(call, std::move(result));
}

// Shared by the export and the import; file is the path to write for the first and the path to
// read for the second.
struct DefinitionsArguments {
    std::string session_id;
    // Without a value the command covers the whole cluster instead of one virtual host.
    std::optional<std::string> vhost;
    std::string file;
};

// `file_key` is "destPath" for the export and "srcPath" for the import.
std::optional<DefinitionsArguments> read_definitions_arguments(CommandCall& call, std::string_view file_key)
{
    // Copying the string_view is enough, because the lambda runs and finishes inside this call,
    // while the caller's key is still valid.
    return read_arguments(call, [file_key](ArgumentReader const& reader) -> ArgumentResult<DefinitionsArguments> {
        auto session_id = TRY(reader.text("sessionId"));
        auto vhost = TRY(reader.optional("vhost", &ArgumentReader::text));
        auto file = TRY(reader.text(file_key));
        return DefinitionsArguments { std::move(session_id), std::move(vhost), std::move(file) };
    });
}

Task<void> run_export_definitions(CommandCall call)
{
    auto arguments = read_definitions_arguments(call, "destPath");
    if (!arguments)
        co_return;
    auto result = co_await export_definitions(*call.registry.state, std::move(arguments->session_id), std::move(arguments->vhost), std::move(arguments->file));
    answer(call, std::move(result));
}

Task<void> run_import_definitions(CommandCall call)
{
    auto arguments = read_definitions_arguments(call, "srcPath");
    if (!arguments)
        co_return;
    auto result = co_await import_definitions(*call.registry.state, std::move(arguments->session_id), std::move(arguments->vhost), std::move(arguments->file));
    answer(call, std::move(result));
}

Task<void> run_read_stream(CommandCall call)
{
    // Fills named fields one at a time, so the order of these lines decides which failure is
    // reported first but not which field a value lands in.
    auto input = read_arguments(call, [](ArgumentReader const& reader) -> ArgumentResult<ReadStreamInput> {
        ReadStreamInput input;
        input.session_id = TRY(reader.text("sessionId"));
        input.execution_id = TRY(reader.text("executionId"));
        input.vhost = TRY(reader.text("vhost"));
        input.queue = TRY(reader.text("queue"));
        input.offset = TRY(reader.record("offset", &read_stream_offset));
        // Read as 16 bits, so the largest count is 65535, while get_messages takes a 32-bit count.
        input.count = TRY(reader.u16("count"));
        input.truncate = TRY(reader.optional("truncate", &ArgumentReader::u32));
        return input;
    });
    if (!input)
        co_return;
    auto result = co_await read_stream(*call.registry.state, std::move(*input));
    answer(call, std::move(result));
}

Task<void> run_transfer_messages(CommandCall call)
{
    auto input = read_arguments(call, [](ArgumentReader const& reader) -> ArgumentResult<TransferCommandInput> {
        TransferCommandInput input;
        input.session_id = TRY(reader.text("sessionId"));
        input.execution_id = TRY(reader.text("executionId"));
        input.input = TRY(reader.record("input", &read_transfer_input));
        return input;
    });
    if (!input)
        co_return;
    // Needs the app handle as well as the state. Both are reached through call, which the
    // coroutine's frame keeps alive until the transfer has ended and been answered.
    auto result = co_await transfer_messages(*call.registry.state, call.app, std::move(*input));
    answer(call, std::move(result));
}

// Cancelling has no error path of its own: whatever cancel_task returns resolves the call, and
// only a bad "executionId" rejects it.
void run_cancel_task(CommandCall& call)
{
    auto execution_id = read_arguments(call, [](ArgumentReader const& reader) { return reader.text("executionId"); });
    if (execution_id)
        call.invocation.responder->resolve(cancel_task(*call.registry.state, *execution_id));
}

// Reads the file synchronously, which is why its table row is RunOn::Task: run inline, a large
// file or slow disk would hold up the main thread.
void run_read_text_file(CommandCall& call)
{
    auto path = read_arguments(call, [](ArgumentReader const& reader) { return reader.text("path"); });
    if (path)
        answer(call, read_text_file(*path));
}

void run_write_text_file(CommandCall& call)
{
    struct Arguments {
        std::string path;
        std::string contents;
    };
    // Both fields are strings, so the order in the returned braces must follow the struct, or the
    // contents would be used as the path.
    auto arguments = read_arguments(call, [](ArgumentReader const& reader) -> ArgumentResult<Arguments> {
        auto path = TRY(reader.text("path"));
        auto contents = TRY(reader.text("contents"));
        return Arguments { std::move(path), std::move(contents) };
    });
    if (arguments)
        answer(call, write_text_file(arguments->path, arguments->contents));
}

// Works on the registry's store, not on its state as the profile and session commands do.
void run_get_sidebar_layout(CommandCall& call)
{
    answer(call, get_sidebar_layout(*call.registry.store));
}

void run_save_sidebar_layout(CommandCall& call)
{
    // Taken as a plain JSON value; this body does not look at its shape and hands it on to
    // save_sidebar_layout.
    auto layout = read_arguments(call, [](ArgumentReader const& reader) { return reader.value("layout"); });
    if (layout)
        answer(call, save_sidebar_layout(*call.registry.store, *layout));
}

void run_open_log_dir(CommandCall& call)
{
    answer(call, open_log_dir(call.app));
}

void run_remember_window_size(CommandCall& call)
{
    struct Arguments {
        double width;
        double height;
    };
    // Width comes before height here, in the struct and in the call below; both are doubles, so
    // the compiler would not notice a swap.
    auto size = read_arguments(call, [](ArgumentReader const& reader) -> ArgumentResult<Arguments> {
        auto width = TRY(reader.f64("width"));
        auto height = TRY(reader.f64("height"));
        return Arguments { width, height };
    });
    if (size)
        answer(call, remember_window_size(size->width, size->height));
}

void run_save_connection_profile(CommandCall& call)
{
    auto input = read_arguments(call, [](ArgumentReader const& reader) { return reader.record("input", &read_connection_profile_input); });
    if (!input)
        return;
    // The result holds a ConnectionSummary, for which answer has no overload, so the error and the
    // value are handled by hand and the summary is turned into JSON first.
    auto summary = save_connection_profile(*call.registry.state, std::move(*input));
    if (summary.is_error())
        return call.invocation.responder->reject(error_for_ui(summary.release_error()));
    call.invocation.responder->resolve(write_connection_summary(summary.value()));
}

void run_delete_connection_profile(CommandCall& call)
{
    auto id = read_arguments(call, [](ArgumentReader const& reader) { return reader.text("id"); });
    if (id)
        answer(call, delete_connection_profile(*call.registry.state, *id));
}

void run_export_connections(CommandCall& call)
{
    struct Arguments {
        std::string destination;
        bool include_secrets;
    };
    // Both keys must be readable. "includeSecrets" has no default, so the page has to say
    // explicitly whether secrets go into the file.
    auto arguments = read_arguments(call, [](ArgumentReader const& reader) -> ArgumentResult<Arguments> {
        auto destination = TRY(reader.text("destPath"));
        auto include_secrets = TRY(reader.boolean("includeSecrets"));
        return Arguments { std::move(destination), include_secrets };
    });
    if (arguments)
        answer(call, export_connections(*call.registry.state, arguments->destination, arguments->include_secrets));
}

void run_import_connections(CommandCall& call)
{
    struct Arguments {
        std::string source;
        // Handed on unchanged, so import_connections itself tells a missing list, which means
        // every entry, from a list that names some.
        std::optional<std::vector<std::uint64_t>> selected;
    };
    auto arguments = read_arguments(call, [](ArgumentReader const& reader) -> ArgumentResult<Arguments> {
        auto source = TRY(reader.text("srcPath"));
        auto selected = TRY(reader.optional("selected", &ArgumentReader::index_list));
        return Arguments { std::move(source), std::move(selected) };
    });
    if (arguments)
        answer(call, import_connections(*call.registry.state, arguments->source, arguments->selected));
}

void run_preview_connections_import(CommandCall& call)
{
    auto source = read_arguments(call, [](ArgumentReader const& reader) { return reader.text("srcPath"); });
    if (source)
        answer(call, preview_connections_import(*call.registry.state, *source));
}

// Sends summaries instead of full profiles. There is no error path, and a store without profiles
// answers with an empty array.
void run_list_connection_profiles(CommandCall& call)
{
    JsonArray summaries;
    for (auto const& profile : call.registry.state->connection_store->list_profiles())
        summaries.push_back(write_connection_summary(summarize_profile(profile)));
    call.invocation.responder->resolve(JsonValue(std::move(summaries)));
}

void run_get_connection_profile(CommandCall& call)
{
    auto id = read_arguments(call, [](ArgumentReader const& reader) { return reader.text("id"); });
    if (!id)
        return;
    // Logged here because this body asks the store directly, with no command function in between
    // to log the failure. The result comes back from the logging call and is then checked as
    // usual.
    auto profile = log_command_failure("get_connection_profile", call.registry.state->connection_store->get_profile(*id));
    if (profile.is_error())
        return call.invocation.responder->reject(error_for_ui(profile.release_error()));
    call.invocation.responder->resolve(write_connection_profile(profile.value()));
}

void run_secret_backend_info(CommandCall& call)
{
    call.invocation.responder->resolve(secret_backend_info(*call.registry.state));
}

// The command set, in registration order. Each body reads its shared state first, then its arguments in the
// order of its keys. Names match byte for byte: no case folding, no trimming.
constexpr CommandEntry command_table[] = {
    { "list_connection_profiles", RunOn::Inline, run_list_connection_profiles },
    { "get_connection_profile", RunOn::Inline, run_get_connection_profile },
    { "save_connection_profile", RunOn::Task, run_save_connection_profile },
    { "delete_connection_profile", RunOn::Task, run_delete_connection_profile },
    { "test_connection", RunOn::Coroutine, nullptr, run_test_connection },
    { "connect", RunOn::Coroutine, nullptr, run_connect },
    { "disconnect", RunOn::Coroutine, nullptr, run_disconnect },
    { "secret_backend_info", RunOn::Inline, run_secret_backend_info },
    { "mgmt", RunOn::Coroutine, nullptr, run_mgmt },
    { "get_messages", RunOn::Coroutine, nullptr, run_get_messages },
    { "export_definitions", RunOn::Coroutine, nullptr, run_export_definitions },
    { "import_definitions", RunOn::Coroutine, nullptr, run_import_definitions },
    { "read_stream", RunOn::Coroutine, nullptr, run_read_stream },
    { "transfer_messages", RunOn::Coroutine, nullptr, run_transfer_messages },
    { "cancel_task", RunOn::Task, run_cancel_task },
    { "read_text_file", RunOn::Task, run_read_text_file },
    { "write_text_file", RunOn::Task, run_write_text_file },
    { "export_connections", RunOn::Task, run_export_connections },
    { "import_connections", RunOn::Task, run_import_connections },
    { "preview_connections_import", RunOn::Task, run_preview_connections_import },
    { "get_sidebar_layout", RunOn::Task, run_get_sidebar_layout },
    { "save_sidebar_layout", RunOn::Task, run_save_sidebar_layout },
    { "open_log_dir", RunOn::Task, run_open_log_dir },
    { "remember_window_size", RunOn::Task, run_remember_window_size },
};

// Scans the table from the top and returns the first exact match, or null for an unknown name. The
// pointer refers to a constant with static storage, so it stays valid however long a task runs.
CommandEntry const* find_command(std::string_view name)
{
    for (auto const& entry : command_table) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

}

// Returns whether the name is a known command, not whether it succeeded: failures reach the page
// through the responder, often after this has returned. On false the invocation has not been moved
// from, so the caller can still answer it.
bool dispatch_command(AppHandle& app, StateRegistry const& registry, Invocation& invocation)
{
    auto const* entry = find_command(invocation.command);
    if (entry == nullptr)
        return false;
    // Must come after the lookup, since it empties the caller's invocation. The lookup's result
    // points into the table and does not depend on the name that is moved away here.
    CommandCall call { app, registry, std::move(invocation) };
    if (entry->run_on == RunOn::Inline) {
        // The call sits on this stack frame, so an Inline body must finish its work and answer
        // before it returns.
        entry->run(call);
        return true;
    }
    if (entry->run_on == RunOn::Coroutine) {
        // Moving the call into the parameter puts it in the coroutine's frame, which outlives this
        // function. The runtime then drives the coroutine, and true is returned without waiting
        // for it.
        spawn_task(app.runtime(), entry->run_coroutine(std::move(call)));
        return true;
    }
    // Nobody waits for the task or stops it: it answers the page itself when the command ends.
    app.runtime().spawn([call = std::move(call), run = entry->run]() mutable { run(call); });
    return true;
}

}

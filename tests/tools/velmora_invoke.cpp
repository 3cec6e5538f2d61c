// velmora-invoke: runs the program's start-up and command dispatcher without a window, for tests.
//
// Reads one JSON object per line from standard input, {"id": any, "command": name, "args": {...}} ("args" may
// be left out), starts each call at once and writes one line per outcome as it completes: {"id":…,"ok":result},
// {"id":…,"error":value}, or {"id":…,"bytes":"<base64>"} for raw bytes; every event sent to the page is a line
// {"event":name,"payload":value}. A line that is not such an object gets an error line with a null id. Blank lines
// are skipped. Exits 0 once the input has ended and every call has answered; 1 when start-up fails.
// Folders come from XDG_DATA_HOME and XDG_STATE_HOME, the log included.

#include "app/setup.h"
#include "commands/dispatch.h"
#include "foundation/encoding/base64.h"
#include "foundation/folders.h"
#include "foundation/json/reader.h"
#include "foundation/json/writer.h"
#include "foundation/logging.h"
#include "foundation/panic.h"
#include "platform/headless_app.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

#include <fmt/format.h>

using namespace velmora;

namespace {

// Writes whole lines, one writer at a time, flushed at once so a reader sees each outcome as it happens.
class OutputLines {
public:
    void write(JsonValue const& line)
    {
        auto text = write_json(line);
        text.push_back('\n');
        std::lock_guard lock(m_mutex);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }

private:
    std::mutex m_mutex;
};

// Counts the calls that have not answered yet.
class PendingCalls {
public:
    void add()
    {
        std::lock_guard lock(m_mutex);
        ++m_count;
    }
    void done()
    {
        std::lock_guard lock(m_mutex);
        if (--m_count == 0)
            m_all_done.notify_all();
    }
    void wait_for_all()
    {
        std::unique_lock lock(m_mutex);
        m_all_done.wait(lock, [&] { return m_count == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_all_done;
    std::size_t m_count { 0 };
};

// Answers one call with a line; only the first answer counts, as with the page.
class LineResponder final : public Responder {
public:
    LineResponder(JsonValue id, OutputLines& output, PendingCalls& pending)
        : m_id(std::move(id))
        , m_output(output)
        , m_pending(pending)
    {
        m_pending.add();
    }
    ~LineResponder() override
    {
        // A call dropped without an answer would otherwise keep the runner waiting forever.
        answer("error", JsonValue("the call was dropped without an answer"));
    }

    void resolve(JsonValue result) override { answer("ok", std::move(result)); }
    void resolve_bytes(std::string bytes) override { answer("bytes", JsonValue(base64_encode(bytes))); }
    void reject(JsonValue error) override { answer("error", std::move(error)); }

private:
    void answer(std::string key, JsonValue value)
    {
        if (m_answered.exchange(true))
            return;
        JsonObject line;
        line.set("id", m_id);
        line.set(std::move(key), std::move(value));
        m_output.write(JsonValue(std::move(line)));
        m_pending.done();
    }

    JsonValue m_id;
    OutputLines& m_output;
    PendingCalls& m_pending;
    std::atomic<bool> m_answered { false };
};

struct Request {
    JsonValue id;
    std::string command;
    JsonValue arguments;
};

Result<Request, std::string> read_request(std::string_view line)
{
    auto parsed = parse_json(line);
    if (parsed.is_error())
        return fmt::format("invalid request line: {}", parsed.error().to_string());
    if (!parsed.value().is_object())
        return std::string("invalid request line: expected a JSON object");
    auto const& object = parsed.value().as_object();
    auto const* command = object.find("command");
    if (command == nullptr || !command->is_string())
        return std::string("invalid request line: \"command\" must be a string");
    auto const* arguments = object.find("args");
    if (arguments != nullptr && !arguments->is_object())
        return std::string("invalid request line: \"args\" must be an object");
    auto const* id = object.find("id");
    return Request { id ? *id : JsonValue(), command->as_string(), arguments ? *arguments : JsonValue(JsonObject()) };
}

bool is_blank(std::string_view line)
{
    return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}

int main()
{
    determine_local_utc_offset();
    install_panic_hook();
    auto log_folder = log_dir();
    if (log_folder.is_error()) {
        std::fprintf(stderr, "velmora-invoke: no log folder: %s\n", log_folder.error().display().c_str());
        return 1;
    }
    if (auto started = init_logging(default_log_settings(log_folder.value())); started.is_error()) {
        std::fprintf(stderr, "velmora-invoke: can't open the log: %s\n", started.error().display().c_str());
        return 1;
    }

    OutputLines output;
    PendingCalls pending;
    // Declared after what its tasks use, so its runtime is joined first.
    HeadlessApp app(0, [&](std::string const& event, JsonValue const& payload) {
        output.write(JsonValue::object({ { "event", event }, { "payload", payload } }));
    });

    auto registry = setup_app(app);
    if (registry.is_error()) {
        std::fprintf(stderr, "velmora-invoke: startup failed: %s\n", registry.error().text.c_str());
        flush_log();
        return 1;
    }

    std::string line;
    while (std::getline(std::cin, line)) {
        if (is_blank(line))
            continue;
        auto request = read_request(line);
        if (request.is_error()) {
            output.write(JsonValue::object({ { "id", JsonValue() }, { "error", request.error() } }));
            continue;
        }
        auto responder = std::make_shared<LineResponder>(request.value().id, output, pending);
        Invocation invocation { request.value().command, std::move(request.value().arguments), responder };
        if (!dispatch_command(app, registry.value(), invocation))
            responder->reject(JsonValue(command_not_found_text(request.value().command)));
    }
    pending.wait_for_all();
    flush_log();
    return 0;
}

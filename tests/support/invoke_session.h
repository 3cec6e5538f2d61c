#pragma once
// A velmora-invoke child process driven one call at a time: each call waits for its own answer line, so a
// test can order commands that the dispatcher would otherwise run side by side.

#include "foundation/json/reader.h"
#include "foundation/json/value.h"
#include "foundation/json/writer.h"
#include "support/child_process.h"
#include "support/invoke_environment.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace velmora::test_support {

class InvokeSession {
public:
    // Starts the binary with only these folders in its environment and the dead session bus, so the secret
    // store is the encrypted file in the data folder. Its standard error stays the test's.
    InvokeSession(std::filesystem::path const& data_home, std::filesystem::path const& state_home)
    {
        auto const child = spawn_child({ VELMORA_INVOKE_PATH }, invoke_environment(data_home, state_home), false);
        m_child = child.pid;
        m_input = child.input;
        m_output = child.output;
    }

    ~InvokeSession() { finish(); }

    InvokeSession(InvokeSession const&) = delete;
    InvokeSession& operator=(InvokeSession const&) = delete;

    // Sends the call and answers its line: {"id":n,"ok":…} or {"id":n,"error":…}; null when none came.
    JsonValue call(std::string_view command, JsonValue arguments = JsonObject())
    {
        auto const id = send(command, std::move(arguments));
        return id ? answer(*id) : JsonValue();
    }

    // Sends the call without waiting, so a second one (such as cancel_task) can follow while it runs; answers
    // its id for `answer`, or nothing when the process took no input.
    std::optional<std::uint64_t> send(std::string_view command, JsonValue arguments = JsonObject())
    {
        auto const id = static_cast<std::uint64_t>(++m_next_id);
        auto line = write_json(JsonValue::object({ { "id", id }, { "command", command }, { "args", std::move(arguments) } }));
        line.push_back('\n');
        if (::write(m_input, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return std::nullopt;
        return id;
    }

    // Waits for the answer line of call `id`; lines of other calls that come first are kept for their own wait.
    JsonValue answer(std::uint64_t id)
    {
        if (auto kept = m_answers.find(id); kept != m_answers.end()) {
            auto found = std::move(kept->second);
            m_answers.erase(kept);
            return found;
        }
        while (true) {
            auto next = read_line();
            if (!next)
                return nullptr;
            auto parsed = parse_json(*next);
            if (parsed.is_error() || !parsed.value().is_object())
                continue;
            auto const* answered = parsed.value().as_object().find("id");
            if (!answered || !answered->is_number())
                continue;
            auto const answered_id = answered->as_number().as_unsigned();
            if (!answered_id)
                continue;
            if (*answered_id == id)
                return parsed.release_value();
            m_answers.emplace(*answered_id, parsed.release_value());
        }
    }

    // Reads on until the output so far holds `text` (such as an event the test waits for before its next call);
    // answers read meanwhile are kept for `answer`. False when the output ended or stayed silent first.
    bool wait_for_output(std::string_view text)
    {
        return wait_for_output_until([&](std::string const& output) { return output.find(text) != std::string::npos; });
    }

    // As `wait_for_output`, until `seen(output so far)` holds.
    template<typename Seen>
    bool wait_for_output_until(Seen seen)
    {
        while (!seen(m_all_output)) {
            auto next = read_line();
            if (!next)
                return false;
            keep_answer(*next);
        }
        return true;
    }

    // Whether the answer of call `id` has been read and kept for `answer`.
    bool has_answer(std::uint64_t id) const { return m_answers.contains(id); }

    // Ends the input and waits for the process; answers its exit code.
    int finish()
    {
        if (m_child <= 0)
            return m_exit_code;
        ::close(m_input);
        while (read_line()) { }
        ::close(m_output);
        m_exit_code = reap_child(m_child, m_stuck);
        m_child = 0;
        return m_exit_code;
    }

    // Everything the process wrote to its standard output so far.
    std::string const& output() const { return m_all_output; }

private:
    // Keeps an answer line for its own `answer`; other lines (events) live only in the output.
    void keep_answer(std::string_view line)
    {
        auto parsed = parse_json(line);
        if (parsed.is_error() || !parsed.value().is_object())
            return;
        auto const* answered = parsed.value().as_object().find("id");
        if (!answered || !answered->is_number())
            return;
        if (auto const answered_id = answered->as_number().as_unsigned())
            m_answers.emplace(*answered_id, parsed.release_value());
    }

    std::optional<std::string> read_line()
    {
        while (true) {
            if (auto const end = m_buffer.find('\n'); end != std::string::npos) {
                auto line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            pollfd stream { m_output, POLLIN, 0 };
            if (::poll(&stream, 1, child_silence_limit_ms) <= 0) {
                m_stuck = true;
                return std::nullopt;
            }
            char chunk[4096];
            auto const count = ::read(m_output, chunk, sizeof chunk);
            if (count <= 0)
                return std::nullopt;
            m_buffer.append(chunk, static_cast<std::size_t>(count));
            m_all_output.append(chunk, static_cast<std::size_t>(count));
        }
    }

    pid_t m_child { -1 };
    int m_input { -1 };
    int m_output { -1 };
    int m_exit_code { -1 };
    int m_next_id { 0 };
    bool m_stuck { false };
    std::string m_buffer;
    // Answers read while waiting for another call, by id.
    std::map<std::uint64_t, JsonValue> m_answers;
    std::string m_all_output;
};

}

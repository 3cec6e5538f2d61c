#pragma once
// A velmora-invoke child process driven one call at a time: each call waits for its own answer line, so a
// test can order commands that the dispatcher would otherwise run side by side.

#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velmora::test_support {

class InvokeSession {
public:
    // Starts the binary with only these folders in its environment: no session bus, so the secret store is
    // the encrypted file in the data folder.
    InvokeSession(std::filesystem::path const& data_home, std::filesystem::path const& state_home)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        std::string const data = "XDG_DATA_HOME=" + data_home.string();
        std::string const state = "XDG_STATE_HOME=" + state_home.string();
        char const* const environment[] = { data.c_str(), state.c_str(), "HOME=/nonexistent", nullptr };
        m_child = ::fork();
        if (m_child == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            char const* const arguments[] = { VELMORA_INVOKE_PATH, nullptr };
            ::execve(VELMORA_INVOKE_PATH, const_cast<char* const*>(arguments), const_cast<char* const*>(environment));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_input = in[1];
        m_output = out[0];
    }

    ~InvokeSession() { finish(); }

    InvokeSession(InvokeSession const&) = delete;
    InvokeSession& operator=(InvokeSession const&) = delete;

    // Sends the call and answers its line: {"id":n,"ok":…} or {"id":n,"error":…}; null when none came.
    JsonValue call(std::string_view command, JsonValue arguments = JsonObject())
    {
        auto const id = static_cast<std::uint64_t>(++m_next_id);
        auto line = write_json(JsonValue::object({ { "id", id }, { "command", command }, { "args", std::move(arguments) } }));
        line.push_back('\n');
        if (::write(m_input, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return nullptr;
        while (true) {
            auto next = read_line();
            if (!next)
                return nullptr;
            auto parsed = parse_json(*next);
            if (parsed.is_error() || !parsed.value().is_object())
                continue;
            auto const* answered = parsed.value().as_object().find("id");
            if (answered && answered->is_number() && answered->as_number().as_unsigned() == id)
                return parsed.release_value();
        }
    }

    // Ends the input and waits for the process; answers its exit code.
    int finish()
    {
        if (m_child <= 0)
            return m_exit_code;
        ::close(m_input);
        while (read_line()) { }
        ::close(m_output);
        int status = 0;
        ::waitpid(m_child, &status, 0);
        m_child = 0;
        m_exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_exit_code;
    }

    // Everything the process wrote to its standard output so far.
    std::string const& output() const { return m_all_output; }

private:
    std::optional<std::string> read_line()
    {
        while (true) {
            if (auto const end = m_buffer.find('\n'); end != std::string::npos) {
                auto line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            pollfd stream { m_output, POLLIN, 0 };
            // Generous: a stuck child fails the test instead of hanging it.
            if (::poll(&stream, 1, 60000) <= 0)
                return std::nullopt;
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
    std::string m_buffer;
    std::string m_all_output;
};

}

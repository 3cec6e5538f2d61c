#pragma once
// Test doubles for the command side: a log read back line by line, a responder that records its answer,
// a main window and an application handle that record what they are asked, and scoped environment values.

#include "support/files.h"

#include "foundation/json/value.h"
#include "foundation/logging.h"
#include "foundation/runtime/async_runtime.h"
#include "platform/app_handle.h"
#include "platform/invocation.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test_support {

// Sends the process's log to a fresh folder of its own and reads it back without time stamps:
// "WARN  [app] message".
class LogCapture {
public:
    LogCapture()
    {
        auto started = init_logging(default_log_settings(m_folder.path()));
        m_started = !started.is_error();
    }

    bool started() const { return m_started; }

    std::vector<std::string> lines() const
    {
        // Flushed first, so that messages logged just before this call are already in the file
        // when it is read.
        flush_log();
        std::vector<std::string> lines;
        for (auto const& line : lines_of(read_file(m_folder.path() / "velmora.log"))) {
            auto text = without_time_stamp(line);
            // Cutting 30 characters can leave the separating blank in front: " WARN  [app] x"
            // becomes "WARN  [app] x". Just one blank goes, so deeper indentation survives.
            if (text.starts_with(' '))
                text.erase(0, 1);
            lines.push_back(text);
        }
        return lines;
    }

private:
    TempFolder m_folder { "velmora-log" };
    bool m_started { false };
};

// Sets an environment variable for the scope, restoring the earlier value afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(char const* name, std::optional<std::string> const& value)
        : m_name(name)
    {
        // Copied into a string before the change below, because setenv and unsetenv may invalidate
        // the pointer getenv returned.
        if (auto const* earlier = std::getenv(name))
            m_earlier = earlier;
        // No value means the variable is removed for the scope, not set to empty text.
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_earlier)
            ::setenv(m_name.c_str(), m_earlier->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnvironment(ScopedEnvironment const&) = delete;
    ScopedEnvironment& operator=(ScopedEnvironment const&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_earlier;
};

// How a call was answered.
struct Answer {
    enum class Kind { Resolved, Bytes, Rejected };
    Kind kind;
    JsonValue value;
    std::string bytes;
};

class RecordingResponder final : public Responder {
public:
    void resolve(JsonValue result) override { record({ Answer::Kind::Resolved, std::move(result), {} }); }
    void resolve_bytes(std::string bytes) override { record({ Answer::Kind::Bytes, {}, std::move(bytes) }); }
    void reject(JsonValue error) override { record({ Answer::Kind::Rejected, std::move(error), {} }); }

    // Waits (generously) for the first answer; none if it never comes.
    std::optional<Answer> wait(std::chrono::seconds deadline = std::chrono::seconds(30))
    {
        std::unique_lock lock(m_mutex);
        // The predicate is checked before sleeping and after each wake-up, so an answer recorded
        // before this call returns at once and a spurious wake-up does not end the wait.
        m_answered.wait_for(lock, deadline, [&] { return !m_answers.empty(); });
        if (m_answers.empty())
            return std::nullopt;
        // A copy; the answer stays recorded, so a second wait gives the same one. Use answer_count
        // to notice a call answered twice.
        return m_answers.front();
    }

    std::size_t answer_count()
    {
        std::lock_guard lock(m_mutex);
        return m_answers.size();
    }

private:
    void record(Answer answer)
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(answer));
        // Notified with the mutex held: a waiter cannot return, and perhaps destroy this
        // responder, until notify_all is done.
        m_answered.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::vector<Answer> m_answers;
};

class FakeWindow final : public MainWindow {
public:
    Result<void> set_inner_size(double width, double height) override
    {
        std::lock_guard lock(m_mutex);
        sizes.push_back({ width, height });
        if (refuse_size)
            return AppError::io("the window is gone");
        return {};
    }
    Result<bool> is_visible() override
    {
        if (refuse_visibility)
            return AppError::io("the window is gone");
        return visible.load();
    }
    // Counts the request even when it is refused, and leaves `visible` as the test set it.
    Result<void> show() override
    {
        ++shown;
        if (refuse_show)
            return AppError::io("the window is gone");
        return {};
    }
    void set_event_handler(std::function<void(WindowEvent)> handler) override
    {
        std::lock_guard lock(m_mutex);
        event_handler = std::move(handler);
    }

    // Guards `sizes`, `refuse_size` and `event_handler`; a test touching these while other threads
    // may call the window must hold it.
    std::mutex m_mutex;
    std::vector<std::pair<double, double>> sizes;
    bool refuse_size { false };
    std::atomic<bool> visible { true };
    std::atomic<bool> refuse_visibility { false };
    std::atomic<bool> refuse_show { false };
    std::atomic<int> shown { 0 };
    // Only stored here, replaced by each new registration; a test raises a window event by calling
    // it.
    std::function<void(WindowEvent)> event_handler;
};

// An application whose window is optional and whose window-state saves are counted.
class FakeApp final : public AppHandle {
public:
    explicit FakeApp(std::shared_ptr<FakeWindow> window = nullptr, unsigned threads = 2)
        : window(std::move(window))
        , m_runtime(threads)
    {
    }

    std::shared_ptr<MainWindow> main_window() override { return window; }
    // Events are dropped, so nothing about them can be checked through this double.
    void emit(std::string const&, JsonValue const&) override { }
    Result<void> open_path(std::string const& path) override
    {
        std::lock_guard lock(m_mutex);
        opened.push_back(path);
        if (refuse_open)
            return AppError::io("no opener for folders");
        return {};
    }
    Result<void> save_window_state() override
    {
        ++saves;
        if (refuse_save)
            return AppError::io("disk full");
        return {};
    }
    AsyncRuntime& runtime() override { return m_runtime; }

    std::shared_ptr<FakeWindow> window;
    std::atomic<int> saves { 0 };
    std::atomic<bool> refuse_save { false };
    bool refuse_open { false };
    std::mutex m_mutex;
    std::vector<std::string> opened;

private:
    // Declared last and therefore destroyed first, while the window and the records above still
    // exist for tasks that use them.
    AsyncRuntime m_runtime;
};

// Waits (generously) until `done` holds; false if it never does.
inline bool eventually(std::function<bool()> const& done, std::chrono::seconds deadline = std::chrono::seconds(30))
{
    auto const end = std::chrono::steady_clock::now() + deadline;
    // The condition comes before the clock, so it is checked at least once, even with a zero
    // deadline, and once more after the last sleep. `done` runs on the calling thread about every
    // 5 ms and must do its own locking.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}

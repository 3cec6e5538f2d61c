#pragma once
// The multi-threaded runtime that command tasks and delayed work run on (one worker per logical
// processor). Handlers must not block for long: broker I/O that blocks gets a thread of its own.

#include <asio/any_io_executor.hpp>

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

class AsyncRuntime {
public:
    // Zero threads means one per logical processor.
    explicit AsyncRuntime(unsigned threads = 0);
    // Stops accepting work, drops what has not started and joins the workers.
    ~AsyncRuntime();

    AsyncRuntime(AsyncRuntime const&) = delete;
    AsyncRuntime& operator=(AsyncRuntime const&) = delete;

    void spawn(std::function<void()> task);
    void spawn_after(std::chrono::milliseconds delay, std::function<void()> task);
    unsigned thread_count() const;
    // Where coroutines and completion handlers of asynchronous operations run.
    asio::any_io_executor executor();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}

/*
 * Runs posted callbacks, timers and coroutines on a pool of threads that all serve one io_context,
 * so with several workers two tasks may run at the same time. The work guard keeps idle workers
 * inside run() until the destructor stops the context and joins them.
 */
#include "foundation/runtime/async_runtime.h"

#include "foundation/runtime/async.h"

#include "foundation/panic.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <algorithm>
#include <thread>
#include <vector>

namespace velmora {

struct AsyncRuntime::Impl {
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> work { asio::make_work_guard(context) };
    std::vector<std::thread> workers;
};

AsyncRuntime::AsyncRuntime(unsigned threads)
    : m_impl(std::make_unique<Impl>())
{
    // hardware_concurrency() may return 0 when the count is unknown; the max then still gives one
    // worker.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    m_impl->workers.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        m_impl->workers.emplace_back([this] {
            set_current_thread_name("async-worker");
            m_impl->context.run();
        });
    }
}

AsyncRuntime::~AsyncRuntime()
{
    m_impl->work.reset();
    // Without the stop, run() would return only once pending work, unexpired timers included, was
    // done, and the joins would wait for it.
    m_impl->context.stop();
    for (auto& worker : m_impl->workers)
        worker.join();
}

void AsyncRuntime::spawn(std::function<void()> task)
{
    asio::post(m_impl->context, std::move(task));
}

void AsyncRuntime::spawn_after(std::chrono::milliseconds delay, std::function<void()> task)
{
    // The handler shares ownership of the timer, since destroying the timer would cancel the wait.
    auto timer = std::make_shared<asio::steady_timer>(m_impl->context, delay);
    timer->async_wait([timer, task = std::move(task)](std::error_code const& error) {
        if (!error)
            task();
    });
}

asio::any_io_executor AsyncRuntime::executor()
{
    return m_impl->context.get_executor();
}

void spawn_task(AsyncRuntime& runtime, Task<void> task)
{
    asio::co_spawn(runtime.executor(), std::move(task), [](std::exception_ptr error) {
        if (error)
            panic("an asynchronous task threw an exception");
    });
}

unsigned AsyncRuntime::thread_count() const
{
    return static_cast<unsigned>(m_impl->workers.size());
}

}

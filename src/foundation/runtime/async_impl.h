/*
 * A wrapper coroutine awaits the task on the runtime and fulfils a promise whose future blocks the
 * calling thread.
 */
#pragma once
// Template parts of foundation/runtime/async.h.

#include <future>
#include <optional>
#include <utility>

namespace velmora {

template<typename T>
T run_task_blocking(AsyncRuntime& runtime, Task<T> task)
{
    std::promise<T> promise;
    auto future = promise.get_future();
    // Passed as parameters, not captures: the closure dies with this statement, while parameters
    // live in the coroutine's frame.
    spawn_task(runtime, [](Task<T> inner, std::promise<T>& out) -> Task<void> {
        out.set_value(co_await std::move(inner));
    }(std::move(task), promise));
    return future.get();
}

template<>
inline void run_task_blocking<void>(AsyncRuntime& runtime, Task<void> task)
{
    std::promise<void> promise;
    auto future = promise.get_future();
    spawn_task(runtime, [](Task<void> inner, std::promise<void>& out) -> Task<void> {
        co_await std::move(inner);
        out.set_value();
    }(std::move(task), promise));
    future.get();
}

}

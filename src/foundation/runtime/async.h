#pragma once
// Coroutines on the async runtime: the task type of asynchronous operations and the early-return helpers
// for their results. Awaiting never blocks a worker thread; blocking I/O belongs on a thread of its own.

#include "foundation/result.h"
#include "foundation/runtime/async_runtime.h"

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <exception>

namespace velmora {

template<typename T>
using Task = asio::awaitable<T>;

// Starts a coroutine on the runtime; nobody waits for it. It must not throw: errors are values, so an
// exception escaping it is a bug and ends the program through the panic path.
void spawn_task(AsyncRuntime& runtime, Task<void> task);

// Runs a task to its end from a thread that is not a runtime worker (tests, tools) and hands back its value.
template<typename T>
T run_task_blocking(AsyncRuntime& runtime, Task<T> task);

}

#define VELMORA_CO_TRY_CAT2(a, b) a##b
#define VELMORA_CO_TRY_CAT(a, b) VELMORA_CO_TRY_CAT2(a, b)

// TRY for coroutines. GCC can't compile co_return inside a statement expression, so these are statements:
//     CO_TRY_ASSIGN(auto session, co_await open(...));
//     CO_TRY_VOID(co_await close(...));
#define CO_TRY_ASSIGN(declaration, expression)                                                              \
    auto VELMORA_CO_TRY_CAT(_velmora_co_try_, __LINE__) = (expression);                                      \
    if (VELMORA_CO_TRY_CAT(_velmora_co_try_, __LINE__).is_error())                                           \
        co_return VELMORA_CO_TRY_CAT(_velmora_co_try_, __LINE__).release_error();                            \
    declaration = VELMORA_CO_TRY_CAT(_velmora_co_try_, __LINE__).release_value()

#define CO_TRY_VOID(expression)                                                                              \
    do {                                                                                                     \
        auto _velmora_co_try_void = (expression);                                                            \
        if (_velmora_co_try_void.is_error())                                                                 \
            co_return _velmora_co_try_void.release_error();                                                  \
    } while (false)

#include "foundation/runtime/async_impl.h"

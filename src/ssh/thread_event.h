#pragma once
// A one-shot event that a plain thread fires and coroutines on the async runtime wait for, without blocking a
// worker: each waiter is resumed on its own executor.

#include "foundation/runtime/async.h"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace velmora {

class ThreadEvent {
public:
    // Resumes every waiter; later waiters pass straight through. Firing twice changes nothing.
    void fire()
    {
        std::vector<std::function<void()>> waiters;
        {
            std::lock_guard guard(m_mutex);
            if (m_fired)
                return;
            m_fired = true;
            waiters.swap(m_waiters);
        }
        for (auto& resume : waiters)
            resume();
    }

    Task<void> wait()
    {
        co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
            [this](auto handler) {
                auto executor = asio::get_associated_executor(handler);
                // The handler can only be moved; the waiter list needs a copyable callable.
                auto shared = std::make_shared<decltype(handler)>(std::move(handler));
                auto resume = [shared, executor] { asio::post(executor, std::move(*shared)); };
                std::unique_lock guard(m_mutex);
                if (m_fired) {
                    guard.unlock();
                    resume();
                    return;
                }
                m_waiters.emplace_back(std::move(resume));
            },
            asio::use_awaitable);
    }

private:
    std::mutex m_mutex;
    bool m_fired { false };
    std::vector<std::function<void()>> m_waiters;
};

}

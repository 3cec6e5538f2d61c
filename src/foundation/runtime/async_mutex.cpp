/*
 * Grants a free mutex at once and otherwise queues the coroutine's completion handler, which the
 * holder's unlock posts to that coroutine's executor. m_state guards only the flag and the queue
 * and is not held while a coroutine is suspended.
 */
#include "foundation/runtime/async_mutex.h"

#include <asio/async_result.hpp>
#include <asio/post.hpp>

#include <memory>

namespace velmora {

AsyncLock& AsyncLock::operator=(AsyncLock&& other) noexcept
{
    if (this != &other) {
        if (m_mutex)
            m_mutex->unlock();
        m_mutex = std::exchange(other.m_mutex, nullptr);
    }
    return *this;
}

AsyncLock::~AsyncLock()
{
    if (m_mutex)
        m_mutex->unlock();
}

Task<AsyncLock> AsyncMutex::lock()
{
    {
        std::lock_guard guard(m_state);
        if (!m_locked) {
            m_locked = true;
            co_return AsyncLock(*this);
        }
    }
    // Ownership passes straight from the unlocking holder to this waiter, so nobody can barge in between.
    co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
        [this](auto handler) {
            // Read before the handler is moved from below.
            auto executor = asio::get_associated_executor(handler);
            // The handler can only be moved; the waiter list needs a copyable callable.
            auto shared = std::make_shared<decltype(handler)>(std::move(handler));
            auto resume = [shared, executor] { asio::post(executor, std::move(*shared)); };
            std::unique_lock guard(m_state);
            // The holder may have unlocked since the first check; queueing without looking again
            // could leave this waiter with nobody to wake it.
            if (!m_locked) {
                m_locked = true;
                guard.unlock();
                resume();
                return;
            }
            m_waiters.emplace_back(std::move(resume));
        },
        asio::use_awaitable);
    co_return AsyncLock(*this);
}

void AsyncMutex::unlock()
{
    std::function<void()> next;
    {
        std::lock_guard guard(m_state);
        if (m_waiters.empty()) {
            m_locked = false;
            return;
        }
        // m_locked stays true here, so a newcomer calling lock() queues behind the waiter being
        // resumed.
        next = std::move(m_waiters.front());
        m_waiters.pop_front();
    }
    next();
}

}

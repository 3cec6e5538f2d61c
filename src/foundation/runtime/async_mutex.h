#pragma once
// A mutex for coroutines: waiting for it suspends the coroutine instead of blocking a worker thread, so it may
// be held across awaited I/O (the OAuth 2 token fetch holds one across its HTTP requests).

#include "foundation/runtime/async.h"

#include <deque>
#include <functional>
#include <mutex>

namespace velmora {

class AsyncMutex;

// Holds the mutex until destroyed or moved from; the next waiter, if any, then resumes on its own executor.
class AsyncLock {
public:
    AsyncLock() = default;
    explicit AsyncLock(AsyncMutex& mutex) : m_mutex(&mutex) { }
    AsyncLock(AsyncLock&& other) noexcept : m_mutex(std::exchange(other.m_mutex, nullptr)) { }
    AsyncLock& operator=(AsyncLock&& other) noexcept;
    AsyncLock(AsyncLock const&) = delete;
    AsyncLock& operator=(AsyncLock const&) = delete;
    ~AsyncLock();

    bool owns_lock() const { return m_mutex != nullptr; }

private:
    AsyncMutex* m_mutex { nullptr };
};

class AsyncMutex {
public:
    AsyncMutex() = default;
    AsyncMutex(AsyncMutex const&) = delete;
    AsyncMutex& operator=(AsyncMutex const&) = delete;

    // Waiters get the mutex in the order they asked for it.
    Task<AsyncLock> lock();

private:
    friend class AsyncLock;
    void unlock();

    std::mutex m_state;
    bool m_locked { false };
    std::deque<std::function<void()>> m_waiters;
};

}

#pragma once
// Completes an asio handler at most once, from whichever thread comes first, on the handler's own executor
// (or `fallback` when it has none); whoever comes second finds nothing. The executor counts the handler as
// outstanding work until then, so its runtime doesn't run out of work while a blocking thread or a wake-up
// still owes the answer.

#include <asio/associated_executor.hpp>
#include <asio/execution/outstanding_work.hpp>
#include <asio/post.hpp>
#include <asio/prefer.hpp>
#include <asio/system_executor.hpp>

#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

namespace velmora {

template<typename Handler, typename Fallback, typename... Values>
class OnceCompletion {
public:
    explicit OnceCompletion(Handler handler, Fallback const& fallback = Fallback())
        : m_executor(asio::get_associated_executor(handler, fallback))
    {
        auto work = asio::prefer(m_executor, asio::execution::outstanding_work.tracked);
        m_pending.emplace(Pending { std::move(handler), std::move(work) });
    }

    void complete(Values... values)
    {
        std::optional<Pending> taken;
        {
            std::lock_guard guard(m_lock);
            if (m_pending) {
                taken.emplace(std::move(*m_pending));
                m_pending.reset();
            }
        }
        if (!taken)
            return;
        asio::post(m_executor, [taken = std::move(*taken), values = std::make_tuple(std::move(values)...)]() mutable {
            std::apply([&](auto&... args) { std::move(taken.handler)(std::move(args)...); }, values);
        });
    }

    // At the program's exit the handler's runtime may already be gone: it is neither completed nor destroyed.
    void abandon()
    {
        std::lock_guard guard(m_lock);
        if (m_pending)
            new std::optional<Pending>(std::move(m_pending));
        m_pending.reset();
    }

private:
    using Executor = asio::associated_executor_t<Handler, Fallback>;
    struct Pending {
        Handler handler;
        std::decay_t<decltype(asio::prefer(std::declval<Executor>(), asio::execution::outstanding_work.tracked))> work;
    };

    Executor m_executor;
    std::mutex m_lock;
    std::optional<Pending> m_pending;
};

}

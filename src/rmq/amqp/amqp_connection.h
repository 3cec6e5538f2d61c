#pragma once
// AMQP 0-9-1 access for the message operations: the session's parameters or the refusal when AMQP is off, and
// one open connection per operation. rabbitmq-c blocks, so each connection lives on a thread of its own and
// coroutines await the jobs they hand it; the rabbitmq-c state is touched only on that thread.

#include "foundation/result.h"
#include "foundation/runtime/async.h"
#include "foundation/runtime/once_completion.h"
#include "rmq/amqp/amqp_params.h"
#include "rmq/broker_session.h"

#include <amqp.h>

#include <asio/associated_cancellation_slot.hpp>
#include <asio/async_result.hpp>
#include <asio/system_executor.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora {

// The session's AMQP parameters, or InvalidInput when the session has none (AMQP off, or its tunnel failed).
Task<Result<AmqpParams>> require_amqp(BrokerSession& session);

// The connection's URI as the broker's operators know it: "amqp[s]://user:password@host:port/vhost?heartbeat=30&
// connection_timeout=8000", or without user information and with auth_mechanism=external for a certificate login.
// User, password and virtual host are percent-encoded byte by byte; an IPv6 literal host is bracketed. The
// connect hands these parts to the client as they are instead of through its URL parser.
std::string amqp_uri(AmqpParams const& params, std::string_view vhost);

enum class AmqpCloseScope {
    // Every channel still open, in the order opened, then the connection.
    ChannelsAndConnection,
    // Only the connection; its channels go with it (the close after a failure).
    ConnectionOnly,
};

// The connection as its own thread sees it; jobs get it by reference and must not keep it.
class AmqpWire {
public:
    amqp_connection_state_t state() const { return m_state; }

    // Socket (TCP or TLS) and AMQP handshake; the failure is the client's own text. The handshake's own time-out
    // reaches a little past `deadline`, so a caller racing the deadline sees it first.
    Result<void, std::string> open(AmqpParams const& params, std::string const& vhost, std::chrono::steady_clock::time_point deadline);

    // channel.open; the channel is remembered for the closing.
    Result<void> open_channel(amqp_channel_t channel);
    // channel.close with 200 "done", errors ignored.
    void close_channel(amqp_channel_t channel);
    // Sends our own close methods (200 "done") for the scope, ignoring their errors, then frees the state. A
    // second call does nothing.
    void close(AmqpCloseScope scope);

    // The `Amqp` error for a failed call's reply on `channel`, as the client words it. A close sent by the broker
    // is answered with close-ok, and what it closed is no longer closed again.
    AppError failure(amqp_rpc_reply_t const& reply, amqp_channel_t channel);

    // The program is exiting: a job's answer is no longer delivered.
    bool exiting() const { return m_exiting.load(); }

private:
    friend class AmqpWorker;

    // For the program's exit, from another thread: shuts the socket's reading side, so a job waiting for the
    // broker returns at once (the close can still be sent).
    void interrupt_reads();
    // For the program's exit: the close waits a short time for the broker's answers.
    void shorten_waits();

    amqp_connection_state_t m_state { nullptr };
    // The open connection's socket, for interrupt_reads; -1 while none is open.
    std::mutex m_socket_lock;
    int m_socket { -1 };
    std::atomic<bool> m_exiting { false };
    std::vector<amqp_channel_t> m_channels;
    // The broker closed the connection: only the socket is left to free.
    bool m_connection_gone { false };
    // The TLS name sent and checked instead of the host; the TLS context points at it for the connection's life.
    std::string m_tls_server_name;
};

// The thread of one connection and its queue of jobs, run in order. Jobs submitted after stop() are dropped.
// The thread belongs to the program's exit-owned threads: at the exit the jobs not started are dropped, a job
// waiting for the broker is cut short and the connection is closed with short waits.
class AmqpWorker {
public:
    // Io error when no thread can be made.
    static Result<std::shared_ptr<AmqpWorker>> start();

    void submit(std::function<void(AmqpWire&)> job);
    // Lets the thread end once the queued jobs have run; the wire is closed (connection only) if a job left it
    // open. Never waits.
    void stop();

private:
    AmqpWorker() = default;
    void loop();
    // The program is exiting: like stop(), but the queued jobs are not run and a running one is cut short.
    void stop_at_exit();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void(AmqpWire&)>> m_jobs;
    bool m_stopping { false };
    bool m_exiting { false };
    bool m_running_job { false };
    AmqpWire m_wire;
};

namespace detail {

// Runs `job` on the worker's thread; completes with its value, or with nothing when the wait is cancelled
// through its cancellation slot first (a parallel group's losing branch). The job itself runs on regardless:
// it must end on its own (short frame time-outs, a cancel flag, a deadline). A handler without an executor of its
// own (a parallel group's branch) is completed on `fallback`: the system executor would still be touching the
// awaiting runtime after that runtime is gone.
template<typename R, typename Job, typename CompletionToken, typename Fallback = asio::system_executor>
auto run_on_worker(std::shared_ptr<AmqpWorker> worker, Job job, CompletionToken&& token, Fallback fallback = {})
{
    return asio::async_initiate<CompletionToken, void(std::optional<R>)>(
        [worker = std::move(worker), fallback](auto handler, Job job) mutable {
            auto slot = asio::get_associated_cancellation_slot(handler);
            auto once = std::make_shared<OnceCompletion<decltype(handler), Fallback, std::optional<R>>>(std::move(handler), fallback);
            if (slot.is_connected())
                slot.assign([once](asio::cancellation_type) { once->complete(std::nullopt); });
            auto shared_job = std::make_shared<Job>(std::move(job));
            worker->submit([once, shared_job](AmqpWire& wire) {
                auto value = (*shared_job)(wire);
                if (wire.exiting())
                    once->abandon();
                else
                    once->complete(std::optional<R>(std::move(value)));
            });
        },
        token, std::move(job));
}

}

// One open AMQP connection, owned by one operation. Destroying it without close() still sends the polite close
// (open channels, then the connection, 200 "done") from its own thread; neither ever blocks the caller.
class AmqpConnection {
public:
    explicit AmqpConnection(std::shared_ptr<AmqpWorker> worker)
        : m_worker(std::move(worker))
    {
    }
    ~AmqpConnection();

    AmqpConnection(AmqpConnection const&) = delete;
    AmqpConnection& operator=(AmqpConnection const&) = delete;

    // Runs `job(AmqpWire&)` on the connection's thread and answers its value. The job should be bounded; a job
    // that waits for deliveries polls a CancelToken between short frame time-outs.
    template<typename Job>
    auto run(Job job) -> Task<std::invoke_result_t<Job&, AmqpWire&>>
    {
        using R = std::invoke_result_t<Job&, AmqpWire&>;
        // A named operation: GCC 12 destroys temporaries built inside a co_await expression twice.
        auto operation = detail::run_on_worker<R>(m_worker, std::move(job), asio::use_awaitable);
        auto value = co_await std::move(operation);
        co_return std::move(*value);
    }

    // The same as an asio operation (signature void(std::optional<R>)), for racing in a parallel group; a
    // cancelled wait answers nothing while the job finishes on its thread.
    template<typename Job, typename CompletionToken>
    auto async_run(Job job, CompletionToken&& token)
    {
        using R = std::invoke_result_t<Job&, AmqpWire&>;
        return detail::run_on_worker<R>(m_worker, std::move(job), std::forward<CompletionToken>(token));
    }

    // Sends the close methods for the scope (200 "done", errors ignored) and waits for them on the connection's thread.
    Task<void> close(AmqpCloseScope scope = AmqpCloseScope::ChannelsAndConnection);

private:
    std::shared_ptr<AmqpWorker> m_worker;
};

// Opens a connection to `vhost`: TCP (or TLS with the parameters' roots, identity and server name), the AMQP
// handshake with connection_name "Velmora", heartbeat 30 s, PLAIN or EXTERNAL, all under a deadline of 10 s.
// Failures are `Amqp`: "can't open {host}:{port} ({client's text})" or "{host}:{port} didn't answer in time".
Task<Result<std::unique_ptr<AmqpConnection>>> amqp_connect(AmqpParams params, std::string vhost);

// The whole connect's deadline, and the client's own time-out for reaching the socket.
inline constexpr std::chrono::seconds amqp_connect_deadline { 10 };
inline constexpr std::chrono::milliseconds amqp_socket_timeout { 8000 };
inline constexpr int amqp_heartbeat_seconds = 30;

}

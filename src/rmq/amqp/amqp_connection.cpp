#include "rmq/amqp/amqp_connection.h"

#include "foundation/encoding/percent.h"
#include "foundation/panic.h"
#include "foundation/runtime/exit_owned_threads.h"
#include "rmq/amqp/amqp_bytes.h"

#include <amqp_ssl_socket.h>
#include <amqp_tcp_socket.h>

#include <asio/experimental/deferred.hpp>
#include <asio/experimental/parallel_group.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fmt/format.h>

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <thread>

// GCC 12 pairs asio's coroutine-frame allocation with the wrong deallocation once enough coroutines are
// inlined into one file and warns (-Wmismatched-new-delete); asio allocates and frees frames with its own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace velmora {

namespace {

constexpr std::string_view amqp_off_text
    = "This needs AMQP access, which is off for this connection. Turn it on in the connection's Advanced settings.";
constexpr std::string_view product_name = "Velmora";
constexpr int frame_max = 131072;
// RPCs after the handshake (channel open, qos, consume, close) give up after this long instead of hanging.
constexpr std::chrono::seconds rpc_timeout { 10 };
// At the program's exit the close waits this long for each answer, well inside the exit's bound.
constexpr std::chrono::milliseconds exit_rpc_timeout { 500 };

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using BioPointer = std::unique_ptr<BIO, BioFree>;
using X509Pointer = std::unique_ptr<X509, X509Free>;
using PkeyPointer = std::unique_ptr<EVP_PKEY, PkeyFree>;

BioPointer memory_bio(std::string const& text)
{
    return BioPointer(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

// Every certificate of a PEM text, in order.
std::vector<X509Pointer> read_certificates(std::string const& pem)
{
    std::vector<X509Pointer> certificates;
    auto bio = memory_bio(pem);
    while (bio) {
        X509Pointer certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
        if (!certificate)
            break;
        certificates.push_back(std::move(certificate));
    }
    return certificates;
}

// The SSL_CTX slot that holds the TLS name to send (a std::string owned by the connection's wire).
int server_name_index()
{
    static int const index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// rabbitmq-c sends the host it connects to as the server name; behind a tunnel that is 127.0.0.1, so the name
// is replaced as the handshake starts, before the client hello is written.
void send_server_name(SSL const* ssl, int where, int)
{
    if ((where & SSL_CB_HANDSHAKE_START) == 0)
        return;
    auto const* name = static_cast<std::string const*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), server_name_index()));
    if (name)
        SSL_set_tlsext_host_name(const_cast<SSL*>(ssl), name->c_str());
}

// Roots: the system's, plus the parameters' CA certificates. rabbitmq-c's own CA setter only reads files, so
// the PEM texts go into the context's store directly.
Result<void, std::string> configure_tls(amqp_socket_t* socket, AmqpParams const& params, std::string const* server_name)
{
    auto* context = static_cast<SSL_CTX*>(amqp_ssl_socket_get_context(socket));
    if (context == nullptr)
        return std::string("no TLS context");
    SSL_CTX_set_default_verify_paths(context);
    if (params.ca_certificates) {
        auto roots = read_certificates(*params.ca_certificates);
        if (roots.empty())
            return std::string("the CA certificates aren't PEM");
        for (auto const& root : roots)
            X509_STORE_add_cert(SSL_CTX_get_cert_store(context), root.get());
    }
    if (params.client_identity) {
        auto chain = read_certificates(params.client_identity->first);
        auto key_bio = memory_bio(params.client_identity->second);
        PkeyPointer key(key_bio ? PEM_read_bio_PrivateKey(key_bio.get(), nullptr, nullptr, nullptr) : nullptr);
        bool usable = !chain.empty() && key && SSL_CTX_use_certificate(context, chain.front().get()) == 1;
        for (std::size_t index = 1; usable && index < chain.size(); ++index)
            usable = SSL_CTX_add1_chain_cert(context, chain[index].get()) == 1;
        usable = usable && SSL_CTX_use_PrivateKey(context, key.get()) == 1 && SSL_CTX_check_private_key(context) == 1;
        if (!usable)
            return std::string("the client certificate or key isn't usable");
    }
    amqp_ssl_socket_set_verify_peer(socket, 1);
    if (!server_name) {
        amqp_ssl_socket_set_verify_hostname(socket, 1);
        return {};
    }
    // The certificate is checked against the broker's name by OpenSSL's own verification instead.
    amqp_ssl_socket_set_verify_hostname(socket, 0);
    auto* verify = SSL_CTX_get0_param(context);
    X509_VERIFY_PARAM_set_hostflags(verify, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (X509_VERIFY_PARAM_set1_host(verify, server_name->data(), server_name->size()) != 1)
        return std::string("the TLS server name isn't usable");
    SSL_CTX_set_ex_data(context, server_name_index(), const_cast<std::string*>(server_name));
    SSL_CTX_set_info_callback(context, &send_server_name);
    return {};
}

// rabbitmq-c 0.11 fails EXTERNAL with an empty identity; the broker takes the name from the certificate anyway,
// so send the certificate's common name (or the user name).
std::string external_identity(AmqpParams const& params)
{
    if (params.client_identity) {
        auto chain = read_certificates(params.client_identity->first);
        if (!chain.empty()) {
            char name[256] {};
            int const length = X509_NAME_get_text_by_NID(X509_get_subject_name(chain.front().get()), NID_commonName, name, sizeof name);
            if (length > 0)
                return std::string(name, static_cast<std::size_t>(length));
        }
    }
    return params.user.empty() ? std::string(product_name) : params.user;
}

}

Task<Result<AmqpParams>> require_amqp(BrokerSession& session)
{
    CO_TRY_ASSIGN(auto params, co_await amqp_params(session));
    if (!params)
        co_return AppError::invalid_input(std::string(amqp_off_text));
    co_return std::move(*params);
}

std::string amqp_uri(AmqpParams const& params, std::string_view vhost)
{
    auto const scheme = params.tls ? "amqps" : "amqp";
    auto const host = params.host.find(':') != std::string::npos ? fmt::format("[{}]", params.host) : params.host;
    if (params.external_login)
        return fmt::format("{}://{}:{}/{}?auth_mechanism=external&heartbeat={}&connection_timeout={}", scheme, host, params.port, percent_encode(vhost),
            amqp_heartbeat_seconds, amqp_socket_timeout.count());
    return fmt::format("{}://{}:{}@{}:{}/{}?heartbeat={}&connection_timeout={}", scheme, percent_encode(params.user), percent_encode(params.password), host,
        params.port, percent_encode(vhost), amqp_heartbeat_seconds, amqp_socket_timeout.count());
}

Result<void, std::string> AmqpWire::open(AmqpParams const& params, std::string const& vhost, std::chrono::steady_clock::time_point deadline)
{
    // The URI's parts go to the client directly: rabbitmq-c reads no query parameters, and its URL parser
    // refuses every percent-encoded byte above 0x7F, so a user, password or virtual host that isn't ASCII
    // would never get through amqp_parse_url.
    m_state = amqp_new_connection();
    if (m_state == nullptr)
        return std::string(amqp_error_string2(AMQP_STATUS_NO_MEMORY));
    auto fail = [this](std::string text) -> Result<void, std::string> {
        amqp_destroy_connection(m_state);
        m_state = nullptr;
        return text;
    };

    amqp_socket_t* socket = params.tls ? amqp_ssl_socket_new(m_state) : amqp_tcp_socket_new(m_state);
    if (socket == nullptr)
        return fail(amqp_error_string2(AMQP_STATUS_NO_MEMORY));
    if (params.tls) {
        if (params.tls_server_name)
            m_tls_server_name = *params.tls_server_name;
        auto configured = configure_tls(socket, params, params.tls_server_name ? &m_tls_server_name : nullptr);
        if (configured.is_error())
            return fail(configured.release_error());
    }

    auto const remaining = [&] { return deadline - std::chrono::steady_clock::now(); };
    auto socket_time = amqp_timeval(std::min<std::chrono::steady_clock::duration>(amqp_socket_timeout, remaining()));
    if (int status = amqp_socket_open_noblock(socket, params.host.c_str(), params.port, &socket_time); status != AMQP_STATUS_OK)
        return fail(amqp_error_string2(status));

    // Past the caller's deadline on purpose: the caller's own timer answers first, and this thread still ends.
    auto handshake_time = amqp_timeval(remaining() + std::chrono::seconds(1));
    amqp_set_handshake_timeout(m_state, &handshake_time);

    amqp_table_entry_t property { amqp_bytes_view("connection_name"), {} };
    property.value.kind = AMQP_FIELD_KIND_UTF8;
    property.value.value.bytes = amqp_bytes_view(product_name);
    amqp_table_t properties { 1, &property };
    auto const identity = params.external_login ? external_identity(params) : std::string();
    auto const reply = params.external_login
        ? amqp_login_with_properties(m_state, vhost.c_str(), 0, frame_max, amqp_heartbeat_seconds, &properties, AMQP_SASL_METHOD_EXTERNAL, identity.c_str())
        : amqp_login_with_properties(
              m_state, vhost.c_str(), 0, frame_max, amqp_heartbeat_seconds, &properties, AMQP_SASL_METHOD_PLAIN, params.user.c_str(), params.password.c_str());
    if (reply.reply_type != AMQP_RESPONSE_NORMAL) {
        auto text = failure(reply, 0).text();
        return fail(std::move(text));
    }
    auto rpc_time = amqp_timeval(rpc_timeout);
    amqp_set_rpc_timeout(m_state, &rpc_time);
    std::lock_guard guard(m_socket_lock);
    m_socket = amqp_get_sockfd(m_state);
    return {};
}

void AmqpWire::interrupt_reads()
{
    m_exiting = true;
    std::lock_guard guard(m_socket_lock);
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RD);
}

void AmqpWire::shorten_waits()
{
    if (!m_state)
        return;
    auto exit_time = amqp_timeval(exit_rpc_timeout);
    amqp_set_rpc_timeout(m_state, &exit_time);
}

Result<void> AmqpWire::open_channel(amqp_channel_t channel)
{
    amqp_channel_open(m_state, channel);
    auto const reply = amqp_get_rpc_reply(m_state);
    if (reply.reply_type != AMQP_RESPONSE_NORMAL)
        return failure(reply, channel);
    m_channels.push_back(channel);
    return {};
}

void AmqpWire::close_channel(amqp_channel_t channel)
{
    if (!m_state || std::find(m_channels.begin(), m_channels.end(), channel) == m_channels.end())
        return;
    std::erase(m_channels, channel);
    amqp_channel_close_t close {};
    close.reply_code = AMQP_REPLY_SUCCESS;
    close.reply_text = amqp_bytes_view("done");
    amqp_method_number_t expected[] = { AMQP_CHANNEL_CLOSE_OK_METHOD, 0 };
    amqp_simple_rpc(m_state, channel, AMQP_CHANNEL_CLOSE_METHOD, expected, &close);
}

void AmqpWire::close(AmqpCloseScope scope)
{
    if (!m_state)
        return;
    if (!m_connection_gone) {
        if (scope == AmqpCloseScope::ChannelsAndConnection) {
            auto const channels = m_channels;
            for (auto channel : channels)
                close_channel(channel);
        }
        amqp_connection_close_t close {};
        close.reply_code = AMQP_REPLY_SUCCESS;
        close.reply_text = amqp_bytes_view("done");
        amqp_method_number_t expected[] = { AMQP_CONNECTION_CLOSE_OK_METHOD, 0 };
        amqp_simple_rpc(m_state, 0, AMQP_CONNECTION_CLOSE_METHOD, expected, &close);
    }
    {
        std::lock_guard guard(m_socket_lock);
        m_socket = -1;
    }
    amqp_destroy_connection(m_state);
    m_state = nullptr;
    m_channels.clear();
}

AppError AmqpWire::failure(amqp_rpc_reply_t const& reply, amqp_channel_t channel)
{
    switch (reply.reply_type) {
    case AMQP_RESPONSE_NORMAL:
        return AppError::amqp("no error");
    case AMQP_RESPONSE_NONE:
        return AppError::amqp("missing RPC reply type");
    case AMQP_RESPONSE_LIBRARY_EXCEPTION:
        return AppError::amqp(amqp_error_string2(reply.library_error));
    case AMQP_RESPONSE_SERVER_EXCEPTION:
        break;
    }
    if (reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
        auto const* close = static_cast<amqp_connection_close_t const*>(reply.reply.decoded);
        auto text = fmt::format("server connection error {}: {}", close->reply_code, amqp_text(close->reply_text));
        if (m_state) {
            amqp_connection_close_ok_t ok {};
            amqp_send_method(m_state, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &ok);
        }
        m_connection_gone = true;
        m_channels.clear();
        return AppError::amqp(std::move(text));
    }
    if (reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD) {
        auto const* close = static_cast<amqp_channel_close_t const*>(reply.reply.decoded);
        auto text = fmt::format("server channel error {}: {}", close->reply_code, amqp_text(close->reply_text));
        if (m_state) {
            amqp_channel_close_ok_t ok {};
            amqp_send_method(m_state, channel, AMQP_CHANNEL_CLOSE_OK_METHOD, &ok);
        }
        std::erase(m_channels, channel);
        return AppError::amqp(std::move(text));
    }
    return AppError::amqp(fmt::format("unexpected server method {:#010x}", reply.reply.id));
}

Result<std::shared_ptr<AmqpWorker>> AmqpWorker::start()
{
    auto worker = std::shared_ptr<AmqpWorker>(new AmqpWorker());
    // The thread keeps its worker alive and ends by itself after stop(); only the program's exit waits for it,
    // so no caller does.
    auto started = ExitOwnedThreads::instance().start([worker](ExitOwnedThreads::Slot& slot) {
        set_current_thread_name("amqp");
        slot.on_exit([worker] { worker->stop_at_exit(); });
        worker->loop();
    });
    if (started.is_error())
        return started.release_error();
    return worker;
}

void AmqpWorker::submit(std::function<void(AmqpWire&)> job)
{
    {
        std::lock_guard guard(m_lock);
        if (m_stopping)
            return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void AmqpWorker::stop()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_wake.notify_one();
}

void AmqpWorker::stop_at_exit()
{
    bool running;
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
        m_exiting = true;
        running = m_running_job;
    }
    m_wake.notify_one();
    // A running job's answer is not delivered any more; one waiting for the broker returns at once.
    if (running)
        m_wire.interrupt_reads();
}

void AmqpWorker::loop()
{
    bool exiting = false;
    while (true) {
        std::function<void(AmqpWire&)> job;
        {
            std::unique_lock lock(m_lock);
            m_running_job = false;
            m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
            exiting = m_exiting;
            if (exiting || m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_running_job = true;
        }
        job(m_wire);
    }
    if (exiting) {
        // The jobs not run hold their awaiting coroutines, whose runtime may already be gone: they are let go
        // unrun and never destroyed.
        std::lock_guard guard(m_lock);
        new std::deque<std::function<void(AmqpWire&)>>(std::move(m_jobs));
        m_wire.shorten_waits();
    }
    m_wire.close(AmqpCloseScope::ConnectionOnly);
}

AmqpConnection::~AmqpConnection()
{
    m_worker->submit([](AmqpWire& wire) { wire.close(AmqpCloseScope::ChannelsAndConnection); });
    m_worker->stop();
}

Task<void> AmqpConnection::close(AmqpCloseScope scope)
{
    auto job = [scope](AmqpWire& wire) {
        wire.close(scope);
        return true;
    };
    co_await run(std::move(job));
}

Task<Result<std::unique_ptr<AmqpConnection>>> amqp_connect(AmqpParams params, std::string vhost)
{
    auto const deadline = std::chrono::steady_clock::now() + amqp_connect_deadline;
    auto const host = params.host;
    auto const port = params.port;
    CO_TRY_ASSIGN(auto worker, AmqpWorker::start());
    auto executor = co_await asio::this_coro::executor;
    asio::steady_timer timer(executor, deadline);
    auto job = [params = std::move(params), vhost = std::move(vhost), deadline](AmqpWire& wire) { return wire.open(params, vhost, deadline); };
    // The connect is raced against the deadline; when the deadline wins, the connect is left to finish or fail
    // on its own thread, which then closes whatever it opened. Operations are named values: GCC 12 destroys
    // temporaries built inside a co_await expression twice.
    auto group = asio::experimental::make_parallel_group(
        detail::run_on_worker<Result<void, std::string>>(worker, std::move(job), asio::experimental::deferred, executor), timer.async_wait(asio::experimental::deferred));
    auto race = group.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
    auto raced = co_await std::move(race);
    auto opened = std::move(std::get<1>(raced));
    if (std::get<0>(raced)[0] != 0 || !opened) {
        worker->stop();
        co_return AppError::amqp(fmt::format("{}:{} didn't answer in time", host, port));
    }
    if (opened->is_error()) {
        worker->stop();
        co_return AppError::amqp(fmt::format("can't open {}:{} ({})", host, port, opened->error()));
    }
    co_return std::make_unique<AmqpConnection>(std::move(worker));
}

}

#include "commands/connection_test_command.h"

#include "foundation/failure_report.h"
#include "foundation/logging.h"
#include "foundation/system_random.h"
#include "foundation/url_credentials.h"
#include "profiles/prepare_profile.h"
#include "rmq/amqp/amqp_params.h"
#include "rmq/open_session.h"

#include <asio/co_spawn.hpp>
#include <asio/connect.hpp>
#include <asio/read.hpp>
#include <asio/ssl.hpp>
#include <asio/write.hpp>
#include <asio/detached.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <fmt/format.h>

#include <array>
#include <chrono>
#include <optional>

// GCC 12 pairs asio's coroutine-frame allocation with the wrong deallocation once enough coroutines are
// inlined into one file and warns (-Wmismatched-new-delete); asio allocates and frees frames with its own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace velmora {

namespace {

constexpr std::chrono::seconds probe_deadline { 4 };

// What a test that got as far as opening a session found.
struct TestOutcome {
    bool success { false };
    std::string message;
    std::optional<std::string> server_version;
    std::optional<std::string> cluster_name;
    std::optional<bool> amqp_reachable;
    std::string description;
};

JsonValue optional_text(std::optional<std::string> const& text)
{
    return text ? JsonValue(*text) : JsonValue();
}

JsonValue test_result(TestOutcome const& outcome)
{
    JsonObject result;
    result.set("success", outcome.success);
    result.set("message", outcome.message);
    result.set("serverVersion", optional_text(outcome.server_version));
    result.set("clusterName", optional_text(outcome.cluster_name));
    result.set("amqpReachable", outcome.amqp_reachable ? JsonValue(*outcome.amqp_reachable) : JsonValue());
    return result;
}

std::string success_message(ServerInfo const& server)
{
    if (server.cluster_name)
        return fmt::format("Connected to {} as {}", *server.cluster_name, server.user);
    return fmt::format("Connected as {}", server.user);
}

// The saved profile's secrets go under the temporary id first, so a field the form leaves empty still has them.
Result<void> copy_saved_secrets(SecretStore& secrets, std::string const& saved_id, std::string const& temporary_id)
{
    for (auto const kind : all_secret_kinds) {
        auto value = secrets.get(saved_id, kind);
        if (value.is_error())
            return AppError::secret(value.release_error().text);
        if (!value.value())
            continue;
        if (auto stored = secrets.set(temporary_id, kind, *value.value()); stored.is_error())
            return AppError::secret(stored.release_error().text);
    }
    return {};
}

Task<std::optional<bool>> probe_amqp(BrokerSession& session)
{
    auto params = co_await amqp_params(session);
    if (params.is_error() || !params.value())
        co_return std::nullopt;
    auto const& target = *params.value();
    // A tunnel's local end accepts whether or not the broker behind it answers: ask the broker itself.
    if (target.tls_server_name) {
        auto answered = co_await probe_amqp_protocol(target.host, target.port, target.tls, *target.tls_server_name);
        co_return answered;
    }
    auto reached = co_await probe_amqp_port(target.host, target.port);
    co_return reached;
}

Task<Result<TestOutcome>> run_test(AppState& state, ConnectionProfileInput input, std::optional<ConnectionProfile> const& saved, std::string const& temporary_id)
{
    if (saved)
        CO_TRY_VOID(copy_saved_secrets(*state.secret_store, saved->id, temporary_id));
    input.id = temporary_id;
    CO_TRY_ASSIGN(auto profile, prepare_profile(*state.connection_store, *state.secret_store, std::move(input)));
    profile.has_password = profile.has_password || (saved && saved->has_password);

    TestOutcome outcome;
    auto opened = co_await open_session(profile, *state.secret_store, *state.known_hosts);
    if (opened.is_error()) {
        outcome.message = opened.error().display();
    } else {
        auto const& [session, server] = opened.value();
        outcome.amqp_reachable = co_await probe_amqp(*session);
        co_await close_session(*session);
        outcome.success = true;
        outcome.message = success_message(server);
        outcome.server_version = server.server_version;
        outcome.cluster_name = server.cluster_name;
    }
    outcome.description = describe_connection(profile);
    co_return outcome;
}

// Everything of one probe lives on one strand, so the deadline and the connect attempt never touch the socket
// at the same time. The attempt may outlive the probe (a name lookup can't be cut short); it then finds the
// outcome settled and only lets go of its state.
struct Probe {
    explicit Probe(asio::any_io_executor const& strand)
        : resolver(strand)
        , socket(strand)
        , deadline(strand)
        , settled(strand)
    {
    }

    void settle(bool reached)
    {
        if (outcome)
            return;
        outcome = reached;
        std::error_code ignored;
        socket.close(ignored);
        resolver.cancel();
        deadline.cancel();
        settled.cancel();
    }

    asio::ip::tcp::resolver resolver;
    asio::ip::tcp::socket socket;
    asio::steady_timer deadline;
    asio::steady_timer settled;
    std::optional<bool> outcome;
};

Task<void> attempt_connection(std::shared_ptr<Probe> probe, std::string host, std::uint16_t port)
{
    std::error_code error;
    auto const service = std::to_string(port);
    auto const endpoints = co_await probe->resolver.async_resolve(host, service, asio::redirect_error(asio::use_awaitable, error));
    if (error || probe->outcome) {
        probe->settle(false);
        co_return;
    }
    co_await asio::async_connect(probe->socket, endpoints, asio::redirect_error(asio::use_awaitable, error));
    probe->settle(!error);
}

Task<bool> probe_on_strand(std::string host, std::uint16_t port)
{
    // The executor of this coroutine is the probe's strand.
    auto strand = co_await asio::this_coro::executor;
    auto probe = std::make_shared<Probe>(strand);
    probe->deadline.expires_after(probe_deadline);
    probe->deadline.async_wait([probe](std::error_code error) {
        if (!error)
            probe->settle(false);
    });
    probe->settled.expires_at(asio::steady_timer::time_point::max());
    asio::co_spawn(strand, attempt_connection(probe, std::move(host), port), asio::detached);
    if (!probe->outcome) {
        std::error_code ignored;
        co_await probe->settled.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }
    co_return probe->outcome.value_or(false);
}

// The AMQP exchange of one protocol probe, on one strand like the port probe: the deadline closes the socket,
// which ends whatever step is waiting.
struct ProtocolProbe {
    explicit ProtocolProbe(asio::any_io_executor const& strand)
        : tls_context(asio::ssl::context::tls_client)
        , stream(strand, tls_context)
        , deadline(strand)
    {
    }

    asio::ssl::context tls_context;
    asio::ssl::stream<asio::ip::tcp::socket> stream;
    asio::steady_timer deadline;
};

// The first bytes of the broker's connection.start: a method frame (type 1) on channel 0, a four-byte size,
// then class 10 (connection), method 10 (start).
bool is_connection_start(std::array<unsigned char, 11> const& frame)
{
    return frame[0] == 1 && frame[1] == 0 && frame[2] == 0 && frame[7] == 0 && frame[8] == 10 && frame[9] == 0 && frame[10] == 10;
}

Task<bool> exchange_protocol_header(std::shared_ptr<ProtocolProbe> probe, std::string host, std::uint16_t port, bool tls, std::string server_name)
{
    std::error_code error;
    auto& socket = probe->stream.next_layer();
    auto const address = asio::ip::make_address(host, error);
    if (error)
        co_return false;
    co_await socket.async_connect(asio::ip::tcp::endpoint(address, port), asio::redirect_error(asio::use_awaitable, error));
    if (error)
        co_return false;
    static constexpr char header[] = { 'A', 'M', 'Q', 'P', 0, 0, 9, 1 };
    std::array<unsigned char, 11> frame {};
    if (tls) {
        // Only that the broker speaks TLS here: the certificate is checked by the AMQP client that connects for real.
        probe->stream.set_verify_mode(asio::ssl::verify_none);
        SSL_set_tlsext_host_name(probe->stream.native_handle(), server_name.c_str());
        co_await probe->stream.async_handshake(asio::ssl::stream_base::client, asio::redirect_error(asio::use_awaitable, error));
        if (error)
            co_return false;
        co_await asio::async_write(probe->stream, asio::buffer(header), asio::redirect_error(asio::use_awaitable, error));
        if (error)
            co_return false;
        co_await asio::async_read(probe->stream, asio::buffer(frame), asio::redirect_error(asio::use_awaitable, error));
    } else {
        co_await asio::async_write(socket, asio::buffer(header), asio::redirect_error(asio::use_awaitable, error));
        if (error)
            co_return false;
        co_await asio::async_read(socket, asio::buffer(frame), asio::redirect_error(asio::use_awaitable, error));
    }
    co_return !error && is_connection_start(frame);
}

Task<bool> protocol_probe_on_strand(std::string host, std::uint16_t port, bool tls, std::string server_name)
{
    auto strand = co_await asio::this_coro::executor;
    auto probe = std::make_shared<ProtocolProbe>(strand);
    probe->deadline.expires_after(probe_deadline);
    probe->deadline.async_wait([probe](std::error_code error) {
        if (error)
            return;
        std::error_code ignored;
        probe->stream.next_layer().close(ignored);
    });
    auto answered = co_await exchange_protocol_header(probe, std::move(host), port, tls, std::move(server_name));
    probe->deadline.cancel();
    std::error_code ignored;
    probe->stream.next_layer().close(ignored);
    co_return answered;
}

}

Task<bool> probe_amqp_protocol(std::string host, std::uint16_t port, bool tls, std::string server_name)
{
    auto executor = co_await asio::this_coro::executor;
    auto strand = asio::make_strand(executor);
    auto probe = protocol_probe_on_strand(std::move(host), port, tls, std::move(server_name));
    auto answered = co_await asio::co_spawn(strand, std::move(probe), asio::use_awaitable);
    co_return answered;
}

Task<bool> probe_amqp_port(std::string host, std::uint16_t port)
{
    auto executor = co_await asio::this_coro::executor;
    auto strand = asio::make_strand(executor);
    auto probe = probe_on_strand(std::move(host), port);
    auto reached = co_await asio::co_spawn(strand, std::move(probe), asio::use_awaitable);
    co_return reached;
}

Task<Result<JsonValue>> test_connection(AppState& state, ConnectionProfileInput input)
{
    std::optional<ConnectionProfile> saved;
    if (input.id && !input.id->empty()) {
        if (auto found = state.connection_store->get_profile(*input.id); !found.is_error())
            saved = found.release_value();
    }
    auto const temporary_id = "connection-test-" + new_uuid_v4();
    auto const label = fmt::format("\"{}\" ({})", input.name, saved ? saved->id : std::string("unsaved"));
    auto const start = std::chrono::steady_clock::now();

    auto outcome = co_await run_test(state, std::move(input), saved, temporary_id);
    // Whatever happened, no secret may outlive the test; a failure to remove them changes nothing of the answer.
    (void)state.secret_store->delete_all(temporary_id);
    auto const milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();

    if (outcome.is_error()) {
        log_failure_line(fmt::format("testing connection {}", label), outcome.error());
        co_return outcome.release_error();
    }
    auto const& result = outcome.value();
    if (result.success) {
        log_info(log_target::commands, "connection test of {} at {} succeeded in {} ms; server {}", label, result.description, milliseconds,
            result.server_version.value_or("version unknown"));
    } else {
        log_warn(log_target::commands, "connection test of {} at {} failed after {} ms: {}", label, result.description, milliseconds,
            mask_url_credentials(result.message));
    }
    co_return test_result(result);
}

}

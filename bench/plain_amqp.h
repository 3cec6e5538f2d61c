#pragma once
// The benchmarks' own rabbitmq-c connections to the test broker: the reference loops and the set-up around them.

#include "peers_env.h"
#include "rmq/amqp/amqp_bytes.h"

#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <fmt/format.h>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace velmora::bench {

struct Broker {
    std::string host;
    std::uint16_t port { 0 };
    std::uint16_t http_port { 0 };
    std::string user;
    std::string password;
};

// The broker's address and admin login from the peers' env file; nothing when one is missing.
inline std::optional<Broker> read_broker(char const* path)
{
    auto found = read_peers_env(path,
        { "VELMORA_BROKER_HOST", "VELMORA_BROKER_AMQP_PORT", "VELMORA_BROKER_HTTP_PORT", "VELMORA_BROKER_ADMIN_USER", "VELMORA_BROKER_ADMIN_PASSWORD" });
    if (!found)
        return std::nullopt;
    auto& values = *found;
    return Broker { values["VELMORA_BROKER_HOST"], static_cast<std::uint16_t>(std::stoi(values["VELMORA_BROKER_AMQP_PORT"])),
        static_cast<std::uint16_t>(std::stoi(values["VELMORA_BROKER_HTTP_PORT"])), values["VELMORA_BROKER_ADMIN_USER"],
        values["VELMORA_BROKER_ADMIN_PASSWORD"] };
}

// True when the last call's reply was normal; otherwise says which call failed.
inline bool reply_ok(amqp_connection_state_t connection, char const* what)
{
    auto reply = amqp_get_rpc_reply(connection);
    if (reply.reply_type == AMQP_RESPONSE_NORMAL)
        return true;
    std::fprintf(stderr, "%s failed (reply type %d, library error %s)\n", what, reply.reply_type, amqp_error_string2(reply.library_error));
    return false;
}

// A plain rabbitmq-c connection to "/" with channel 1 open; null on failure.
inline amqp_connection_state_t open_plain(Broker const& broker)
{
    auto connection = amqp_new_connection();
    auto* socket = amqp_tcp_socket_new(connection);
    if (!socket || amqp_socket_open(socket, broker.host.c_str(), broker.port) != AMQP_STATUS_OK) {
        std::fprintf(stderr, "can't reach %s:%u\n", broker.host.c_str(), broker.port);
        amqp_destroy_connection(connection);
        return nullptr;
    }
    auto login = amqp_login(connection, "/", 0, 131072, 30, AMQP_SASL_METHOD_PLAIN, broker.user.c_str(), broker.password.c_str());
    if (login.reply_type != AMQP_RESPONSE_NORMAL) {
        std::fprintf(stderr, "login failed\n");
        amqp_destroy_connection(connection);
        return nullptr;
    }
    amqp_channel_open(connection, 1);
    if (!reply_ok(connection, "channel.open")) {
        amqp_destroy_connection(connection);
        return nullptr;
    }
    return connection;
}

// Publishes `messages` persistent bodies of `size` bytes, each starting with its 8-digit number, to `queue` through
// the default exchange on channel 1, which must be in confirm mode, and waits for every confirmation; false on a
// refusal or a failed call.
inline bool publish_confirmed(amqp_connection_state_t connection, std::string const& queue, int messages, std::size_t size)
{
    std::string body(size, 'x');
    amqp_basic_properties_t properties {};
    properties._flags = AMQP_BASIC_DELIVERY_MODE_FLAG;
    properties.delivery_mode = 2;
    bool ok = true;
    for (int index = 1; ok && index <= messages; ++index) {
        auto const label = fmt::format("{:08}", index);
        std::copy_n(label.begin(), std::min(label.size(), body.size()), body.begin());
        ok = amqp_basic_publish(connection, 1, amqp_bytes_view(""), amqp_bytes_view(queue), 0, 0, &properties, amqp_bytes_view(body)) == AMQP_STATUS_OK;
    }
    std::uint64_t confirmed = 0;
    while (ok && confirmed < static_cast<std::uint64_t>(messages)) {
        amqp_maybe_release_buffers(connection);
        amqp_frame_t frame;
        ok = amqp_simple_wait_frame(connection, &frame) == AMQP_STATUS_OK;
        if (!ok || frame.frame_type != AMQP_FRAME_METHOD)
            continue;
        if (frame.payload.method.id == AMQP_BASIC_NACK_METHOD) {
            ok = false;
        } else if (frame.payload.method.id == AMQP_BASIC_ACK_METHOD) {
            auto const* ack = static_cast<amqp_basic_ack_t const*>(frame.payload.method.decoded);
            confirmed = std::max(confirmed, ack->delivery_tag);
        }
    }
    return ok;
}

inline void close_plain(amqp_connection_state_t connection)
{
    amqp_channel_close(connection, 1, AMQP_REPLY_SUCCESS);
    amqp_connection_close(connection, AMQP_REPLY_SUCCESS);
    amqp_destroy_connection(connection);
}

}

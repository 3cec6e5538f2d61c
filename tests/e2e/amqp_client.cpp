// A plain AMQP client for the end-to-end scenarios: a publisher that sends to an exchange every
// 200 ms, a consumer that takes and acknowledges a queue's messages, or an idle client holding a
// number of open channels, under a connection name of its own so the broker's lists show it. It ends
// by itself after the given number of seconds, when its standard input closes, or (holding) when the
// broker closes its connection.
//
//   velmora-e2e-amqp-client publish HOST PORT USER PASSWORD VHOST NAME SECONDS EXCHANGE ROUTING_KEY
//   velmora-e2e-amqp-client consume HOST PORT USER PASSWORD VHOST NAME SECONDS QUEUE
//   velmora-e2e-amqp-client hold HOST PORT USER PASSWORD VHOST NAME SECONDS CHANNELS

#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool reply_ok(amqp_connection_state_t connection, char const* what)
{
    auto reply = amqp_get_rpc_reply(connection);
    if (reply.reply_type == AMQP_RESPONSE_NORMAL)
        return true;
    std::fprintf(stderr, "%s failed (reply type %d)\n", what, static_cast<int>(reply.reply_type));
    return false;
}

// Whether standard input has closed: the scenario that started this client has gone.
bool input_closed()
{
    pollfd descriptor { STDIN_FILENO, POLLIN, 0 };
    if (poll(&descriptor, 1, 0) <= 0)
        return false;
    char byte;
    return read(STDIN_FILENO, &byte, 1) <= 0;
}

int usage()
{
    std::fprintf(stderr, "usage: velmora-e2e-amqp-client publish|consume|hold HOST PORT USER PASSWORD VHOST NAME SECONDS TARGET [ROUTING_KEY]\n");
    return 2;
}

}

int main(int argc, char** argv)
{
    if (argc < 10)
        return usage();
    std::string mode = argv[1];
    bool publishing = mode == "publish";
    bool holding = mode == "hold";
    if (!publishing && !holding && mode != "consume")
        return usage();
    char const* host = argv[2];
    int port = std::atoi(argv[3]);
    char const* vhost = argv[6];
    char const* name = argv[7];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[8]));
    char const* target = argv[9];
    char const* routing_key = argc > 10 ? argv[10] : "";

    auto connection = amqp_new_connection();
    auto* socket = amqp_tcp_socket_new(connection);
    if (!socket || amqp_socket_open(socket, host, port) != AMQP_STATUS_OK) {
        std::fprintf(stderr, "can't reach %s:%d\n", host, port);
        return 1;
    }
    amqp_table_entry_t property;
    property.key = amqp_cstring_bytes("connection_name");
    property.value.kind = AMQP_FIELD_KIND_UTF8;
    property.value.value.bytes = amqp_cstring_bytes(name);
    amqp_table_t properties { 1, &property };
    auto login = amqp_login_with_properties(connection, vhost, 0, 131072, 30, &properties, AMQP_SASL_METHOD_PLAIN, argv[4], argv[5]);
    if (login.reply_type != AMQP_RESPONSE_NORMAL) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    amqp_channel_open(connection, 1);
    if (!reply_ok(connection, "channel.open"))
        return 1;

    if (holding) {
        int channels = std::atoi(target);
        for (int channel = 2; channel <= channels; ++channel) {
            amqp_channel_open(connection, static_cast<amqp_channel_t>(channel));
            if (!reply_ok(connection, "channel.open"))
                return 1;
        }
    } else if (!publishing) {
        amqp_basic_qos(connection, 1, 0, 10, false);
        amqp_basic_consume(connection, 1, amqp_cstring_bytes(target), amqp_empty_bytes, false, false, false, amqp_empty_table);
        if (!reply_ok(connection, "basic.consume"))
            return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    while (std::chrono::steady_clock::now() < deadline && !input_closed()) {
        if (holding) {
            // The broker closing the connection (or the socket going) ends an idle client.
            amqp_frame_t frame;
            timeval wait { 0, 200 * 1000 };
            int status = amqp_simple_wait_frame_noblock(connection, &frame, &wait);
            if (status == AMQP_STATUS_TIMEOUT)
                continue;
            bool closing = frame.frame_type == AMQP_FRAME_METHOD && frame.payload.method.id == AMQP_CONNECTION_CLOSE_METHOD;
            if (status == AMQP_STATUS_OK && !closing)
                continue;
            std::printf("closed\n");
            std::fflush(stdout);
            amqp_destroy_connection(connection);
            return 0;
        }
        if (publishing) {
            amqp_basic_properties_t message {};
            message._flags = AMQP_BASIC_DELIVERY_MODE_FLAG;
            message.delivery_mode = 1;
            char const* body = "topology check";
            if (amqp_basic_publish(connection, 1, amqp_cstring_bytes(target), amqp_cstring_bytes(routing_key), false, false, &message,
                    amqp_cstring_bytes(body))
                != AMQP_STATUS_OK) {
                std::fprintf(stderr, "basic.publish failed\n");
                return 1;
            }
            usleep(200 * 1000);
            continue;
        }
        amqp_envelope_t envelope;
        timeval wait { 0, 200 * 1000 };
        amqp_maybe_release_buffers(connection);
        auto result = amqp_consume_message(connection, &envelope, &wait, 0);
        if (result.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && result.library_error == AMQP_STATUS_TIMEOUT)
            continue;
        if (result.reply_type != AMQP_RESPONSE_NORMAL) {
            std::fprintf(stderr, "consume failed\n");
            return 1;
        }
        amqp_basic_ack(connection, 1, envelope.delivery_tag, false);
        amqp_destroy_envelope(&envelope);
    }
    amqp_channel_close(connection, 1, AMQP_REPLY_SUCCESS);
    amqp_connection_close(connection, AMQP_REPLY_SUCCESS);
    amqp_destroy_connection(connection);
    return 0;
}

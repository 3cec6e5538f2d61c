#pragma once
// Conversions between rabbitmq-c's byte strings and time-outs and ours.

#include <amqp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <sys/time.h>

namespace velmora {

// Borrows the text for a call into rabbitmq-c, which never writes through it.
inline amqp_bytes_t amqp_bytes_view(std::string_view text)
{
    return amqp_bytes_t { text.size(), const_cast<char*>(text.data()) };
}

// Borrows the client's bytes; an empty one may have no buffer at all.
inline std::string_view amqp_text(amqp_bytes_t bytes)
{
    if (bytes.len == 0)
        return {};
    return std::string_view(static_cast<char const*>(bytes.bytes), bytes.len);
}

// A wait for rabbitmq-c; a negative one is none.
template<typename Rep, typename Period>
timeval amqp_timeval(std::chrono::duration<Rep, Period> duration)
{
    auto const micros = std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
    return timeval { static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000) };
}

}

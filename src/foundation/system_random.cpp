/*
 * Fills buffers from getrandom, looping until the last byte has arrived, and formats sixteen such
 * bytes as a UUID.
 */
#include "foundation/system_random.h"

#include "foundation/panic.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <sys/random.h>

namespace velmora {

void fill_random(std::span<unsigned char> bytes)
{
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        auto const count = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (count < 0) {
            // A signal interrupted the call before it delivered anything, so filled stays as it is
            // and the same request is repeated.
            if (errno == EINTR)
                continue;
            panic(fmt::format("the system's random source failed: {}", std::strerror(errno)));
        }
        // The call may deliver fewer bytes than asked for; the next round continues behind them.
        filled += static_cast<std::size_t>(count);
    }
}

std::string new_uuid_v4()
{
    std::array<unsigned char, 16> bytes {};
    fill_random(bytes);
    // Keeps the low four bits and sets the version: 0xAB becomes 0x4B. The next line sets the
    // variant's top two bits to 10, so 0xFF becomes 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    std::string text;
    text.reserve(36);
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        if (index == 4 || index == 6 || index == 8 || index == 10)
            text += '-';
        text += fmt::format("{:02x}", bytes[index]);
    }
    return text;
}

}

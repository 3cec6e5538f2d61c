/*
 * Turns bytes into percent-encoded text, either appended to a string the caller is already
 * building or returned as a new one through the same loop.
 */
#include "foundation/encoding/percent.h"

namespace velmora {

namespace {

bool is_unreserved(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-'
        || byte == '.' || byte == '_' || byte == '~';
}

}

void append_percent_encoded(std::string& out, std::string_view bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (char c : bytes) {
        // A plain char may be negative, and its high half would then index before the table; as
        // unsigned, 0xE9 splits into 14 and 9 and gives "%E9".
        auto const byte = static_cast<unsigned char>(c);
        if (is_unreserved(byte)) {
            out.push_back(c);
            continue;
        }
        out.push_back('%');
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0x0F]);
    }
}

std::string percent_encode(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    append_percent_encoded(out, bytes);
    return out;
}

}
